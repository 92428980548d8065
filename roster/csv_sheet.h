#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A roster sheet saved as CSV, as HR's Excel writes it: UTF-8 (with or without BOM) or GB18030,
// separated by commas, semicolons or tabs, fields quoted as RFC 4180 says (a quote inside a
// quoted field is doubled; a quoted field may hold separators and line breaks). A first line
// "sep=;" names the separator and is no row; a field ="000123" is the text 000123.
namespace CsvSheet {

// The separator of a sheet: of comma, semicolon and tab, the one found most often outside quotes
// in its first lines, so that a title line above the table does not decide it (comma when none
// is found).
QChar separatorOf(const QString &text);

// Hands every row with at least one non-blank field to `row`, in order, with its row number as
// a spreadsheet shows it (1-based, "sep=" and blank rows counted); fields keep their text
// (blanks too). False with `error` set when a quoted field never ends, or when the bytes mix
// UTF-8 lines with lines in the ANSI code page, which no single decoding could read.
// `progress`, when given, hears now and then how far the reading has come (characters).
bool read(const QByteArray &bytes, const std::function<void(qint64 number, QStringList &)> &row,
          QString *error = nullptr,
          const std::function<void(qint64 done, qint64 total)> &progress = {});
// The same rows as a list.
std::optional<QList<QStringList>> read(const QByteArray &bytes, QString *error = nullptr);

// True when some lines are UTF-8 with Chinese in them and others are not UTF-8 at all.
bool mixesEncodings(const QByteArray &bytes);

} // namespace CsvSheet
