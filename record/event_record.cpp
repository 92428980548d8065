#include "record/event_record.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

#include "platform/disk_sync.h"
#include "platform/fault_points.h"
#include "platform/text_codec.h"
#include "record/keyed_draw.h"
#include "record/workbook.h"

namespace Record {

Fingerprint fingerprintOf(const QByteArray &bytes)
{
    return Fingerprint{bytes.size(), Journal::sha256Hex(bytes)};
}

bool isRecordedRoster(const Journal::EventStart &start, const QByteArray &rosterBytes)
{
    return fingerprintOf(rosterBytes) == Fingerprint{start.rosterSize, start.rosterSha256};
}

std::optional<PoolMismatch> firstPoolMismatch(const QList<Journal::Entry> &entries,
                                              const QStringList &pool)
{
    for (const Journal::Entry &e : entries) {
        for (const QList<Journal::Winner> *list : {&e.winners, &e.absent}) {
            for (const Journal::Winner &w : *list) {
                if (w.index < 0 || w.index >= pool.size() || pool[w.index] != w.text)
                    return PoolMismatch{&e, w};
            }
        }
    }
    return std::nullopt;
}

std::optional<PoolMismatch> firstIneligible(const QList<Journal::Entry> &entries,
                                            const QStringList &groups,
                                            const Roster::PrizeRules &rules,
                                            const QList<ExtraLevel> &extras)
{
    auto mayWin = [&](int level, const QString &group) {
        if (isClassicLevel(level))
            return rules.mayWin(level, group);
        for (const ExtraLevel &extra : extras) {
            if (extra.number == level)
                return !extra.excluded.contains(group);
        }
        return true;
    };
    for (const Journal::Entry &e : entries) {
        for (const Journal::Winner &w : e.winners) {
            if (!mayWin(e.level, groups.value(w.index)))
                return PoolMismatch{&e, w};
        }
    }
    return std::nullopt;
}

namespace {

QString extraPrize(const Journal::EventStart &start, int level)
{
    for (const ExtraLevel &extra : start.extraLevels) {
        if (extra.number == level)
            return extra.prize;
    }
    return QString();
}

} // namespace

QByteArray headerBytes(const Journal::EventStart &start)
{
    Results::HeaderFields header;
    header.company = start.company;
    header.activity = start.activity;
    header.dateTime = start.headerTime;
    header.firstPrize = start.fields[9];
    header.secondPrize = start.fields[10];
    header.thirdPrize = start.fields[11];
    const QList<int> order = start.drawOrder();
    if (order != QList<int>{3, 2, 1}) {
        // Every level, the one drawn last (the most valued) first, as the three have always been.
        const LevelNames names(start.extraLevels);
        for (auto level = order.crbegin(); level != order.crend(); ++level) {
            const QString prize = isClassicLevel(*level) ? start.fields[size_t(8 + *level)]
                                                         : extraPrize(start, *level);
            header.prizeLines.append(Results::prizeLine(*level, names.name(*level), prize));
        }
    }
    return Results::headerBytes(header);
}

QByteArray blockBytes(const Journal::Entry &entry, const LevelNames &names)
{
    const QString winners = Results::winnersText(Journal::textsOf(entry.winners));
    if (entry.kind == Journal::Entry::Kind::Round)
        return Results::roundBlockBytes(entry.level, entry.round, winners, names);
    return Results::redrawBlockBytes(entry.level, entry.round, Journal::textsOf(entry.absent),
                                     winners, names);
}

namespace {

// How a part of the results file compares with the journal's bytes for it.
struct PartMatch
{
    bool whole = false;     // every byte is there and the journal's
    bool lostOnly = false;  // each byte there is the journal's or zero, or the file ends early
    qint64 difference = -1; // the first byte that is neither
};

PartMatch matchPart(QByteArrayView results, qint64 at, QByteArrayView expected)
{
    PartMatch m;
    const qint64 present = std::clamp<qint64>(results.size() - at, 0, expected.size());
    const QByteArrayView there = results.sliced(std::min<qint64>(at, results.size()), present);
    if (present == expected.size() && there == expected) {
        m.whole = m.lostOnly = true;
        return m;
    }
    for (qint64 k = 0; k < present; ++k) {
        if (there[k] != expected[k] && there[k] != '\0') {
            m.difference = at + k;
            return m;
        }
    }
    m.lostOnly = true;
    return m;
}

bool onlyZeros(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

qint64 lineAt(QByteArrayView bytes, qint64 offset)
{
    return bytes.first(std::min<qint64>(offset, bytes.size())).count('\n') + 1;
}

} // namespace

bool isVoidedLeftover(const Journal::History &history, QByteArrayView results, qint64 at)
{
    // A stop whose block the disk refused, and then refused the cut as well: the record voiding
    // it came after, so those bytes never counted.
    if (!history.voided)
        return false;
    const QByteArray block = blockBytes(*history.voided, history.levelNames());
    return results.size() - at <= block.size() && matchPart(results, at, block).lostOnly;
}

QString partsText(const QList<qsizetype> &parts)
{
    QStringList names;
    QStringList blocks;
    for (const qsizetype part : parts) {
        if (part == 0)
            names.append(QStringLiteral("文件开头"));
        else
            blocks.append(QString::number(part));
    }
    if (!blocks.isEmpty())
        names.append(QStringLiteral("第 %1 段").arg(blocks.join(QStringLiteral("、"))));
    return names.join(QStringLiteral("、"));
}

Reconciled reconcile(const Journal::History &history, const QByteArray &results)
{
    Reconciled r;
    if (!history.start) {
        r.error = QStringLiteral("没有抽奖信息记录");
        return r;
    }
    const QByteArray header = headerBytes(*history.start);
    const PartMatch head = matchPart(results, 0, header);
    if (Journal::sha256Hex(header) != history.start->headerSha256) {
        r.error = QStringLiteral("文件开头与记录不符（抽奖记录中的文件开头校验值不符）");
        return r;
    }
    if (!head.lostOnly) {
        r.error = QStringLiteral("文件开头与记录不符（文件第 %1 行与记录不同）")
                      .arg(lineAt(results, head.difference));
        return r;
    }
    QByteArray story = header;
    if (!head.whole)
        r.repairedParts.append(0);
    const LevelNames names = history.levelNames();
    qint64 at = header.size();
    for (qsizetype k = 0; k < history.entries.size(); ++k) {
        const QByteArray block = blockBytes(history.entries[k], names);
        if (Journal::sha256Hex(block) != history.entries[k].blockSha256) {
            r.error = QStringLiteral("第 %1 条记录的结果段与其校验值不符").arg(k + 1);
            return r;
        }
        const PartMatch m = matchPart(results, at, block);
        // A record came after this one: its block had been written and synced.
        const bool confirmed = k + 1 < history.entries.size() || history.confirmedEntries > k;
        if (!m.whole && !confirmed) {
            // Killed before its block was whole, or a power cut left zeros or garbage where
            // the block's bytes were lost: never drawn. Anything longer is no torn block.
            if (results.size() - at <= block.size())
                break;
        } else if (m.lostOnly) {
            if (!m.whole)
                r.repairedParts.append(k + 1);
            story += block;
            at += block.size();
            ++r.countedEntries;
            continue;
        }
        r.error = QStringLiteral("第 %1 条记录的结果段不在中奖名单文件中").arg(k + 1) +
                  QStringLiteral("（文件第 %1 行与记录不同）")
                      .arg(lineAt(results, m.difference >= 0 ? m.difference : at));
        return r;
    }
    if (r.countedEntries == history.entries.size() && at < results.size() &&
        !onlyZeros(QByteArrayView(results).sliced(at)) && !isVoidedLeftover(history, results, at)) {
        r.error = QStringLiteral("中奖名单文件中有记录之外的内容（文件第 %1 行起）")
                      .arg(lineAt(results, at));
        return r;
    }
    r.wholeBytes = at;
    if (r.needsRepair())
        r.repaired = std::move(story);
    return r;
}

bool setAside(const UnfinishedEvent &event)
{
    Journal::Writer writer;
    if (!writer.openToContinue(event.journalPath, event.history))
        return false;
    // Its secret is made public with it, so that what was drawn can still be recomputed.
    const QByteArray secret = secretOf(event.history, event.resultsPath);
    if (!secret.isEmpty() && event.history.secret.isEmpty())
        writer.append(Journal::revealRecord(secret, nowText()));
    const bool written = writer.append(Journal::setAsideRecord(nowText()));
    writer.close();
    return written;
}

QString secretPathFor(const QString &resultsPath)
{
    return Results::besideResults(resultsPath, QStringLiteral(".secret"));
}

QString photoListingPathFor(const QString &resultsPath)
{
    return Results::besideResults(resultsPath, QStringLiteral(".photos"));
}

QByteArray secretOf(const Journal::History &history, const QString &resultsPath)
{
    if (!history.start || history.start->commitment.isEmpty())
        return QByteArray();
    QByteArray secret = history.secret;
    if (secret.isEmpty()) {
        QFile file(secretPathFor(resultsPath));
        if (file.size() == KeyedDraw::kSecretBytes && file.open(QIODevice::ReadOnly))
            secret = file.readAll();
    }
    return KeyedDraw::commitmentOf(secret) == history.start->commitment ? secret : QByteArray();
}

bool secretFileMatches(const Journal::History &history, const QString &resultsPath)
{
    if (!history.start || history.start->commitment.isEmpty())
        return true;
    QFile file(secretPathFor(resultsPath));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable here: nothing to compare
    return KeyedDraw::commitmentOf(file.read(KeyedDraw::kSecretBytes + 1)) ==
           history.start->commitment;
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

QString codeOf(const QByteArray &hash)
{
    const QString digits = QString::fromLatin1(hash.left(16));
    QStringList groups;
    for (qsizetype at = 0; at < digits.size(); at += 4)
        groups.append(digits.mid(at, 4));
    return groups.join(u' ');
}

bool EventRecord::start(const QString &resultsPath, const Journal::EventStart &start,
                        const QByteArray &secret)
{
    close();
    m_ended = false;
    m_revealed = false;
    m_entries.clear();
    m_names = LevelNames(start.extraLevels);
    m_voidPending = false;
    m_workbookFailed = m_workbookFailureReported = false;
    m_workbookPath = Workbook::pathFor(resultsPath);
    const QString journalPath = Journal::journalPathFor(resultsPath);
    const QByteArray header = headerBytes(start);
    Journal::EventStart recorded = start;
    recorded.resultsName = QFileInfo(resultsPath).fileName();
    recorded.headerSha256 = Journal::sha256Hex(header);
    const QString secretPath = secretPathFor(resultsPath);
    if (!secret.isEmpty()) {
        // On disk before anyone sees its 承诺码, so that a crash never loses the draw's key.
        m_failedPath = secretPath;
        QFile file(secretPath);
        // Readable by its owner only where the system allows it: it foretells every winner.
        const bool written =
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
            (file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner), true) &&
            file.write(secret) == secret.size() && syncToDisk(file);
        file.close();
        if (!written || !syncDirectory(QFileInfo(secretPath).absolutePath())) {
            QFile::remove(secretPath);
            return false;
        }
        recorded.commitment = KeyedDraw::commitmentOf(secret);
    }

    // An event is drawn only with its whole record: a results file without a journal could not
    // be continued after a crash, and an empty one would take the hour's name from the event.
    bool resultsCreated = false, journalCreated = false;
    m_failedPath = resultsPath;
    bool ok = (resultsCreated = m_results.create(resultsPath)) && m_results.writeBytes(header);
    if (ok) {
        m_failedPath = journalPath;
        ok = (journalCreated = m_journal.create(journalPath)) &&
             m_journal.append(Journal::eventRecord(recorded));
    }
    if (!ok) {
        close();
        if (resultsCreated)
            QFile::remove(resultsPath);
        if (journalCreated)
            QFile::remove(journalPath);
        if (!secret.isEmpty())
            QFile::remove(secretPath);
        syncDirectory(QFileInfo(resultsPath).absolutePath());
        return false;
    }
    m_failedPath.clear();
    rewriteWorkbook();
    return true;
}

QString EventRecord::code() const
{
    return codeOf(m_journal.lastHash());
}

bool EventRecord::voidPendingRecord()
{
    if (m_voidPending && m_journal.append(Journal::continuedRecord(nowText(), m_entries.size())))
        m_voidPending = false;
    return !m_voidPending;
}

bool EventRecord::appendToJournal(const QJsonObject &body)
{
    // A record whose block could not be written is voided before anything follows it, or the
    // chain would hold a round twice.
    return voidPendingRecord() && m_journal.append(body);
}

void EventRecord::recordRoll(int level, qint64 roll)
{
    // Only what a redraw after continuing may do depends on it; a stop records the round anyway.
    appendToJournal(roll > 0 ? Journal::rollRecord(level, nowText(), roll)
                             : Journal::rollRecord(level, nowText()));
}

void EventRecord::recordRedrawRoll(int level, int round, qint64 roll)
{
    appendToJournal(Journal::redrawRollRecord(level, round, nowText(), roll));
}

bool EventRecord::recordPublicNumbers(const QString &text)
{
    return appendToJournal(Journal::publicRecord(text, nowText()));
}

bool EventRecord::reveal(const QByteArray &secret)
{
    if (m_revealed || secret.isEmpty())
        return m_revealed;
    m_revealed = appendToJournal(Journal::revealRecord(secret, nowText()));
    return m_revealed;
}

void EventRecord::rewriteWorkbook()
{
    // The workbook is a copy for people; when it cannot be written, the draw goes on.
    const QList<Workbook::Row> rows = Workbook::rowsFor(m_entries, m_names);
    const std::optional<QByteArray> bytes =
        Workbook::build(rows, QFileInfo(m_workbookPath).absolutePath(), m_prizePictures);
    if (!bytes || !Workbook::replaceFile(m_workbookPath, *bytes)) {
        m_workbookFailed = true;
        return;
    }
    FaultPoints::hit("workbook-replaced");
    appendToJournal(Journal::workbookRecord(Journal::sha256Hex(*bytes), rows.size()));
}

bool EventRecord::takeWorkbookFailure()
{
    if (!m_workbookFailed || m_workbookFailureReported)
        return false;
    m_workbookFailureReported = true;
    return true;
}

bool EventRecord::recordCheckIn(qint64 position, const QString &phone, QString *time)
{
    *time = nowText();
    return appendToJournal(Journal::checkInRecord({position, *time, phone}));
}

bool EventRecord::recordRound(int level, int round, const QList<Journal::Winner> &winners,
                              qint64 roll, qint64 tick, qint64 present)
{
    Journal::Entry entry;
    entry.roll = roll;
    entry.tick = tick;
    entry.present = present;
    entry.kind = Journal::Entry::Kind::Round;
    entry.level = level;
    entry.round = round;
    entry.winners = winners;
    return writeEntry(entry, blockBytes(entry, m_names));
}

bool EventRecord::recordLevelAdded(const ExtraLevel &level)
{
    FaultPoints::hit("level-journaling");
    if (!appendToJournal(Journal::levelAddedRecord(level, nowText())))
        return false;
    FaultPoints::hit("level-written");
    m_names.add(level);
    return true;
}

bool EventRecord::recordRoundsAdded(int level, qint16 rounds)
{
    return appendToJournal(Journal::roundsAddedRecord(level, rounds, nowText()));
}

bool EventRecord::recordRedraw(int level, int round, const QList<Journal::Winner> &absent,
                               const QList<Journal::Winner> &replacements, qint64 roll, qint64 tick,
                               qint64 present)
{
    Journal::Entry entry;
    entry.roll = roll;
    entry.tick = tick;
    entry.present = present;
    entry.kind = Journal::Entry::Kind::Redraw;
    entry.level = level;
    entry.round = round;
    entry.absent = absent;
    entry.winners = replacements;
    return writeEntry(entry, blockBytes(entry, m_names));
}

bool EventRecord::writeEntry(const Journal::Entry &recorded, const QByteArray &block)
{
    Journal::Entry entry = recorded;
    entry.time = nowText();
    entry.blockSha256 = Journal::sha256Hex(block);
    // The journal's record is synced before the block is written. A round counts when its block
    // is whole in the results file, so a kill at any instant leaves one of three states: no
    // record and no block (nothing happened); a record whose block is missing or torn (the next
    // start sees it is the last record, voids it and cuts the torn bytes: the round is drawn
    // again); or both whole. The other order could leave a whole block the journal does not know,
    // and the event could no longer be continued.
    if (!appendToJournal(Journal::entryRecord(entry))) {
        m_failedPath = m_journal.path();
        return false;
    }
    FaultPoints::hit("record-written");
    const bool reopened = !m_results.isOpen() && m_ended && m_results.reopenForAppend();
    const bool written = m_results.writeBytes(block);
    if (reopened)
        m_results.close();
    if (!written) {
        // The stop does not count: its record is voided now if the disk lets it, else before the
        // next record (and a new start voids it in any case, as its block is missing).
        m_failedPath = m_results.path();
        m_voidPending = true;
        voidPendingRecord();
        return false;
    }
    m_failedPath.clear();
    FaultPoints::hit("block-written");
    // After the block, so the workbook never holds a round the results file lacks.
    m_entries.append(entry);
    rewriteWorkbook();
    return true;
}

bool EventRecord::continueEvent(const UnfinishedEvent &event, const QStringList &pool)
{
    const Journal::History &h = event.history;
    m_failedPath.clear();
    if (pool.size() != h.start->poolSize || firstPoolMismatch(h.entries, pool))
        return false;
    // The start's survey has already cut what a kill tore and brought the workbook up to date:
    // opening the files changes nothing in them.
    close();
    m_voidPending = false;
    if (!m_results.openToContinue(event.resultsPath, event.resultsWholeBytes)) {
        m_failedPath = event.resultsPath;
        close();
        return false;
    }
    if (!m_journal.openToContinue(event.journalPath, h) ||
        !m_journal.append(Journal::continuedRecord(nowText(), h.entries.size()))) {
        m_failedPath = event.journalPath;
        close();
        return false;
    }
    m_entries = h.entries;
    m_names = h.levelNames();
    m_revealed = !h.secret.isEmpty();
    m_workbookFailed = m_workbookFailureReported = false;
    m_workbookPath = Workbook::pathFor(event.resultsPath);
    // After the ending level's last round the file stays closed between rounds, as it would
    // have.
    m_ended = h.hasEnded();
    if (m_ended)
        m_results.close();
    return true;
}

void EventRecord::endEvent()
{
    m_results.close();
    m_ended = true;
}

void EventRecord::close()
{
    m_results.close();
    m_journal.close();
}

} // namespace Record
