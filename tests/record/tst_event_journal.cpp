/*
 * Checks that a lottery event's journal and its results text file agree and survive kills, torn
 * tails, forged records and refused writes. Record::EventRecord writes both files. Journal::read
 * turns the journal into a History. Record::reconcile checks the results bytes against that
 * History. findUnfinished and surveyFolder choose what a later start offers. Each test gets a
 * fresh folder from init, builds an event, then damages bytes, appends chained records made with
 * Journal::encode, or installs a FaultPoints handler, and checks what read, reconcile and the
 * survey report. The handler and its globals are process-wide, so each test sets them just before
 * the guarded call and clears them right after.
 */
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include "platform/fault_points.h"
#include "platform/text_codec.h"
#include "record/event_journal.h"
#include "record/event_record.h"
#include "record/startup_survey.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using Journal::Winner;

// The event journal on its own, and together with its results file.
class TestEventJournal : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void roundTripKeepsEverything();
    void faultsAreFoundAtTheirLine_data();
    void faultsAreFoundAtTheirLine();
    void tornLastRecordIsIgnored_data();
    void tornLastRecordIsIgnored();
    void sameTextAtTwoPositionsIsTwoPeople();

    void reconcile_data();
    void reconcile();

    void unfinishedEventContinuesInTheSameFiles();
    void killBetweenRecordAndBlockDrawsTheRoundAgain();
    void killDuringTheLastRoundsBlockIsStillOffered();
    void changedPoolIsRefused();
    void finishedOrSetAsideIsNotOffered();
    void newestUnfinishedIsOffered();

    void powerCutTails_data();
    void powerCutTails();
    void leftoverJournalTakesTheName();
    void failedWriteIsNeverCounted_data();
    void failedWriteIsNeverCounted();
    void refusedWriteLeavesNothingThenOrLater_data();
    void refusedWriteLeavesNothingThenOrLater();
    void fullDiskAtTheBlockLeavesNoStrayBytes();
    void fullDiskAtTheJournalKeepsNoRefusedRecord();
    void leftoverOfAVoidedBlockIsCut();
    void historyRewritesAreRefused_data();
    void historyRewritesAreRefused();
    void manyContinuedRecordsReadInOnePass();
    void seedRecordsOutOfOrderAreRefused_data();
    void seedRecordsOutOfOrderAreRefused();
    void checkInsBoundTheirRolls_data();
    void checkInsBoundTheirRolls();

private:
    // The files of the folder as they are on disk now, copied to `to`: what a kill leaves.
    void copyFolder(const QString &to) const;
    // The pool "P0" … "P19"; third prize 3 rounds of 2, second 1 of 1, first 1 of 1.
    static QStringList pool();
    static Journal::EventStart eventStart(const QString &loadTime = "2026-12-10T10:00:00");
    QString resultsPath(const QString &name = QStringLiteral("中奖名单 ― a.txt")) const;
    // A started event with `rounds` third-prize rounds recorded, winners P0, P1, then P2, P3 …
    void drawThirdPrize(Record::EventRecord &record, int rounds, int from = 0);
    QByteArray journalBytes() const;
    // The journal as a kill between the last round's record and its block leaves it: without
    // the workbook's record that follows a whole block.
    void dropTrailingWorkbookRecord() const;

    // Recreated by init before every test function; every path the helpers build lies inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEventJournal::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder by
    // default, so no file from one test is seen by the next one's findUnfinished or surveyFolder.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestEventJournal::copyFolder(const QString &to) const
{
    // QFile::copy never overwrites, so `to` must be empty, as the fresh QTemporaryDir each caller
    // passes is. The snapshot lets surveyFolder act on a copy while the live record in m_dir stays
    // open.
    for (const QFileInfo &info : QDir(m_dir->path()).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(info.filePath(), QDir(to).filePath(info.fileName())));
}

QStringList TestEventJournal::pool()
{
    QStringList list;
    // Twenty entries, so index 20 is the first one outside the pool; the "winner outside the pool"
    // row and the check-in row "c20" rely on that.
    for (int k = 0; k < 20; ++k)
        list.append(QStringLiteral("P%1").arg(k));
    return list;
}

Journal::EventStart TestEventJournal::eventStart(const QString &loadTime)
{
    Journal::EventStart s;
    s.company = QStringLiteral("公司");
    s.activity = QStringLiteral("年会");
    s.loadTime = loadTime;
    s.headerTime = QStringLiteral("2026/12/10 10:00:00");
    // Slots 1 to 11 are filled and slot 0 keeps its default; roundTripKeepsEverything reads slot 9
    // back as "f9".
    for (int k = 1; k <= 11; ++k)
        s.fields[size_t(k)] = QStringLiteral("f%1").arg(k);
    // These settings are what roundTripKeepsEverything reads back as configuredRounds(3) == 3 and
    // winnersPerRound(3) == 2.
    s.counters = {1, 1, 3, 1, 1, 3, 1, 1, 2};
    s.rosterPath = QStringLiteral("/nowhere/r.vok");
    s.rosterSize = 123;
    // Sixty-four characters, the length of a SHA-256 hex digest; it must come back unchanged from
    // the journal.
    s.rosterSha256 = QString(64, u'a');
    // Matches pool(), whose 20 names continueEvent compares against the recorded event.
    s.poolSize = 20;
    return s;
}

QString TestEventJournal::resultsPath(const QString &name) const
{
    // The default name holds non-ASCII text and a U+2015 dash, so every test also checks that such
    // names survive as journal and results paths.
    return m_dir->filePath(name);
}

void TestEventJournal::drawThirdPrize(Record::EventRecord &record, int rounds, int from)
{
    // Worked example: from = 0 and rounds = 2 record round 1 with P0, P1 and round 2 with P2, P3.
    // From = 4 and rounds = 1 record round 3 (4 / 2 + 0 + 1) with P4, P5. The round number is
    // right only when `from` counts the two winners of each earlier round.
    for (int r = 0; r < rounds; ++r) {
        const int a = from + 2 * r;
        QVERIFY(record.recordRound(3, from / 2 + r + 1,
                                   {Winner{QStringLiteral("P%1").arg(a), a},
                                    Winner{QStringLiteral("P%1").arg(a + 1), a + 1}}));
    }
}

QByteArray TestEventJournal::journalBytes() const
{
    QFile file(Journal::journalPathFor(resultsPath()));
    // A missing journal reads as an empty array rather than failing the test, so "nothing written"
    // checks compare plain bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestEventJournal::roundTripKeepsEverything()
{
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    drawThirdPrize(record, 2);
    // Redraws round 2, the last one drawn: P3 is absent and P9 replaces them.
    QVERIFY(record.recordRedraw(3, 2, {Winner{"P3", 3}}, {Winner{"P9", 9}}));
    record.close();

    const Journal::History h = Journal::read(journalBytes());
    QVERIFY2(h.isSound(), qPrintable(h.error));
    QCOMPARE(h.start->resultsName, QStringLiteral("中奖名单 ― a.txt"));
    QCOMPARE(h.start->fields[9], QStringLiteral("f9"));
    QCOMPARE(h.start->configuredRounds(3), 3);
    QCOMPARE(h.start->winnersPerRound(3), 2);
    QCOMPARE(h.start->rosterSha256, QString(64, u'a'));
    QCOMPARE(h.entries.size(), 3);
    QCOMPARE(h.entries[1].round, 2);
    QCOMPARE(h.entries[1].winners, (QList<Winner>{{"P2", 2}, {"P3", 3}}));
    QCOMPARE(h.entries[2].kind, Journal::Entry::Kind::Redraw);
    QCOMPARE(h.entries[2].absent, (QList<Winner>{{"P3", 3}}));
    QCOMPARE(h.roundsDrawn(3), 2);
    // The redraw adds P9 without taking P3 out, so four round winners plus one replacement make 5,
    // and index 3 stays among the won indices.
    QCOMPARE(h.winnersCount(), 5);
    QList<qint64> won = h.wonIndices();
    // Sorted because the replacement index 9 is not guaranteed to come last in drawing order.
    std::sort(won.begin(), won.end());
    QCOMPARE(won, (QList<qint64>{0, 1, 2, 3, 9}));
    QCOMPARE(h.lastSeq, 7); // each round and redraw followed by the workbook's record
    QVERIFY(!h.isFinished());

    // The results file holds exactly what the journal says, header first.
    const auto results = TextCodec::readFile(resultsPath());
    QVERIFY(results);
    // Reconciling the untouched file must count every entry and cover the whole file, leaving no
    // tail to cut.
    const Record::Reconciled r = Record::reconcile(h, *results);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.countedEntries, 3);
    QCOMPARE(r.wholeBytes, results->size());
}

void TestEventJournal::faultsAreFoundAtTheirLine_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("error");
    // Lines are counted from 1. Rows 0 to 2 damage lines[2], the third line. Rows 3 to 8 append a
    // seventh line after the six lines that a start and two rounds leave.
    QTest::newRow("a byte edited") << 0 << 3LL << "记录内容与校验值不符（记录被改动）";
    QTest::newRow("a record removed") << 1 << 3LL << "记录链断裂（记录被删除、插入或调换）";
    QTest::newRow("two records swapped") << 2 << 3LL << "记录链断裂（记录被删除、插入或调换）";
    QTest::newRow("a winner drawn twice") << 3 << 7LL << "有人重复中奖";
    QTest::newRow("a winner outside the pool") << 4 << 7LL << "中奖者不在抽奖名单范围内";
    QTest::newRow("a round skipped") << 5 << 7LL << "轮次编号不连续";
    QTest::newRow("too few winners") << 6 << 7LL << "中奖人数与设置不符";
    QTest::newRow("a redraw of another's winner") << 7 << 7LL << "未到场者不是该轮的中奖者";
    // 1e300 is a JSON number no 64-bit integer holds, so the index cannot be read even though the
    // record is well formed.
    QTest::newRow("an index no whole number holds") << 8 << 7LL << "抽奖轮次记录无法读取";
}

void TestEventJournal::faultsAreFoundAtTheirLine()
{
    QFETCH(int, fault);
    QFETCH(qint64, line);
    QFETCH(QString, error);
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    drawThirdPrize(record, 2);
    record.close();
    QList<QByteArray> lines = journalBytes().split('\n');
    // split leaves an empty element after the final newline; dropping it lets join plus one '\n'
    // rebuild exactly the original bytes.
    lines.removeLast(); // after the last "\n"
    // Read once while still sound, to get the sequence number and hash that the appended record
    // must chain to.
    const Journal::History sound = Journal::read(journalBytes());

    // A well-formed, correctly hashed record appended to the chain: only its meaning is wrong.
    auto append = [&](QJsonObject body) {
        // chopped(1) drops the newline that ends encode's record, because join puts the separators
        // back.
        lines.append(Journal::encode(body, sound.lastSeq + 1, sound.lastHash).chopped(1));
    };
    auto round = [](int number, const QList<std::pair<QString, int>> &winners) {
        QJsonArray array;
        for (const auto &[text, index] : winners)
            array.append(QJsonObject{{"text", text}, {"index", index}});
        // Each round built here carries two winners, the per-round count these settings call for,
        // unless a row changes the list.
        return QJsonObject{{"kind", "round"},  {"level", 3},
                           {"round", number},  {"time", "t"},
                           {"winners", array}, {"block_sha256", QString(64, u'b')}};
    };
    switch (fault) {
    case 0:
        // Changes bytes inside an otherwise well-formed line, so only the line's hash check can
        // catch it.
        lines[2].replace("P0", "P7"); // the first round's record
        break;
    case 1:
        lines.removeAt(2);
        break;
    case 2:
        std::swap(lines[2], lines[3]);
        break;
    case 3:
        // P1 already won in round 1.
        append(round(3, {{"P1", 1}, {"P9", 9}}));
        break;
    case 4:
        // Index 20 is one past the 20-name pool.
        append(round(3, {{"P20", 20}, {"P9", 9}}));
        break;
    case 5:
        // Round 4 directly after round 2 skips round 3.
        append(round(4, {{"P8", 8}, {"P9", 9}}));
        break;
    case 6:
        // One winner where the settings call for two.
        append(round(3, {{"P9", 9}}));
        break;
    case 7:
        // P0 won round 1, but the redraw names round 2, whose winners were P2 and P3.
        append(QJsonObject{{"kind", "redraw"},
                           {"level", 3},
                           {"round", 2},
                           {"time", "t"},
                           {"absent", QJsonArray{QJsonObject{{"text", "P0"}, {"index", 0}}}},
                           {"replacements", QJsonArray{QJsonObject{{"text", "P9"}, {"index", 9}}}},
                           {"block_sha256", QString(64, u'b')}});
        break;
    case 8: {
        QJsonObject body = round(3, {{"P8", 8}});
        // The winners list is rebuilt with two entries so the count is right and only the
        // unreadable index can fail the record.
        body["winners"] = QJsonArray{QJsonObject{{"text", "P8"}, {"index", 8}},
                                     QJsonObject{{"text", "P9"}, {"index", 1e300}}};
        append(body);
        break;
    }
    }
    // The trailing '\n' is restored so the appended record is read as whole, not as a torn tail
    // that would be ignored.
    const Journal::History h = Journal::read(lines.join('\n') + '\n');
    QCOMPARE(h.error, error);
    QCOMPARE(h.errorLine, line);
    QVERIFY(!h.isSound());
}

void TestEventJournal::tornLastRecordIsIgnored_data()
{
    // Negative codes: -1 keeps the whole record without its newline, -2 keeps half of it.
    QTest::addColumn<int>("keep"); // bytes kept of the last record, its "\n" excluded
    QTest::newRow("only its first byte") << 1;
    QTest::newRow("half of it") << -2;
    QTest::newRow("all but the newline") << -1;
}

void TestEventJournal::tornLastRecordIsIgnored()
{
    QFETCH(int, keep);
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    drawThirdPrize(record, 2);
    record.close();
    QByteArray bytes = journalBytes();
    // Killed while the second round's record was being written, before its workbook record.
    bytes.truncate(bytes.lastIndexOf('\n', bytes.size() - 2) + 1);
    const qsizetype lastStart = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    const qsizetype lastLength = bytes.size() - 1 - lastStart;
    // Worked example: if round 2's record starts at byte 100 and its newline is at byte 160, then
    // lastLength is 60 and row -2 keeps bytes 100 to 129.
    const qsizetype kept = keep == -1 ? lastLength : keep == -2 ? lastLength / 2 : keep;
    bytes.truncate(lastStart + kept);

    const Journal::History h = Journal::read(bytes);
    QVERIFY2(h.isSound(), qPrintable(h.error));
    QVERIFY(h.tornTail);
    QCOMPARE(h.entries.size(), 1);
    // Only round 1 survives, and the whole part of the journal ends exactly where the torn line
    // begins.
    QCOMPARE(h.wholeBytes, lastStart);
}

void TestEventJournal::sameTextAtTwoPositionsIsTwoPeople()
{
    Journal::EventStart start = eventStart();
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), start));
    // The same text is drawn at positions 4 and 6; winners are told apart by their index, so both
    // count.
    QVERIFY(record.recordRound(3, 1, {Winner{"张三", 4}, Winner{"李四", 5}}));
    QVERIFY(record.recordRound(3, 2, {Winner{"张三", 6}, Winner{"王五", 7}}));
    record.close();
    const Journal::History h = Journal::read(journalBytes());
    QVERIFY2(h.isSound(), qPrintable(h.error));
    // Compared without sorting: here the indices come back in the order these two rounds drew
    // them.
    QCOMPARE(h.wonIndices(), (QList<qint64>{4, 5, 6, 7}));
}

void TestEventJournal::reconcile_data()
{
    // -1 cuts exactly the last block's length.
    QTest::addColumn<int>("cut"); // bytes cut off the end of the results file
    QTest::addColumn<int>(
        "edit"); // 0: none, 1: a header byte, 2: a byte of the first block, 3: bytes added
    QTest::addColumn<int>("counted");
    QTest::addColumn<bool>("sound");
    QTest::newRow("whole") << 0 << 0 << 3 << true;
    // Cutting 5 bytes tears round 3's block, so only the first two entries count.
    QTest::newRow("last block torn") << 5 << 0 << 2 << true;
    QTest::newRow("last block missing") << -1 << 0 << 2 << true;
    // The last three rows keep every byte count but change content, so reconcile must refuse
    // instead of counting fewer entries.
    QTest::newRow("header edited") << 0 << 1 << 0 << false;
    QTest::newRow("a block edited") << 0 << 2 << 0 << false;
    QTest::newRow("lines added") << 0 << 3 << 0 << false;
}

void TestEventJournal::dropTrailingWorkbookRecord() const
{
    // The same back-search as in tornLastRecordIsIgnored finds where the last line starts.
    QByteArray bytes = journalBytes();
    const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    // Matches the compact JSON text of the record. If the last line is not a workbook record, the
    // file is rewritten unchanged.
    if (bytes.mid(lastLine).contains("\"kind\":\"workbook\""))
        bytes.truncate(lastLine);
    QFile file(Journal::journalPathFor(resultsPath()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void TestEventJournal::reconcile()
{
    QFETCH(int, cut);
    QFETCH(int, edit);
    QFETCH(int, counted);
    QFETCH(bool, sound);
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    drawThirdPrize(record, 3);
    record.close();
    if (cut != 0)
        dropTrailingWorkbookRecord();
    const Journal::History h = Journal::read(journalBytes());
    QByteArray results = *TextCodec::readFile(resultsPath());
    const qsizetype lastBlock = Record::blockBytes(h.entries.last()).size();
    // beforeLast is where round 2's block ends, the point reconcile should stop at when round 3's
    // block is torn or missing.
    const qsizetype beforeLast = results.size() - lastBlock;
    results.chop(cut == -1 ? lastBlock : cut);
    if (edit == 1)
        results[2] = 'x';
    if (edit == 2)
        results[Record::headerBytes(*h.start).size() + 3] = 'x';
    if (edit == 3)
        results.append("P99\r\n");

    const Record::Reconciled r = Record::reconcile(h, results);
    QCOMPARE(r.error.isEmpty(), sound);
    // A start's refusal names the line where the files part, as the verifier does.
    if (!sound) {
        // P99's line ends the file with its own "\n", so the count of "\n" in the file is that
        // line's number.
        const int line = edit == 1 ? 1 : edit == 2 ? 15 : int(results.count('\n')); // P99's line
        QVERIFY2(r.error.contains(QStringLiteral("文件第 %1 行").arg(line)), qPrintable(r.error));
    }
    if (sound) {
        QCOMPARE(r.countedEntries, counted);
        // A whole file is covered to its end; a torn or missing last block leaves the whole part
        // ending after round 2's block.
        QCOMPARE(r.wholeBytes, counted == 3 ? results.size() : beforeLast);
    }
}

void TestEventJournal::unfinishedEventContinuesInTheSameFiles()
{
    {
        Record::EventRecord record;
        QVERIFY(record.start(resultsPath(), eventStart()));
        drawThirdPrize(record, 2);
    } // closed by mistake, or killed: both files are synced round by round

    const auto event = Record::findUnfinished(m_dir->path());
    QVERIFY(event);
    QCOMPARE(event->resultsPath, resultsPath());
    QCOMPARE(event->history.roundsDrawn(3), 2);
    QCOMPARE(event->history.winnersCount(), 4);

    Record::EventRecord record;
    // The pool is identical to the recorded one, so continuing is allowed; changedPoolIsRefused
    // covers the refusals.
    QVERIFY(record.continueEvent(*event, pool()));
    // Continues at round 3 with P4 and P5, after the four winners of rounds 1 and 2.
    drawThirdPrize(record, 1, 4);
    record.close();

    const Journal::History h = Journal::read(journalBytes());
    QVERIFY2(h.isSound(), qPrintable(h.error));
    QCOMPARE(h.roundsDrawn(3), 3);
    const QByteArray results = *TextCodec::readFile(resultsPath());
    // Continuing must not write a second header into the same results file.
    QCOMPARE(results.count(Record::headerBytes(*h.start)), 1);
    QByteArray expected = Record::headerBytes(*h.start);
    for (const Journal::Entry &e : h.entries)
        expected += Record::blockBytes(e);
    // The results file is exactly the header followed by each entry's block, in journal order.
    QCOMPARE(results, expected);
}

void TestEventJournal::killBetweenRecordAndBlockDrawsTheRoundAgain()
{
    {
        Record::EventRecord record;
        QVERIFY(record.start(resultsPath(), eventStart()));
        drawThirdPrize(record, 3);
    }
    // The kill came after round 3's record, while its block was being written.
    dropTrailingWorkbookRecord();
    QByteArray results = *TextCodec::readFile(resultsPath());
    // Round 3's record stays in the journal without its workbook record, and its block loses 7
    // bytes.
    results.chop(7);
    QFile file(resultsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(results);
    file.close();

    const auto event = Record::findUnfinished(m_dir->path());
    QVERIFY(event);
    // Round 3's record has no whole block, so only two rounds count and round 3 may be drawn
    // again.
    QCOMPARE(event->history.roundsDrawn(3), 2);
    Record::EventRecord record;
    QVERIFY(record.continueEvent(*event, pool()));
    // Round 3 is drawn again with different winners, P10 and P11, where the killed attempt drew P4
    // and P5.
    QVERIFY(record.recordRound(3, 3, {Winner{"P10", 10}, Winner{"P11", 11}}));
    record.close();

    const Journal::History h = Journal::read(journalBytes());
    QVERIFY2(h.isSound(), qPrintable(h.error));
    QCOMPARE(h.entries.size(), 3);
    QCOMPARE(h.entries[2].winners.first().text, QStringLiteral("P10"));
    const Record::Reconciled r = Record::reconcile(h, *TextCodec::readFile(resultsPath()));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.countedEntries, 3);
    // The torn remains of the first round-3 block are cut before the new block is written, so no
    // line of its winners remains.
    QVERIFY(!TextCodec::readFile(resultsPath())->contains("P4\r\n")); // round 3's torn names
}

void TestEventJournal::killDuringTheLastRoundsBlockIsStillOffered()
{
    {
        Record::EventRecord record;
        QVERIFY(record.start(resultsPath(), eventStart()));
        drawThirdPrize(record, 3);
        QVERIFY(record.recordRound(2, 1, {Winner{"P10", 10}}));
        // With third prize at 3 rounds and second and first prize at one round each, these two
        // calls complete the event.
        QVERIFY(record.recordRound(1, 1, {Winner{"P11", 11}}));
    }
    QVERIFY(!Record::findUnfinished(m_dir->path())); // every round drawn
    // The first prize's record was on disk, its block cut short by the kill.
    dropTrailingWorkbookRecord();
    QByteArray results = *TextCodec::readFile(resultsPath());
    // The first prize's block loses 4 bytes, so its round no longer counts and the event is
    // unfinished again.
    results.chop(4);
    QFile file(resultsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(results);
    file.close();
    const auto event = Record::findUnfinished(m_dir->path());
    QVERIFY(event);
    QCOMPARE(event->history.roundsDrawn(1), 0);
    // The earlier prizes are untouched; only the round whose block was torn drops out.
    QCOMPARE(event->history.roundsDrawn(3), 3);
}

void TestEventJournal::changedPoolIsRefused()
{
    {
        Record::EventRecord record;
        QVERIFY(record.start(resultsPath(), eventStart()));
        drawThirdPrize(record, 1);
    }
    const auto event = Record::findUnfinished(m_dir->path());
    QVERIFY(event);
    const QByteArray before = journalBytes();
    QStringList shorter = pool();
    shorter.removeLast();
    QStringList renamed = pool();
    // Same length but different text at index 1; both changes must be refused before anything is
    // written.
    renamed[1] = QStringLiteral("someone else");
    Record::EventRecord record;
    QVERIFY(!record.continueEvent(*event, shorter));
    QVERIFY(!record.continueEvent(*event, renamed));
    QCOMPARE(journalBytes(), before); // nothing written
}

void TestEventJournal::finishedOrSetAsideIsNotOffered()
{
    {
        Record::EventRecord record;
        QVERIFY(record.start(resultsPath(), eventStart()));
        drawThirdPrize(record, 1);
    }
    auto event = Record::findUnfinished(m_dir->path());
    QVERIFY(event);
    // An event set aside is no longer offered, though its files stay in the folder.
    QVERIFY(Record::setAside(*event));
    QVERIFY(!Record::findUnfinished(m_dir->path()));

    Journal::EventStart all = eventStart("2026-12-10T11:00:00");
    // Settings with a single third-prize round of 2 and a single first-prize round, so two rounds
    // finish event b.
    all.counters = {1, 0, 1, 1, 0, 1, 1, 0, 2};
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(QStringLiteral("中奖名单 ― b.txt")), all));
    QVERIFY(record.recordRound(3, 1, {Winner{"P0", 0}, Winner{"P1", 1}}));
    // Event b is offered while still open, because every round is synced to disk as it is
    // recorded.
    QVERIFY(Record::findUnfinished(m_dir->path()));
    QVERIFY(record.recordRound(1, 1, {Winner{"P2", 2}}));
    record.close();
    // Every configured round is drawn, so nothing is offered.
    QVERIFY(!Record::findUnfinished(m_dir->path()));
}

void TestEventJournal::newestUnfinishedIsOffered()
{
    const QString names[] = {QStringLiteral("中奖名单 ― b.txt"), QStringLiteral("中奖名单 ― a.txt"),
                             QStringLiteral("中奖名单 ― c.txt")};
    const QString times[] = {QStringLiteral("2026-12-10T09:00:00"),
                             QStringLiteral("2026-12-10T12:00:00"),
                             QStringLiteral("2026-12-10T10:00:00")};
    // Each record is destroyed unfinished at the end of its loop pass, leaving three events with
    // no rounds drawn.
    for (int k = 0; k < 3; ++k) {
        Record::EventRecord record;
        QVERIFY(record.start(resultsPath(names[k]), eventStart(times[k])));
    }
    const auto event = Record::findUnfinished(m_dir->path());
    QVERIFY(event);
    // "a" has the latest load time (12:00), so the newest is chosen by load time, not by name or
    // by the order of creation.
    QCOMPARE(event->resultsName(), names[1]);
}

void TestEventJournal::powerCutTails_data()
{
    // What stands where the last round's block should be, after a kill before it was whole.
    // Its length in bytes; negative: as long as the block.
    QTest::addColumn<int>("length");
    QTest::addColumn<char>("fill");
    QTest::addColumn<bool>("offered");
    // Twenty zero bytes after round 1's block: the event is still offered, cut back, and its
    // round-2 record voided.
    QTest::newRow("zeros, as NTFS and FAT leave them") << 20 << '\0' << true;
    QTest::newRow("garbage as long as the block") << -1 << 'x' << true;
    // 4000 bytes are longer than any block, so the tail cannot be the last round's torn block and
    // the event is refused.
    QTest::newRow("more than a block could be") << 4000 << '\0' << false;
}

void TestEventJournal::powerCutTails()
{
    QFETCH(int, length);
    QFETCH(char, fill);
    QFETCH(bool, offered);
    {
        Record::EventRecord record;
        QVERIFY(record.start(resultsPath(), eventStart()));
        drawThirdPrize(record, 2);
    }
    dropTrailingWorkbookRecord();
    const Journal::History h = Journal::read(journalBytes());
    const QByteArray lastBlock = Record::blockBytes(h.entries.last());
    QByteArray results = *TextCodec::readFile(resultsPath());
    // With its workbook record dropped, round 2's block is the last one, and removing it leaves
    // the file ending after round 1.
    results.chop(lastBlock.size());
    const qsizetype whole = results.size();
    // Where round 2's block stood, the chosen fill now stands, the block's own length or a fixed
    // one.
    results += QByteArray(length < 0 ? lastBlock.size() : length, fill);
    QFile file(resultsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(results);
    file.close();

    // The survey may write: when it offers the event it cuts the results file back and syncs it.
    const Record::StartupSurvey survey = Record::surveyFolder(m_dir->path());
    QCOMPARE(bool(survey.offer), offered);
    if (offered) {
        QCOMPARE(survey.offer->history.roundsDrawn(3), 1);
        QCOMPARE(TextCodec::readFile(resultsPath())->size(), whole); // cut, and synced
        QVERIFY(survey.offer->history.voided);
    } else {
        // Never a silent fall back to an older event: the newest is named with its reason.
        QCOMPARE(survey.brokenName, QStringLiteral("中奖名单 ― a.txt"));
        QVERIFY(!survey.brokenReason.isEmpty());
        // A refused event's file is left as the survey found it, tail included.
        QCOMPARE(TextCodec::readFile(resultsPath())->size(), results.size()); // untouched
    }
}

void TestEventJournal::leftoverJournalTakesTheName()
{
    const QDateTime when(QDate(2026, 12, 10), QTime(10, 5));
    // The leftover name is built beside the results name that fileName gives for this time.
    const QString name = Results::fileName(when);
    for (const QString &leftover : {QStringLiteral(".jsonl"), QStringLiteral(".xlsx")}) {
        QTemporaryDir dir;
        QFile file(Results::besideResults(QDir(dir.path()).filePath(name), leftover));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Either leftover blocks the first name, so freePath takes the same base with " (2)".
        QCOMPARE(QFileInfo(Results::freePath(dir.path(), when)).fileName(),
                 QStringLiteral("中奖名单 ― 2026年12月10日10时 (2).txt"));
    }
}

namespace {
// The writes the disk refuses, in order: each is refused once, when it comes next.
QList<QByteArray> g_refusals;
bool refusePlanned(const char *point)
{
    // Points that are not at the head pass through, even if they appear later in the list.
    if (g_refusals.isEmpty() || g_refusals.first() != point)
        return false;
    g_refusals.removeFirst();
    return true;
}
} // namespace

void TestEventJournal::failedWriteIsNeverCounted_data()
{
    QTest::addColumn<QList<QByteArray>>("refused");
    QTest::addColumn<bool>("journalFailed");
    // Refusing the journal's record fails the stop before the block is written, so the journal is
    // named as the failed file.
    QTest::newRow("the journal's record") << QList<QByteArray>{"journal-write"} << true;
    // The record is written, its block is refused, and the record is voided in the journal.
    QTest::newRow("the block; its record voided") << QList<QByteArray>{"results-write"} << false;
    // The void is refused too: it is written before the next record.
    QTest::newRow("the block and the void")
        << QList<QByteArray>{"results-write", "journal-write"} << false;
}

void TestEventJournal::failedWriteIsNeverCounted()
{
    QFETCH(QList<QByteArray>, refused);
    QFETCH(bool, journalFailed);
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    // One round drawn first, so the refused stop is round 2 and must not be counted as drawn.
    drawThirdPrize(record, 1);
    const QByteArray resultsBefore = *TextCodec::readFile(resultsPath());

    g_refusals = refused;
    FaultPoints::setHandler(refusePlanned);
    const bool recorded = record.recordRound(3, 2, {Winner{"P2", 2}, Winner{"P3", 3}});
    // Cleared at once: the handler is global, and the asserts below must run with normal writes.
    FaultPoints::setHandler(nullptr);
    QVERIFY(!recorded);
    // Every planned refusal was consumed, so each named point was reached in the listed order.
    QVERIFY(g_refusals.isEmpty());
    // failedPath tells the operator which of the two files the disk refused.
    QCOMPARE(record.failedPath(),
             journalFailed ? Journal::journalPathFor(resultsPath()) : resultsPath());
    // Whatever part of the refused block reached the file has been cut away again.
    QCOMPARE(*TextCodec::readFile(resultsPath()), resultsBefore);
    QVERIFY(Journal::read(journalBytes()).isSound());

    // The disk is freed: the same round is drawn again, with other winners, and counts.
    QVERIFY(record.recordRound(3, 2, {Winner{"P4", 4}, Winner{"P5", 5}}));
    record.close();
    const Journal::History h = Journal::read(journalBytes());
    QVERIFY2(h.isSound(), qPrintable(h.error));
    QCOMPARE(h.roundsDrawn(3), 2);
    QCOMPARE(h.entries.last().winners.first().text, QStringLiteral("P4"));
    // P2 won nothing: the refused winners leave no trace in the history.
    QVERIFY(!h.wonIndices().contains(2));
    const Record::Reconciled r = Record::reconcile(h, *TextCodec::readFile(resultsPath()));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.countedEntries, 2);
}

void TestEventJournal::historyRewritesAreRefused_data()
{
    QTest::addColumn<int>("rewrite");
    QTest::addColumn<QString>("says");
    QTest::newRow("a continued record voiding two rounds") << 0 << "作废的不只是最后一轮";
    QTest::newRow("a redraw of an earlier round") << 1 << "补抽的不是最后一次停止的轮次";
}

void TestEventJournal::historyRewritesAreRefused()
{
    QFETCH(int, rewrite);
    QFETCH(QString, says);
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    drawThirdPrize(record, 2);
    record.close();
    // A forger with the program's own encoder: every hash is right, the story is not.
    const Journal::History h = Journal::read(journalBytes());
    Journal::Entry redraw;
    redraw.kind = Journal::Entry::Kind::Redraw;
    redraw.level = 3;
    // Round 1, while round 2 is the last round drawn.
    redraw.round = 1;
    redraw.absent = {Winner{"P0", 0}};
    redraw.winners = {Winner{"P9", 9}};
    redraw.blockSha256 = QString(64, u'b');
    // After two rounds, continuedRecord with 2 keeps both, as manyContinuedRecordsReadInOnePass
    // shows; with 0 it would void both rounds.
    const QJsonObject body = rewrite == 0 ? Journal::continuedRecord("2026-12-10T11:00:00", 0)
                                          : Journal::entryRecord(redraw);
    // Chained with the right sequence number and hash, so only the check of what the record means
    // can refuse it.
    const QByteArray forged = journalBytes() + Journal::encode(body, h.lastSeq + 1, h.lastHash);
    const Journal::History read = Journal::read(forged);
    QVERIFY(!read.isSound());
    QVERIFY2(read.error.contains(says), qPrintable(read.error));
}

void TestEventJournal::seedRecordsOutOfOrderAreRefused_data()
{
    // Records after an event with a secret: 0 public numbers, r a roll numbered r, s a stop of
    // the last roll at tick 3; "" when they are sound.
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("says");
    QTest::newRow("numbers changed before the first roll") << "0 0 r1 s r2 s"
                                                           << "";
    QTest::newRow("a killed roll's number skipped after it") << "r1 s r2 r3 s"
                                                             << "";
    QTest::newRow("numbers after a roll") << "0 r1 s 0"
                                          << "现场公证数字记录在抽奖开始之后";
    QTest::newRow("a roll number used twice") << "r1 s r1 s"
                                              << "滚动编号不对";
    QTest::newRow("two stops of one roll") << "r1 s s"
                                           << "滚动编号不对";
}

void TestEventJournal::seedRecordsOutOfOrderAreRefused()
{
    QFETCH(QString, records);
    QFETCH(QString, says);
    Journal::EventStart start = eventStart();
    // 32 bytes of secret; the journal keeps only its SHA-256 commitment, and the secret goes to
    // its own file beside the results.
    const QByteArray secret(32, 'x');
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), start, secret));
    int round = 0;
    qint64 roll = 0;
    for (const QString &r : records.split(u' ')) {
        if (r == "0")
            QVERIFY(record.recordPublicNumbers(QStringLiteral("3 5 1")));
        else if (r.startsWith(u'r'))
            record.recordRoll(3, roll = r.mid(1).toInt());
        else if (r == "s")
            QVERIFY(record.recordRound(
                3, ++round,
                {Winner{QStringLiteral("P%1").arg(2 * round), 2 * round},
                 Winner{QStringLiteral("P%1").arg(2 * round + 1), 2 * round + 1}},
                roll, 3));
    }
    record.close();
    const Journal::History h = Journal::read(journalBytes());
    QCOMPARE(h.start->commitment, Journal::sha256Hex(secret));
    // The secret file holds exactly the 32 secret bytes.
    QCOMPARE(QFile(Record::secretPathFor(resultsPath())).size(), 32);
    if (says.isEmpty()) {
        QVERIFY2(h.isSound(), qPrintable(h.error));
        if (records.contains(u'0'))
            QCOMPARE(h.publicNumbers, QStringLiteral("3 5 1"));
        // The last round records the last roll started, so in "r1 s r2 r3 s" it is 3, not 2.
        QCOMPARE(h.entries.last().roll, roll);
        QCOMPARE(h.entries.last().tick, 3);
    } else {
        QVERIFY2(h.error.contains(says), qPrintable(h.error));
    }
}

void TestEventJournal::checkInsBoundTheirRolls_data()
{
    // cN: position N checks in; sP: a third-prize round of the next two positions (P2 P3, then
    // P4 P5 …) whose roll drew among the first P check-ins. "" when the journal is sound.
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("says");
    QTest::newRow("winners checked in before their roll") << "c3 c9 c2 s3"
                                                          << "";
    QTest::newRow("a late arrival counts for a later roll") << "c2 c3 s2 c4 c5 s4"
                                                            << "";
    QTest::newRow("a winner who checked in after the roll") << "c2 s1 c3"
                                                            << "在滚动开始时没有签到";
    QTest::newRow("more counted than had come") << "c2 c3 s3"
                                                << "多于已签到的人数";
    QTest::newRow("the same person twice") << "c2 c2"
                                           << "同一人签到了两次";
    QTest::newRow("someone outside the pool") << "c20"
                                              << "签到记录无法读取";
}

void TestEventJournal::checkInsBoundTheirRolls()
{
    QFETCH(QString, records);
    QFETCH(QString, says);
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    int round = 0;
    int checkIns = 0;
    for (const QString &r : records.split(u' ')) {
        QString time;
        if (r.startsWith(u'c')) {
            QVERIFY(
                record.recordCheckIn(r.mid(1).toInt(), Journal::sha256Hex(r.toLatin1()), &time));
            ++checkIns;
        } else {
            ++round;
            QVERIFY(record.recordRound(
                3, round,
                {Winner{QStringLiteral("P%1").arg(2 * round), 2 * round},
                 Winner{QStringLiteral("P%1").arg(2 * round + 1), 2 * round + 1}},
                0, 0, r.mid(1).toInt()));
        }
    }
    record.close();
    const Journal::History h = Journal::read(journalBytes());
    if (says.isEmpty()) {
        QVERIFY2(h.isSound(), qPrintable(h.error));
        QCOMPARE(h.checkIns.size(), checkIns);
        // Rebuilds the first check-in's hash from the token's first two characters, which is right
        // only while the first position has one digit.
        QCOMPARE(h.checkIns.first().phone, Journal::sha256Hex(records.left(2).toLatin1()));
        // The text after the last 's' is the count the last roll drew among: "c3 c9 c2 s3" gives
        // 3.
        QCOMPARE(h.entries.last().present, records.section(u's', -1).toInt());
    } else {
        QVERIFY2(h.error.contains(says), qPrintable(h.error));
    }
}

void TestEventJournal::manyContinuedRecordsReadInOnePass()
{
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    drawThirdPrize(record, 2);
    record.close();
    Journal::History h = Journal::read(journalBytes());
    QByteArray bytes = journalBytes();
    QByteArray hash = h.lastHash;
    qint64 seq = h.lastSeq;
    for (int k = 0; k < 8000; ++k)
        bytes +=
            Journal::encode(Journal::continuedRecord("2026-12-10T11:00:00", 2), ++seq, hash, &hash);
    h = Journal::read(bytes);
    QVERIFY2(h.isSound(), qPrintable(h.error));
    // Each continued record keeps 2 entries, so after all 8000 the two rounds still stand and
    // lastSeq is the last number encoded.
    QCOMPARE(h.entries.size(), 2);
    QCOMPARE(h.lastSeq, seq);
}

void TestEventJournal::refusedWriteLeavesNothingThenOrLater_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<QByteArray>>("refused");
    // How a disk refuses an append: at the write, half way, at the flush, at the sync.
    const QList<QByteArray> ways{"write", "short-write", "flush", "sync"};
    for (const QString &action : {QStringLiteral("stop"), QStringLiteral("补抽")}) {
        for (const QByteArray &way : ways) {
            QTest::addRow("%s, journal %s", qPrintable(action), way.constData())
                << action << QList<QByteArray>{"journal-" + way};
            QTest::addRow("%s, results %s", qPrintable(action), way.constData())
                << action << QList<QByteArray>{"results-" + way};
            // The block, then the record voiding it: the void waits for the next record.
            QTest::addRow("%s, results and journal %s", qPrintable(action), way.constData())
                << action << QList<QByteArray>{"results-" + way, "journal-" + way};
        }
    }
    for (const QString &action : {QStringLiteral("现场公证数字"), QStringLiteral("check-in")}) {
        for (const QByteArray &way : ways)
            QTest::addRow("%s, journal %s", qPrintable(action), way.constData())
                << action << QList<QByteArray>{"journal-" + way};
    }
}

void TestEventJournal::refusedWriteLeavesNothingThenOrLater()
{
    QFETCH(QString, action);
    QFETCH(QList<QByteArray>, refused);
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    // The numbers come before any roll; a redraw needs a round to redraw.
    if (action != QStringLiteral("现场公证数字"))
        drawThirdPrize(record, 1);
    const QByteArray resultsBefore = *TextCodec::readFile(resultsPath());
    const Journal::History before = Journal::read(journalBytes());

    // What the operator does twice: refused first, then written.
    auto act = [&](bool refusedOne) {
        QString time;
        if (action == QStringLiteral("stop"))
            return refusedOne ? record.recordRound(3, 2, {Winner{"P2", 2}, Winner{"P3", 3}})
                              : record.recordRound(3, 2, {Winner{"P4", 4}, Winner{"P5", 5}});
        if (action == QStringLiteral("补抽"))
            return record.recordRedraw(3, 1, {Winner{"P0", 0}},
                                       {refusedOne ? Winner{"P2", 2} : Winner{"P4", 4}});
        if (action == QStringLiteral("check-in"))
            return record.recordCheckIn(refusedOne ? 7 : 8, QString(), &time);
        return record.recordPublicNumbers(refusedOne ? QStringLiteral("111")
                                                     : QStringLiteral("222"));
    };
    g_refusals = refused;
    FaultPoints::setHandler(refusePlanned);
    const bool written = act(true);
    FaultPoints::setHandler(nullptr);
    QVERIFY(!written);
    QVERIFY(g_refusals.isEmpty());

    // Nothing of it in either file: the journal at most voids a record whose block failed.
    auto checkNothingRefused = [&](const Journal::History &h) {
        QVERIFY2(h.isSound(), qPrintable(h.error));
        QVERIFY(!h.wonIndices().contains(2));
        QVERIFY(h.publicNumbers != QStringLiteral("111"));
        for (const Journal::CheckIn &c : h.checkIns)
            QCOMPARE(c.position, qint64(8));
    };
    // A void the disk refused too waits for the next record; the stop's block is not there.
    QCOMPARE(*TextCodec::readFile(resultsPath()), resultsBefore);
    const Journal::History refusedNow = Journal::read(journalBytes());
    QVERIFY2(refusedNow.isSound(), qPrintable(refusedNow.error));
    // Reconciled against the old results bytes, the journal counts exactly the entries it had
    // before the refused action.
    QCOMPARE(Record::reconcile(refusedNow, resultsBefore).countedEntries, before.entries.size());
    // When the void was refused too, the journal may still hold the refused record, so only the
    // survey of a copy below is checked for it.
    if (refused.size() == 1)
        checkNothingRefused(refusedNow);

    // A kill right now: the next start offers the event as it was.
    {
        QTemporaryDir killed;
        // A copy taken now is what a kill at this moment leaves; surveying it must offer the event
        // with only its earlier entries.
        copyFolder(killed.path());
        const Record::StartupSurvey survey = Record::surveyFolder(killed.path());
        QVERIFY2(survey.brokenReason.isEmpty(), qPrintable(survey.brokenReason));
        QVERIFY(survey.offer);
        QCOMPARE(survey.offer->history.entries.size(), before.entries.size());
        QCOMPARE(survey.offer->history.wonIndices(), before.wonIndices());
        checkNothingRefused(survey.offer->history);
    }

    // The disk lets it through again: the same action, then a round after it.
    QVERIFY(act(false));
    // A refused then written stop takes round 2, so the next round is 3; for the other actions it
    // is 2.
    const int nextRound = before.roundsDrawn(3) + (action == QStringLiteral("stop") ? 2 : 1);
    QVERIFY(record.recordRound(3, nextRound, {Winner{"P10", 10}, Winner{"P11", 11}}));
    const QByteArray resultsWritten = *TextCodec::readFile(resultsPath());
    const QByteArray journalWritten = journalBytes();
    {
        QTemporaryDir killed;
        copyFolder(killed.path());
        const Record::StartupSurvey survey = Record::surveyFolder(killed.path());
        QVERIFY2(survey.brokenReason.isEmpty(), qPrintable(survey.brokenReason));
        QVERIFY(survey.offer);
        checkNothingRefused(survey.offer->history);
    }

    // A normal close writes nothing more.
    record.close();
    QCOMPARE(*TextCodec::readFile(resultsPath()), resultsWritten);
    QCOMPARE(journalBytes(), journalWritten);
    const Journal::History h = Journal::read(journalBytes());
    checkNothingRefused(h);
    QCOMPARE(h.roundsDrawn(3), nextRound);
    if (action == QStringLiteral("现场公证数字"))
        QCOMPARE(h.publicNumbers, QStringLiteral("222"));
    if (action == QStringLiteral("check-in"))
        QCOMPARE(h.checkIns.size(), 1);
    const Record::Reconciled r = Record::reconcile(h, resultsWritten);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.countedEntries, h.entries.size());
    QCOMPARE(r.wholeBytes, resultsWritten.size());
    // Both files agree to the last byte, so a start would have nothing to repair.
    QVERIFY(!r.needsRepair());
}

#ifdef Q_OS_UNIX
namespace {
// A real disk that fills up: the system refuses a write half way (a file-size limit stands for
// the full disk). `g_room` bytes more fit into the file the limit is set for.
qint64 g_room = 0;
QString g_limitedPath;
const char *g_limitAt = nullptr;
const char *g_liftAt = nullptr;

// RLIMIT_FSIZE applies to every file the process writes. The soft limit is clamped to the hard
// one, since setrlimit cannot raise it beyond that.
void setFileSizeLimit(rlim_t limit)
{
    rlimit l{};
    getrlimit(RLIMIT_FSIZE, &l);
    l.rlim_cur = std::min(limit, l.rlim_max);
    setrlimit(RLIMIT_FSIZE, &l);
}

bool fillTheDisk(const char *point)
{
    // At the first point, the limit becomes the limited file's current size plus g_room, so
    // exactly g_room more bytes fit before a write fails part way.
    if (g_limitAt && QByteArray(point) == g_limitAt) {
        g_limitAt = nullptr;
        setFileSizeLimit(rlim_t(QFileInfo(g_limitedPath).size() + g_room));
    } else if (!g_limitAt && g_liftAt && QByteArray(point) == g_liftAt) {
        g_liftAt = nullptr;
        setFileSizeLimit(RLIM_INFINITY);
    }
    // Never refuses a write itself: the system's size limit does the refusing.
    return false;
}

struct FullDisk
{
    FullDisk(const QString &path, qint64 room, const char *limitAt, const char *liftAt)
    {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        g_limitedPath = path;
        g_room = room;
        g_limitAt = limitAt;
        g_liftAt = liftAt;
        FaultPoints::setHandler(fillTheDisk);
    }
    // Undoes the constructor in reverse: handler, then limit, then the signal's default action.
    ~FullDisk()
    {
        FaultPoints::setHandler(nullptr);
        setFileSizeLimit(RLIM_INFINITY);
        std::signal(SIGXFSZ, SIG_DFL);
    }
};
} // namespace
#endif

void TestEventJournal::fullDiskAtTheBlockLeavesNoStrayBytes()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file-size limit");
#else
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    drawThirdPrize(record, 1);
    const QByteArray resultsBefore = *TextCodec::readFile(resultsPath());
    bool written = true;
    {
        // Room for the stop's record, 16 bytes of its block, then room again for the void.
        const FullDisk disk(resultsPath(), 16, "results-write", "journal-write");
        written = record.recordRound(3, 2, {Winner{"P2", 2}, Winner{"P3", 3}});
    }
    QVERIFY(!written);
    QCOMPARE(record.failedPath(), resultsPath());
    // The 16 bytes that did reach the file were cut again, so no part of the refused block
    // remains.
    QCOMPARE(*TextCodec::readFile(resultsPath()), resultsBefore);
    {
        QTemporaryDir killed;
        copyFolder(killed.path());
        const Record::StartupSurvey survey = Record::surveyFolder(killed.path());
        QVERIFY2(survey.brokenReason.isEmpty(), qPrintable(survey.brokenReason));
        QVERIFY(survey.offer);
        QCOMPARE(survey.offer->history.roundsDrawn(3), 1);
    }
    // Closed with room again: nothing of the refused block reaches the file.
    record.close();
    QCOMPARE(*TextCodec::readFile(resultsPath()), resultsBefore);
    const Journal::History h = Journal::read(journalBytes());
    QVERIFY2(h.isSound(), qPrintable(h.error));
    QCOMPARE(h.roundsDrawn(3), 1);
    // The journal records the stop's record as voided rather than deleting it.
    QVERIFY(h.voided);
    const Record::StartupSurvey survey = Record::surveyFolder(m_dir->path());
    QVERIFY2(survey.brokenReason.isEmpty(), qPrintable(survey.brokenReason));
    QVERIFY(survey.offer);
#endif
}

void TestEventJournal::fullDiskAtTheJournalKeepsNoRefusedRecord()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file-size limit");
#else
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    const QByteArray journalBefore = journalBytes();
    bool written = true;
    {
        // The write stops part way: 40 bytes are less than the numbers' record needs, which the
        // refused call confirms.
        const FullDisk disk(Journal::journalPathFor(resultsPath()), 40, "journal-write", nullptr);
        written = record.recordPublicNumbers(QStringLiteral("111"));
    }
    QVERIFY(!written);
    // The bytes that did reach the journal were cut again, so only whole records remain.
    QCOMPARE(journalBytes(), journalBefore);
    record.close();
    QCOMPARE(journalBytes(), journalBefore);
    // No public numbers count, even after close.
    QCOMPARE(Journal::read(journalBytes()).publicCount, 0);
#endif
}

void TestEventJournal::leftoverOfAVoidedBlockIsCut()
{
    // A block the disk refused, whose cut the disk refused too, and the record voiding it: what
    // stands after the last whole block is a part of a block that never counted.
    Record::EventRecord record;
    QVERIFY(record.start(resultsPath(), eventStart()));
    drawThirdPrize(record, 1);
    const QByteArray resultsBefore = *TextCodec::readFile(resultsPath());
    g_refusals = {"results-write"};
    FaultPoints::setHandler(refusePlanned);
    QVERIFY(!record.recordRound(3, 2, {Winner{"P2", 2}, Winner{"P3", 3}}));
    FaultPoints::setHandler(nullptr);
    record.close();
    Journal::History h = Journal::read(journalBytes());
    QVERIFY(h.voided);
    const QByteArray refusedBlock = Record::blockBytes(*h.voided);
    // Two leftovers after the last whole block: the first 64 bytes of the refused block, then all
    // of it.
    for (const qsizetype left : {qsizetype(64), refusedBlock.size()}) {
        QFile file(resultsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(resultsBefore + refusedBlock.left(left));
        file.close();
        // In memory, reconcile takes the voided block's bytes, whole or partial, as a tail to cut,
        // not as an error.
        const Record::Reconciled r = Record::reconcile(h, resultsBefore + refusedBlock.left(left));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.wholeBytes, resultsBefore.size());
        const Record::StartupSurvey survey = Record::surveyFolder(m_dir->path());
        QVERIFY2(survey.brokenReason.isEmpty(), qPrintable(survey.brokenReason));
        QVERIFY(survey.offer);
        // The survey has cut the file on disk back to where it stood before the refused stop.
        QCOMPARE(*TextCodec::readFile(resultsPath()), resultsBefore);
    }
    // Anything else after the last block is still refused.
    const QByteArray other = resultsBefore + "P99\r\n";
    // Only bytes matching the voided block may stand after the last block; any other tail is an
    // error.
    QVERIFY(!Record::reconcile(h, other).error.isEmpty());
}

// Runs the tests under a QCoreApplication without a GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestEventJournal)
#include "tst_event_journal.moc"
