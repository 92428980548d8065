/*
 * Turns a roster file into plain-text lines for checking. The file is classified by its bytes,
 * read with the program's own sheet choice, and listed as its sheet name, its header row number,
 * and every row from the header down with cells joined by tabs. Any refusal becomes a listing with
 * exit code 2 and the reason as its only line.
 */
#include "roster/sheet_text.h"

#include <QDir>
#include <QFileInfo>

#include "roster/roster_sheet.h"

namespace SheetText {

namespace {

// The reason is the only line, so it is also the last line, as Listing promises.
Listing refused(const QString &why)
{
    return {2, {why}};
}

// A cell on one line of its own row: a tab or a line break inside it becomes a space.
QString oneLine(QString cell)
{
    // Tab separates cells and a line break separates rows in the listing, so neither may survive
    // inside a cell.
    for (QChar &c : cell) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return cell;
}

} // namespace

Listing of(const QByteArray &bytes, const QString &path)
{
    const RosterSheet::Classified what = RosterSheet::classify(bytes, path);
    if (!what.refusal.isEmpty())
        return refused(what.refusal);
    if (what.kind == Roster::Source::Kind::Vok)
        return refused(QStringLiteral("这不是 .xlsx 或 .csv 表格：") +
                       QDir::toNativeSeparators(path));
    QString error;
    const std::optional<RosterSheet::Table> table =
        RosterSheet::readTable(bytes, what.kind, -1, &error);
    if (!table)
        return refused(QStringLiteral("名单表格无法读取：") + error);
    Listing listing;
    // A CSV has no sheet name, so it is shown under its file name without the last suffix.
    const QString sheet = what.kind == Roster::Source::Kind::Csv
                              ? QFileInfo(path).completeBaseName()
                              : table->sheetNames.value(table->sheet);
    listing.lines.append(QStringLiteral("工作表：") + sheet);
    listing.lines.append(QStringLiteral("标题行：%1").arg(table->headerRow()));
    // The listing starts at the header index; rows above the header are not listed.
    for (qsizetype r = table->headerIndex; r < table->rows.size(); ++r) {
        QStringList cells = table->cells(r);
        for (QString &cell : cells)
            cell = oneLine(cell);
        listing.lines.append(cells.join(u'\t'));
    }
    return listing;
}

} // namespace SheetText
