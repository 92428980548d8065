// The CSV sheet reader: any bytes give rows or a reason, never a crash or a hang; a row handed
// out always holds some text; the list form and the callback form agree.
#include <QByteArray>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "roster/csv_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto rows = CsvSheet::read(bytes, &error);
    FUZZ_CHECK(rows.has_value() == error.isEmpty());
    if (!rows)
        return 0;
    qsizetype handed = 0;
    qint64 lastNumber = 0;
    FUZZ_CHECK(CsvSheet::read(bytes, [&](qint64 number, QStringList &row) {
        FUZZ_CHECK(handed < rows->size() && row == rows->at(handed));
        FUZZ_CHECK(number > lastNumber);
        lastNumber = number;
        ++handed;
    }));
    FUZZ_CHECK(handed == rows->size());
    for (const QStringList &row : *rows) {
        bool text = false;
        for (const QString &field : row)
            text = text || !field.trimmed().isEmpty();
        FUZZ_CHECK(text);
    }
    return 0;
}
