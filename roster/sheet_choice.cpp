/*
 * Decides whether a sheet whose header is already found holds a list of people, a summary or
 * nothing, and which rows below the header are nobody. assess takes the columns firstChoice
 * suggests for the header, asks leftOutRows which rows to skip, and counts the rows that still
 * have text in a suggested column. leftOutRows matches the first filled cell of each row against
 * the word lists of totals, signatures and notes. reasonOf, hiddenReason and choiceText turn the
 * sheet choice into the operator's words, and describeRows shows skipped rows by their sheet row
 * numbers.
 */
#include "roster/sheet_choice.h"

#include <QSet>

namespace RosterSheet {

namespace {

// What a total row begins with: never the start of anybody's ID or name.
const char16_t *const kTotals[] = {u"合计", u"总计", u"小计", u"共计", u"总数", u"总人数"};
// What the lines under a list begin with: who made, checked and signed it, and notes.
const char16_t *const kSignatures[] = {u"制表", u"审核", u"审批", u"复核", u"负责人", u"填表",
                                       u"批准", u"经办", u"签字", u"签名", u"盖章"};
const char16_t *const kNotes[] = {u"注：", u"注:", u"备注", u"说明"};
// A header's column of counts: a summary's, not a list's.
const char16_t *const kCountColumns[] = {u"人数", u"数量", u"计数", u"人次", u"合计",
                                         u"小计", u"总计", u"总数", u"count"};

// Matches the start of `text` case-insensitively, so the Latin word "count" matches whatever its
// case. An empty view starts with none of the words, so a blank row matches nothing.
template <size_t N> bool startsWithAny(QStringView text, const char16_t *const (&words)[N])
{
    for (const char16_t *word : words) {
        if (text.startsWith(QStringView(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The row's label is its first non-blank cell, whichever column it is in. For example, a total
// written in column C of a row whose A and B are blank is still found. Returns an empty view when
// every cell is blank.
QStringView firstFilled(const QStringList &cells)
{
    for (const QString &cell : cells) {
        const QStringView trimmed = QStringView(cell).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QStringView();
}

bool isTotal(const QStringList &cells)
{
    return startsWithAny(firstFilled(cells), kTotals);
}

// A row under the list that is nobody: a total, a signature, a note, or a row without an ID.
bool isBelowTheList(const QStringList &cells, int idColumn)
{
    // A total, signature or note at the start of the row settles it before the ID test.
    const QStringView first = firstFilled(cells);
    if (startsWithAny(first, kTotals) || startsWithAny(first, kSignatures) ||
        startsWithAny(first, kNotes))
        return true;
    // With an ID column, a blank ID alone decides. cells.value gives an empty string when the row
    // is shorter than the ID column, so a short row counts as blank too.
    if (idColumn >= 0)
        return QStringView(cells.value(idColumn)).trimmed().isEmpty();
    for (const QString &cell : cells) {
        // "审核人：李明" may stand in any column; a person's post (负责人) has no colon.
        const QStringView trimmed = QStringView(cell).trimmed();
        if (startsWithAny(trimmed, kSignatures) &&
            (trimmed.contains(u'：') || trimmed.contains(u':')))
            return true;
    }
    return false;
}

bool hasCountColumn(const QStringList &header)
{
    for (const QString &cell : header) {
        const QString name = cell.trimmed();
        for (const char16_t *word : kCountColumns) {
            if (name.contains(QStringView(word), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

} // namespace

// Rows are trimmed from the bottom while the last remaining row is below the list. The walk stops
// at the row right after the header, so the header is never dropped. For example, with the header
// at 0, people at 1–4, a total at 5 and a signed line at 6, end goes from 7 to 5. Rows 5 and 6 are
// then added after any totals found among rows 1–4, so the output stays ascending.
QList<int> leftOutRows(const Table &table, int headerIndex, int idColumn)
{
    QList<int> out;
    if (headerIndex < 0)
        return out;
    int end = int(table.rows.size());
    while (end - 1 > headerIndex && isBelowTheList(table.cells(end - 1), idColumn))
        --end;
    // A total amid the list, such as a department's subtotal, is left out wherever it stands.
    // Signatures and notes count only below the last person.
    for (int r = headerIndex + 1; r < end; ++r) {
        if (isTotal(table.cells(r)))
            out.append(r);
    }
    for (int r = end; r < table.rows.size(); ++r)
        out.append(r);
    return out;
}

Verdict assess(const Table &table)
{
    // A list needs the header and at least one row under it.
    if (table.rows.size() < 2 || table.headerIndex + 1 >= table.rows.size())
        return Verdict::NoList;
    const QStringList header = table.header();
    const Roster::Source choice = firstChoice(header);
    // A count column beside no ID column marks a summary such as 部门 | 人数. With an ID column, a
    // header naming a count is still read as a list.
    if (hasCountColumn(header) && choice.idColumn < 0)
        return Verdict::Summary;
    const QList<int> leftOut = leftOutRows(table, table.headerIndex, choice.idColumn);
    const QSet<int> skipped(leftOut.begin(), leftOut.end());
    qsizetype people = 0;
    // For example, 10 rows below the header with 4 people among them: 2 × 4 = 8 < 10, so the sheet
    // is a summary.
    const qsizetype below = table.rows.size() - table.headerIndex - 1;
    for (int r = table.headerIndex + 1; r < table.rows.size(); ++r) {
        if (skipped.contains(r))
            continue;
        const QStringList cells = table.cells(r);
        // A row counts once, as soon as any suggested text column holds text; the rows leftOutRows
        // skips are not counted.
        for (int c : choice.textColumns) {
            if (!cells.value(c).trimmed().isEmpty()) {
                ++people;
                break;
            }
        }
    }
    // A cover's few lines of title in one column hold no people either.
    if (people < 2 || (table.width <= 1 && people < 5))
        return Verdict::NoList;
    if (2 * people < below)
        return Verdict::Summary; // mostly rows of other text: a list of something else
    // Both verdicts have people below the header; they differ only in whether the header names an
    // ID or name column.
    return namesPeople(header) ? Verdict::List : Verdict::PlainList;
}

QString reasonOf(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Summary:
        return QStringLiteral("汇总表");
    case Verdict::PlainList:
        return QStringLiteral("没有工号或姓名列");
    // NoList and any verdict not named above fall to this reason.
    default:
        return QStringLiteral("没有名单");
    }
}

QString hiddenReason()
{
    return QStringLiteral("隐藏");
}

QString choiceText(const Table &table)
{
    // A CSV has no sheet names, so it has no choice to describe.
    if (table.sheetNames.isEmpty())
        return QString();
    QString text = QStringLiteral("工作表 “%1”").arg(table.sheetNames.value(table.sheet));
    // value() gives false for a sheet index past the list, so a table without hidden flags reads
    // as visible.
    if (table.hiddenSheets.value(table.sheet))
        text += QStringLiteral("（隐藏）");
    QStringList passed;
    for (const PassedOver &p : table.passedOver)
        passed.append(table.sheetNames.value(p.sheet) + QStringLiteral(" — ") + p.reason);
    if (!passed.isEmpty())
        text +=
            QStringLiteral("（跳过：") + passed.join(QStringLiteral("；")) + QStringLiteral("）");
    return text;
}

QStringList describeRows(const Table &table, const QList<int> &rows)
{
    // Each row's text is cut to 30 characters, with an ellipsis appended.
    constexpr int kShown = 30;
    QStringList out;
    for (int r : rows) {
        QStringList cells = table.cells(r);
        for (QString &cell : cells)
            cell = cell.simplified();
        // Blank cells are dropped after simplifying, so gaps between filled cells leave no runs of
        // spaces.
        cells.removeAll(QString());
        QString text = cells.join(u' ');
        if (text.size() > kShown)
            text = text.left(kShown) + QStringLiteral("…");
        // Rows are shown by their 1-based sheet row number, not by their index into `rows`.
        out.append(QStringLiteral("第 %1 行（%2）").arg(table.rowNumbers.value(r)).arg(text));
    }
    return out;
}

} // namespace RosterSheet
