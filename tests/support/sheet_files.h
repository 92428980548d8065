#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// HR's sheets as Excel would save them, made in the test.
namespace SheetFiles {

struct Options
{
    bool numbersAsNumbers = true; // cells of digits (and one dot) written as number cells
    bool inlineStrings = false;   // texts inline in the sheet instead of shared
    QStringList moreSheets;       // further sheets after the first, each a copy of its rows
    QStringList sheetsBefore;     // empty sheets before it
};

// A workbook whose first sheet ("名单") holds `rows`; written to `path`, its bytes returned.
QByteArray writeXlsx(const QString &path, const QList<QStringList> &rows,
                     const Options &options = Options());

// A sheet of a workbook made by writeWorkbook.
struct Sheet
{
    QString name;
    QList<QStringList> rows;
    bool hidden = false;
};
// A workbook of `sheets` in order (numbers as number cells); written to `path`, its bytes
// returned. At least one sheet must be visible.
QByteArray writeWorkbook(const QString &path, const QList<Sheet> &sheets);

// A zip of `parts` (member name, bytes) written to `path`, its bytes returned: a package put
// together by hand, as some program other than Excel may have written it.
QByteArray writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &parts);

// A workbook of one sheet ("名单") put together by hand from its XML: `sheetData` is the body of
// <sheetData>, `sharedStrings` the <si> items (none: no shared strings part), `numberFormats`
// and `cellFormats` the bodies of <numFmts> and <cellXfs>, `workbookPr` the attributes of
// <workbookPr>, `workbookExtensions` the body of the workbook's <extLst>.
struct Parts
{
    QByteArray sheetData;
    QByteArrayList sharedStrings;
    QByteArray numberFormats;
    QByteArray cellFormats;
    QByteArray workbookPr;
    QByteArray workbookExtensions;
};
QList<std::pair<QByteArray, QByteArray>> packageParts(const Parts &parts);
QByteArray writeHandMade(const QString &path, const Parts &parts);

// "工号,姓名,部门,类别" and `count` people: 工号 1001…, every `outsourcedEvery`-th one 外包,
// the others 正式.
QList<QStringList> staff(int count, int outsourcedEvery = 4);

} // namespace SheetFiles
