#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A sheet as the program reads it, in plain text, for HR to check before the event: the sheet
// taken, the header row found, and every row from the header on, its cells as shown.
namespace SheetText {

struct Listing
{
    int exitCode = 0;  // 0 read; 2 refused, its reason the last line
    QStringList lines; // "工作表：…", "标题行：N", then the rows, cells separated by TAB
};

Listing of(const QByteArray &bytes, const QString &path);

} // namespace SheetText
