#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A roster sheet saved as CSV, as HR's Excel writes it: UTF-8 (with or without BOM), GB18030, or
// UTF-16 or UTF-32 (with or without BOM),
// separated by commas, semicolons or tabs, fields quoted as RFC 4180 says (a quote inside a
// quoted field is doubled; a quoted field may hold separators and line breaks). A first line
// "sep=;" names the separator and is no row; a field ="000123" is the text 000123.
namespace CsvSheet {

// The separator of a sheet: of comma, semicolon and tab, the one found most often outside quotes
// in its first lines, so that a title line above the table does not decide it (comma when none
// is found).
QChar separatorOf(const QString &text);

// What a sheet's bytes are written in, by their own evidence, and the byte-order mark's length.
struct Encoding
{
    enum Kind { Utf8, Gb18030, Utf16Le, Utf16Be, Utf32Le, Utf32Be, Binary };
    Kind kind = Utf8;
    qsizetype bom = 0;
};
Encoding encodingOf(const QByteArray &bytes);

// The longest field read: far beyond any cell (Excel's hold 32,767 characters).
inline constexpr qsizetype kMaxFieldChars = 1'000'000;

// Hands every row with at least one non-blank field to `row`, in order, with its row number as
// a spreadsheet shows it (1-based, "sep=" and blank rows counted); fields keep their text
// (blanks too). False with `error` set when a quoted field never ends (or runs on beyond any
// cell's length), or when the bytes mix UTF-8 lines with lines in the ANSI code page, which no
// single decoding could read. The text is decoded a piece at a time: reading takes little
// memory beside the bytes and the rows. `progress`, when given, hears now and then how far the
// reading has come (bytes).
bool read(const QByteArray &bytes, const std::function<void(qint64 number, QStringList &)> &row,
          QString *error = nullptr,
          const std::function<void(qint64 done, qint64 total)> &progress = {});
// The same rows as a list.
std::optional<QList<QStringList>> read(const QByteArray &bytes, QString *error = nullptr);

// True when some lines are UTF-8 with Chinese in them and others are not UTF-8 at all.
bool mixesEncodings(const QByteArray &bytes);

} // namespace CsvSheet
