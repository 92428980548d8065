#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "roster/packed_texts.h"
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

// A sheet passed over when the roster's sheet was chosen, and why ("隐藏", "没有名单" …).
struct PassedOver
{
    int sheet = 0;
    QString reason;
    bool operator==(const PassedOver &) const = default;
};

// A sheet's rows, each held as one text with its cells separated by U+001F, so that a million
// rows cost a million strings and no more.
struct Table
{
    QStringList sheetNames;   // a workbook's sheets, in order
    QList<bool> hiddenSheets; // whether each is hidden in the workbook
    int sheet = 0;
    QList<PassedOver> passedOver; // the sheets before it not taken, when it was chosen
    QStringList rows;             // the rows with text, in sheet order
    QList<qint32> rowNumbers;     // each one's row number in the sheet, 1-based
    int headerIndex = 0;          // the header's index into `rows`: the rows above it are no people
    int width = 0;                // the most cells of any row

    QStringList cells(qsizetype row) const;
    QStringList header() const { return rows.isEmpty() ? QStringList() : cells(headerIndex); }
    // The header's row number in the sheet.
    int headerRow() const { return rowNumbers.value(headerIndex); }
    int columnCount() const { return width; }
    // The index into `rows` of sheet row `number`; -1 when that row holds no text.
    int indexOfRow(int number) const;
};

// How many rows from the top may hold the header.
inline constexpr int kHeaderSearchRows = 20;
// The header of `table`: of its first rows with text (with at least one row below), the first
// that fills the table's width best: three quarters of the cells of the fullest among them, at
// least (a title merged across the top fills one cell).
int findHeader(const Table &table);

// The rows of a sheet (of a workbook: sheet `sheet`, or with -1 the first visible sheet that
// looks like a list: a header naming an ID or name column and two people below it; covers,
// notes, summaries and hidden sheets are passed over, each with its reason), its header found.
// With no such sheet, the first visible sheet with a header and one row below it, then the
// first hidden one. Nullopt with `error` set when the file cannot be read as a
// sheet or holds no one below a header.
// `progress`, when given, hears how far a long read has come.
std::optional<Table> readTable(const QByteArray &bytes, Roster::Source::Kind kind, int sheet,
                               QString *error,
                               const std::function<void(qint64 done, qint64 total)> &progress = {});

struct Pool
{
    QStringList entries;     // each person's text, in sheet order
    QList<int> leftOut;      // the rows below the header that are nobody (indexes into rows)
    QStringList groups;      // each entry's group ("" without a group column)
    Roster::PackedTexts ids; // each entry's ID cell, when the source has an ID column
    Roster::PackedTexts photos; // each entry's photo file cell, when the source has a photo column
    QStringList header;      // the sheet's header row
    QString error;           // set when the sheet cannot make a pool (duplicate IDs)
};

// One entry a row below the header (the source's header row), its text the chosen columns'
// trimmed cells joined by a space; a row whose text is empty is skipped, and so are totals and
// the rows below the list (see leftOutRows). Duplicate IDs refuse the whole sheet.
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
// The same among `candidates` alone (loaded positions; those no longer in the pool are passed
// over), in pool order: a few hundred present of a pool of a million cost a few hundred look-ups.
std::vector<qint32> eligiblePositionsAmong(const std::vector<qint32> &origins,
                                           const std::vector<quint8> &masks, int level,
                                           const std::vector<qint32> &candidates);

// The columns a header suggests: 工号 and 姓名 for the text, 工号 as the ID, 类别 as the group.
Roster::Source firstChoice(const QStringList &header);
// Whether a header names an ID or a name column.
bool namesPeople(const QStringList &header);
// The same for a table's header, with its header row and sheet.
Roster::Source firstChoice(const Table &table);

// The distinct groups of `column` below the header, in sheet order, the rows `leftOut` passed
// over; nullopt when there are more than `most`, which no group column holds.
inline constexpr int kMaxGroups = 50;
std::optional<QStringList> groupsOf(const Table &table, int column, int most = kMaxGroups,
                                    const QList<int> &leftOut = {});

} // namespace RosterSheet
