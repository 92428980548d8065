#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "record/event_journal.h"
#include "record/results_file.h"
#include "record/workbook.h"

// The event's record on disk: the results file and its journal. The main window asks it to
// start an event, record rounds and redraws, find an unfinished event and continue it.
namespace Record {

struct Fingerprint
{
    qint64 size = 0;
    QString sha256; // hex
    bool operator==(const Fingerprint &) const = default;
};
Fingerprint fingerprintOf(const QByteArray &bytes);
// Whether a roster file's bytes are the ones the event was loaded from (size and SHA-256).
bool isRecordedRoster(const Journal::EventStart &start, const QByteArray &rosterBytes);

// The first recorded winner (round winners, replacements and absent winners) whose text is not
// the pool's at their position: the pool is not the one the event was drawn from.
struct PoolMismatch
{
    const Journal::Entry *entry = nullptr;
    Journal::Winner winner;
};
std::optional<PoolMismatch> firstPoolMismatch(const QList<Journal::Entry> &entries,
                                              const QStringList &pool);

// The first winner of a round or a redraw whose group may not win its level: the sheet's rules
// for the three levels, a 临时加奖's own groups for it.
std::optional<PoolMismatch> firstIneligible(const QList<Journal::Entry> &entries,
                                            const QStringList &groups,
                                            const Roster::PrizeRules &rules,
                                            const QList<ExtraLevel> &extras = {});

// How far a results file agrees with its journal.
struct Reconciled
{
    QString error;                // empty when they tell the same story
    qsizetype countedEntries = 0; // entries whose block is whole in the file
    qint64 wholeBytes = 0;        // the file's length up to its last whole block
    // Parts of the file that hold zeros, or are missing at its end, where the journal knows
    // them to have been written whole (0 the header, k the k-th entry's block); `repaired` is
    // the file's first `wholeBytes` bytes as the journal tells them.
    QList<qsizetype> repairedParts;
    QByteArray repaired;
    bool needsRepair() const { return !repairedParts.isEmpty(); }
};
// The header and then every entry's block, byte for byte. Only the last entry may lack its
// block, or have only the start of it, or something no longer than it in its place (the zeros
// or garbage a power cut leaves where a write was lost), when no record came after it: a kill
// came between its record and its block, so that round was never drawn. Every other part
// whose bytes are the journal's or zeros, or missing at the file's end, was written whole and
// lost by the disk: it is rebuilt from the journal. Zeros after the last block are cut, and so is
// what is left of a voided stop's block (isVoidedLeftover).
Reconciled reconcile(const Journal::History &history, const QByteArray &results);

// The bytes from `at` to the end of the results file are the start of the block of the stop the
// journal's last `continued` record voided (or that whole block): never counted, to be cut.
bool isVoidedLeftover(const Journal::History &history, QByteArrayView results, qint64 at);

// "文件开头、第 4 段" for the parts of a repair.
QString partsText(const QList<qsizetype> &parts);

// The exact bytes an entry's block adds to the results file.
QByteArray blockBytes(const Journal::Entry &entry, const LevelNames &names = {});
QByteArray headerBytes(const Journal::EventStart &start);

// An event a new start can offer to continue.
struct UnfinishedEvent
{
    QString journalPath;
    QString resultsPath;
    Journal::History history; // its entries are those that count
    qint64 resultsWholeBytes = 0;

    QString resultsName() const { return history.start->resultsName; }
};

// The newest unfinished event in the folder that is sound, agrees with its results file and has
// not been set aside (see StartupSurvey for what a start does first).
std::optional<UnfinishedEvent> findUnfinished(const QString &directory);

// Marks the event as not to be continued; no file is removed or rewritten.
bool setAside(const UnfinishedEvent &event);

// The file that keeps an event's secret until it is revealed: beside its results file, with
// ".secret" for ".txt".
QString secretPathFor(const QString &resultsPath);
// The photo folder's listing at the roster's load, beside the results file: its SHA-256 is the
// record's photo fingerprint, so a continued event can say which photos changed.
QString photoListingPathFor(const QString &resultsPath);
// The event's secret: revealed in its journal, else read from its file; empty when neither
// holds the bytes whose SHA-256 is the 承诺码.
QByteArray secretOf(const Journal::History &history, const QString &resultsPath);
// False when the event's secret file is there but holds other bytes than the 承诺码's.
bool secretFileMatches(const Journal::History &history, const QString &resultsPath);

// The local time as records write it, "2026-12-10T10:24:35".
QString nowText();

// "b74a e4b4 9875 98ca": the first 16 hex digits of a record's hash, in groups of four.
QString codeOf(const QByteArray &hash);

class EventRecord
{
public:
    // Creates the results file with its header and the journal with the event record. False
    // when either cannot be written: then neither file is left behind (failedPath() names it).
    // With a `secret`, it is first written and synced to its own file, and the start records its
    // 承诺码 (start.commitment).
    bool start(const QString &resultsPath, const Journal::EventStart &start,
               const QByteArray &secret = QByteArray());

    // A level's roll started: from now on the last stop can no longer be redrawn.
    void recordRoll(int level, qint64 roll = 0);
    // A redraw's roll started.
    void recordRedrawRoll(int level, int round, qint64 roll);
    // The hall's public numbers, confirmed; false when they could not be written.
    bool recordPublicNumbers(const QString &text);
    // The event's secret made public in the journal, once.
    bool reveal(const QByteArray &secret);
    bool hasRevealed() const { return m_revealed; }
    // A stopped round, and a redraw of a round's absent winners. The journal's record is written
    // before the block; see writeEntry. False when either could not be written and synced: then
    // the stop does not count, nothing of it stays in the files, and failedPath() names the file.
    // `roll` and `tick`: the stop's, in an event with a seed.
    // `present`: the roll drew only among the event's first `present` check-ins (-1: everyone).
    bool recordRound(int level, int round, const QList<Journal::Winner> &winners, qint64 roll = 0,
                     qint64 tick = 0, qint64 present = -1);
    bool recordRedraw(int level, int round, const QList<Journal::Winner> &absent,
                      const QList<Journal::Winner> &replacements, qint64 roll = 0, qint64 tick = 0,
                      qint64 present = -1);
    // A check-in, synced; false when it could not be written (then the guest is not checked in).
    // `time`: when it was recorded.
    bool recordCheckIn(qint64 position, const QString &phone, QString *time);
    // 临时加奖, journaled and synced before anything shows it: a new level, or more rounds of
    // one. False when it could not be written (then the plan is as it was).
    bool recordLevelAdded(const ExtraLevel &level);
    bool recordRoundsAdded(int level, qint16 rounds);
    // The journal is open: an event is loaded and not closed.
    bool isOpen() const { return m_journal.isOpen(); }

    // Checks that `pool` (built from the recorded roster) is the recorded pool, then opens both
    // files to go on. The winners' positions are History::wonIndices(). False with an empty
    // failedPath() when the pool differs, else failedPath() names the file that cannot be written.
    bool continueEvent(const UnfinishedEvent &event, const QStringList &pool);

    // The first prize's last round closes the results file; rounds after it reopen it.
    void endEvent();
    bool hasEnded() const { return m_ended; }
    void close();

    const ResultsFile &resultsFile() const { return m_results; }
    // The rounds and redraws that count, as written (or found on continuing), in order.
    const QList<Journal::Entry> &entries() const { return m_entries; }
    QString workbookPath() const { return m_workbookPath; }
    // The levels' pictures the workbook names on a sheet of their own; none: no such sheet.
    void setPrizePictures(const QList<Workbook::PrizePicture> &pictures)
    {
        m_prizePictures = pictures;
    }
    // The file the last failed write was for.
    QString failedPath() const { return m_failedPath; }
    // The record's code: the start of the journal's last hash, for the hall to photograph.
    QString code() const;
    // True once per event, after the workbook first failed to be written.
    bool takeWorkbookFailure();

private:
    bool writeEntry(const Journal::Entry &entry, const QByteArray &block);
    bool appendToJournal(const QJsonObject &body);
    bool voidPendingRecord();
    void rewriteWorkbook();

    ResultsFile m_results;
    Journal::Writer m_journal;
    QList<Journal::Entry> m_entries; // the rounds and redraws that count, for the workbook
    LevelNames m_names;              // every level's name, the added ones too
    QString m_workbookPath;
    QList<Workbook::PrizePicture> m_prizePictures;
    QString m_failedPath;
    bool m_voidPending = false; // a record whose block failed still waits to be voided
    bool m_workbookFailed = false;
    bool m_workbookFailureReported = false;
    bool m_ended = false;
    bool m_revealed = false;
};

} // namespace Record
