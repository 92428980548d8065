#pragma once

#include <QString>

// How much a roster sheet may hold: far more than any roster needs, far less than would make the
// program run out of memory.
namespace SheetLimits {

// All the text of one sheet's cells together, characters; a shared text counts at every cell
// that shows it. A million rows of ordinary cells stay far below it.
inline constexpr qint64 kMaxChars = 100'000'000;
// One sheet's XML unpacked, bytes.
inline constexpr quint64 kMaxPartBytes = 512ULL * 1024 * 1024;

// The refusal of a sheet beyond either.
inline QString tooLarge()
{
    return QStringLiteral("表格太大：单元格的文字合计不能超过 1 亿个字符，"
                          "工作表解压后不能超过 512 MB");
}

} // namespace SheetLimits
