#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "platform/append_only_file.h"
#include "record/level_names.h"
#include "roster/roster_source.h"

// The event journal: a machine-readable account of one event, beside its results file, in JSON
// Lines (UTF-8, one record a line, "\n" after each). Every record is a JSON object whose last
// member is "hash": the SHA-256 (hex) of the record's exact bytes up to that member, with the
// closing brace. Every record names the previous record's hash in "prev" (empty for the first),
// so the records form a chain in which an edit, a removal or a reordering shows.
namespace Journal {

inline constexpr int kFormat = 1;

// A winner by its pool text and its position in the pool as it was loaded, which tells apart
// two entries of the same text.
struct Winner
{
    QString text;
    qint64 index = -1;
    bool operator==(const Winner &) const = default;
};

// The winners' texts, in order.
QStringList textsOf(const QList<Winner> &winners);

struct Entry;
// "三等奖第 2 次抽奖结果" or "三等奖第 2 次补抽结果".
QString describe(const Entry &entry, const Record::LevelNames &names = {});

// The first record: everything a new start needs to rebuild the event.
struct EventStart
{
    QString resultsName;              // the results file's name in the program directory
    QString company, activity;        // the stage titles, as the header has them
    QString loadTime;                 // ISO local date-time of the roster load
    QString headerTime;               // the draw time as the header shows it
    std::array<QString, 12> fields;   // Text1 … Text11 of the prize settings; [0] unused
    std::array<qint16, 9> counters{}; // c1 c2 c3 g1 g2 g3 n1 n2 n3 at the load
    QString rosterPath;               // full path of the roster file
    qint64 rosterSize = 0;            // its size in bytes
    QString rosterSha256;             // hex SHA-256 of its bytes
    qint64 poolSize = 0;              // entries in the pool built from it
    QString headerSha256;             // hex SHA-256 of the header bytes in the results file
    Roster::Source source;            // how the pool was made from the roster file
    Roster::PrizeRules rules;         // who may win which level (a sheet's groups)
    QString commitment; // hex SHA-256 of the event's secret (承诺码); empty: drawn without a seed
    // How the winners follow from the seed: "lumora/2" (by their slots' tickets); empty for an
    // event drawn by the stop's tick (lumora/1), whose record has no such member.
    QString draw;
    bool drawsBySlot() const { return draw == QLatin1String("lumora/2"); }
    // The winners' photos, when a folder of them is used: its full path and the fingerprint of
    // its files' names and sizes (hex SHA-256); both empty otherwise.
    QString photoFolder, photoSha256;

    // The plan's levels beyond the three (numbered 4, 5, … in the plan's order) and the order
    // every level is drawn in; both empty for a plan of the three in their own order, whose
    // record stays as it always was.
    QList<Record::ExtraLevel> extraLevels;
    QList<int> order;

    qint16 configuredRounds(int level) const;
    qint16 winnersPerRound(int level) const;
    // The order the levels are drawn in: `order`, or 3, 2, 1 and the further levels.
    QList<int> drawOrder() const;
};

// A stopped round or a redraw (补抽) of one.
struct Entry
{
    enum class Kind { Round, Redraw };
    Kind kind = Kind::Round;
    int level = 0;
    int round = 0;
    QString time;          // ISO local date-time of the stop
    QList<Winner> winners; // a round's winners, or a redraw's replacements
    QList<Winner> absent;  // a redraw's absent winners
    QString blockSha256;   // hex SHA-256 of the bytes the block added to the results file
    qint64 roll = 0;       // the roll it stopped (0 in an event drawn without a seed)
    qint64 tick = 0;       // and the tick whose names were shown
    // Its roll drew only among the first `present` check-ins of the event; -1: among everyone.
    qint64 present = -1;
};

// The plan changed during the event (临时加奖): a new level, or more rounds of one it has.
struct LevelChange
{
    QString time;
    int level = 0;
    bool isNew = false;
    qint16 rounds = 0;        // the rounds the change adds (all of a new level's)
    Record::ExtraLevel added; // the new level as it was added
    // When it came: after this many of the entries that count; `duringRoll`, while a level's
    // roll ran (it took effect at that roll's stop).
    qsizetype entriesBefore = 0;
    bool duringRoll = false;
};

// A guest checked in (or was checked in by the operator): by loaded position, with the time and
// the SHA-256 (hex) of the phone's cookie; empty when the operator checked them in by hand.
struct CheckIn
{
    qint64 position = -1;
    QString time;
    QString phone;
};

// A journal read back and checked on its own (the results file is checked elsewhere).
struct History
{
    std::optional<EventStart> start;
    QList<Entry> entries; // rounds and redraws that count, in order
    // The entry the last `continued` record voided (its block never reached the results file),
    // when no entry came after it.
    std::optional<Entry> voided;
    // A level's roll started after the last entry that counts: its round can no longer be
    // redrawn, as in the running program.
    bool rolledAfterLastStop = false;
    int voidedCount = 0; // entries voided by `continued` records, in all
    // Entries the last `workbook` record came after: their blocks had reached the results file.
    qsizetype workbookEntries = 0;
    // Entries some later record came after: their blocks had been written and synced, so a
    // block of theirs missing from the results file was lost by the disk, not by a kill.
    qsizetype confirmedEntries = 0;
    // The results file's parts rebuilt from the journal at a start (a disk that lost bytes it
    // had reported written): when, and which parts (0 the header, k the k-th entry's block).
    struct Repair
    {
        QString time;
        QList<qsizetype> parts;
    };
    QList<Repair> repairs;
    QList<QByteArray> hashes; // every whole record's hash, in order
    QStringList summaries;    // and what each record says, for a reader of the verifier's report
    bool setAside = false;
    QList<CheckIn> checkIns; // in the order they came
    // The hall's public numbers as last confirmed before the first roll, and how often given.
    QString publicNumbers;
    int publicCount = 0;
    // Every text given, in order, with its time: the last one counts.
    QList<std::pair<QString, QString>> publicTexts;
    // Every numbered roll started: a level's, or a 补抽 of a round (round > 0).
    struct RollStart
    {
        qint64 roll = 0;
        int level = 0;
        int round = 0;
        QString time;
    };
    QList<RollStart> rolls;
    QList<Entry> voidedEntries; // every entry a `continued` record voided, in order
    // Entries and rolls after the secret's reveal: a draw that followed it could have been
    // chosen by whoever read it.
    bool drawnAfterReveal = false;
    qint64 lastRoll = 0;      // the highest roll number started
    QByteArray secret;        // the event's secret, once revealed (raw bytes)
    bool tornTail = false;    // the last line was incomplete and is ignored
    qint64 wholeBytes = 0;    // the length of the whole records
    QByteArray lastHash;      // the hash of the last whole record: the journal's final digest
    QString workbookSha256;   // the workbook's digest after its last rewrite, if any
    qint64 workbookRows = -1; // and its rows below the header
    qint64 lastSeq = -1;
    QString error;        // empty when the journal is sound
    qint64 errorLine = 0; // 1-based line of the first fault

    // Every change of the plan during the event, in order.
    QList<LevelChange> levelChanges;

    bool isSound() const { return error.isEmpty() && start.has_value(); }
    // Every level of the event as it now stands: the start's plan with its changes.
    QList<Record::ExtraLevel> extraLevels() const;
    qint16 configuredRounds(int level) const;
    qint16 winnersPerRound(int level) const;
    // The levels in the order they are drawn, the added ones after the plan's.
    QList<int> drawOrder() const;
    // The level whose last round ends the event: the last of the plan's own order.
    int endingLevel() const;
    // The ending level's last round was drawn (the results file closed), as the running event
    // saw it: rounds added to it after that do not reopen the event's end.
    bool hasEnded() const;
    Record::LevelNames levelNames() const { return Record::LevelNames(extraLevels()); }
    int roundsDrawn(int level) const;
    int roundsDrawn() const;
    // Everyone who won: round winners and replacements.
    qsizetype winnersCount() const;
    // The pool positions of everyone who won, absent winners included.
    QList<qint64> wonIndices() const;
    bool isFinished() const;
};

// The journal's path for a results file: the same name with ".jsonl" for ".txt".
QString journalPathFor(const QString &resultsPath);

// Parses and checks the journal: the chain, the order of the records, the round numbers, the
// winners per round, positions inside the pool and nobody drawn twice.
History read(const QByteArray &bytes);

// Record bodies (without seq, prev and hash).
QJsonObject eventRecord(const EventStart &start);
QJsonObject entryRecord(const Entry &entry);
QJsonObject setAsideRecord(const QString &time);
// The workbook rewritten: the SHA-256 of its bytes and its winner rows.
QJsonObject workbookRecord(const QString &sha256, qint64 rows);
// A level's roll has started (a stop may follow; the round before can no longer be redrawn).
QJsonObject rollRecord(int level, const QString &time);
// A level's roll or a redraw's roll started with its number (every roll of the event counts).
QJsonObject rollRecord(int level, const QString &time, qint64 roll);
QJsonObject redrawRollRecord(int level, int round, const QString &time, qint64 roll);
// The hall's public numbers, trimmed, as confirmed in 现场公证数字.
QJsonObject publicRecord(const QString &text, const QString &time);
// 临时加奖: a new level (its number the next free), or `rounds` more of an existing level.
QJsonObject levelAddedRecord(const Record::ExtraLevel &level, const QString &time);
QJsonObject roundsAddedRecord(int level, qint16 rounds, const QString &time);
// A check-in, written and synced before the guest is told.
QJsonObject checkInRecord(const CheckIn &checkIn);
// The event's secret made public.
QJsonObject revealRecord(const QByteArray &secret, const QString &time);
// The results file's parts rebuilt from the journal (0 the header, k the k-th entry's block).
QJsonObject repairedRecord(const QString &time, const QList<qsizetype> &parts);
// Continuing an event voids every entry after the first `entriesKept` (a round whose block never
// reached the results file): at most the last one.
QJsonObject continuedRecord(const QString &time, qsizetype entriesKept);

// The line for a record: the body with seq and prev, then its hash.
QByteArray encode(QJsonObject body, qint64 seq, const QByteArray &prevHash,
                  QByteArray *hash = nullptr);

QString sha256Hex(const QByteArray &bytes);

// The "规则指纹": the SHA-256 (hex) of a sheet's column choice and rules as the event record keeps
// them, in canonical form: compact UTF-8 JSON, keys sorted, each level's excluded groups sorted.
QString rulesFingerprint(const Roster::Source &source, const Roster::PrizeRules &rules);

// The open journal, appended to record by record; each record is synced before append returns
// (fault points "journal-…", see AppendOnlyFile).
class Writer
{
public:
    // A new journal; false when it cannot be created (or already exists).
    bool create(const QString &path);
    // An existing journal, cut back to its whole records, to go on with.
    bool openToContinue(const QString &path, const History &history);
    // False when the record could not be written and synced; then it is not in the journal
    // (cut off again as far as the disk allows) and the writer stays open for the next one.
    bool append(const QJsonObject &body);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.path(); }
    QByteArray lastHash() const { return m_prev; }

private:
    AppendOnlyFile m_file{"journal"};
    qint64 m_seq = -1;
    QByteArray m_prev;
};

} // namespace Journal
