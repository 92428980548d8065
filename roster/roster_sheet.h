#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "roster/roster_source.h"

// HR's sheet as the roster: what a file is by its bytes, its rows, and the pool the chosen
// columns make of them.
namespace RosterSheet {

// What a roster file is, whatever its name says; `refusal` set when it is none the program reads.
struct Classified
{
    Roster::Source::Kind kind = Roster::Source::Kind::Vok;
    QString refusal;
};
Classified classify(const QByteArray &bytes, const QString &path);

// A sheet's rows, each held as one text with its cells separated by U+001F, so that a million
// rows cost a million strings and no more.
struct Table
{
    QStringList sheetNames; // a workbook's sheets, in order
    int sheet = 0;
    QStringList rows; // the header first; rows without any text are left out

    QStringList cells(qsizetype row) const;
    QStringList header() const { return rows.isEmpty() ? QStringList() : cells(0); }
    int columnCount() const;
};

// The rows of a sheet (of a workbook: sheet `sheet`). Nullopt with `error` set when the file
// cannot be read as a sheet or holds no rows.
// `progress`, when given, hears how far a long read has come.
std::optional<Table> readTable(const QByteArray &bytes, Roster::Source::Kind kind, int sheet,
                               QString *error,
                               const std::function<void(qint64 done, qint64 total)> &progress = {});

struct Pool
{
    QStringList entries; // each person's text, in sheet order
    QStringList groups;  // each entry's group ("" without a group column)
    QStringList header;  // the sheet's header row
    QString error;       // set when the sheet cannot make a pool (duplicate IDs)
};

// One entry a row below the header, its text the chosen columns' trimmed cells joined by a
// space; a row whose text is empty is skipped. Duplicate IDs refuse the whole sheet.
Pool poolOf(const Table &table, const Roster::Source &source);
// The pool of a roster file's bytes as `source` makes it; a .vok as the program always has.
Pool poolOf(const QByteArray &bytes, const Roster::Source &source);

// For each pool entry (by its loaded position), bit L-1 set when it may win level L; empty when
// everyone may win every level.
std::vector<quint8> mayWinMasks(const QStringList &groups, const Roster::PrizeRules &rules);
// How many of the pool (positions into it, their loaded positions in `origins`) may win `level`.
qint32 eligibleCount(const std::vector<qint32> &origins, const std::vector<quint8> &masks,
                     int level);
// The positions into the pool of those who may win `level`.
std::vector<qint32> eligiblePositions(const std::vector<qint32> &origins,
                                      const std::vector<quint8> &masks, int level);

// The columns a header suggests: 工号 and 姓名 for the text, 工号 as the ID, 类别 as the group.
Roster::Source firstChoice(const QStringList &header);

} // namespace RosterSheet
