#pragma once

#include <QList>
#include <QString>

#include "roster/roster_sheet.h"

// Which sheet of HR's workbook is the list, and which of its rows are people: a cover, notes,
// a summary or last year's hidden list is no roster, and the totals and signatures below a list
// are nobody.
namespace RosterSheet {

// What a sheet (its header found) looks like.
enum class Verdict {
    List,      // a header naming an ID or name column, and people below it
    PlainList, // people below a header that names neither: a list only if no other is
    NoList,    // a cover, notes, an empty sheet: fewer than two people
    Summary,   // a count beside a category (部门 | 人数), or fewer people than rows of text
};
Verdict assess(const Table &table);

// Why a sheet was passed over, as the operator reads it: "没有名单", "汇总表", "隐藏".
QString reasonOf(Verdict verdict);
QString hiddenReason();

// The sheet taken, and the ones before it passed over with their reasons:
// 工作表 “2027名单”（跳过：封面 — 没有名单；2025旧名单 — 隐藏）. Empty for a CSV.
QString choiceText(const Table &table);

// The rows below the header (at `headerIndex`) that are nobody, as indexes into the table's
// rows in order: a total or a subtotal (合计, 小计 …) wherever it stands, and below the last
// person the signatures (制表人, 审核人 …), notes and, when the list has an ID column
// (`idColumn` ≥ 0), the rows without an ID.
QList<int> leftOutRows(const Table &table, int headerIndex, int idColumn);

// Those rows for the operator: "第 7 行（合计 3人）", their text cut short.
QStringList describeRows(const Table &table, const QList<int> &rows);

} // namespace RosterSheet
