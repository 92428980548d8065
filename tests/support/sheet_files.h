#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// HR's sheets as Excel would save them, made in the test.
namespace SheetFiles {

struct Options
{
    bool numbersAsNumbers = true; // cells of digits (and one dot) written as number cells
    bool inlineStrings = false;   // texts inline in the sheet instead of shared
    QStringList moreSheets;       // further sheets after the first, each a copy of its rows
};

// A workbook whose first sheet ("名单") holds `rows`; written to `path`, its bytes returned.
QByteArray writeXlsx(const QString &path, const QList<QStringList> &rows,
                     const Options &options = Options());

// "工号,姓名,部门,类别" and `count` people: 工号 1001…, every `outsourcedEvery`-th one 外包,
// the others 正式.
QList<QStringList> staff(int count, int outsourcedEvery = 4);

} // namespace SheetFiles
