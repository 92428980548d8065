/*
 * Tests the event verifier, both in process through Verify::verifyEvent and Verify::fingerprint
 * and as the LUMORA_VERIFY executable. Before each test function, init plays a real event through
 * the Stage with a fixed random seed into a fresh ProgramDir and keeps the roster and results
 * paths; cleanup releases both. The tests then damage the results file, workbook, roster or
 * journal on disk and check the exit code and report lines. The exit codes checked here are 0 for
 * a pass, 1 for a failure, 2 for unreadable input, 3 for an unfinished or interrupted event or a
 * pending rewrite, and Verify::kExitUnconfirmed for records after a noted code. The snapshot
 * hook's globals are set and cleared inside interruptionIsNoTampering only.
 */
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "event/random_pick.h"
#include "platform/fault_points.h"
#include "platform/text_codec.h"
#include "record/event_record.h"
#include "record/startup_survey.h"
#include "record/verify.h"
#include "record/workbook.h"
#include "record/workbook_reader.h"
#include "roster/roster.h"
#include "roster/roster_choices.h"
#include "roster/roster_sheet.h"
#include "support/journal_forgery.h"
#include "support/stage.h"

// lumora-verify's checks on a real event's record, and after each kind of tampering.
class TestVerify : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void realEventPasses();
    void tamperingIsFoundAndPlaced_data();
    void tamperingIsFoundAndPlaced();
    void interruptionIsNoTampering();
    void notedCodeAndPublishedFingerprint_data();
    void notedCodeAndPublishedFingerprint();
    void lostBytesAreRebuiltFromTheJournal_data();
    void lostBytesAreRebuiltFromTheJournal();
    void workbookReplacedBeforeItsRecordIsAnInterruption();
    void workbookAStartRewritesIsNoFailure_data();
    void workbookAStartRewritesIsNoFailure();
    void recordsAfterTheNotedCodeAreNoPlainPass();
    void publishedRulesFingerprint();
    void missingFilesExitWithTwo_data();
    void missingFilesExitWithTwo();
    void theProgramPrintsAndExits();
    void fingerprintOfNobodyIsRefused_data();
    void fingerprintOfNobodyIsRefused();

private:
    // Verifies m_results with Roster::poolEntries; an empty roster path leaves the roster to the
    // verifier.
    Verify::Outcome verify(const QString &roster = QString()) const;

    // Recreated by init for each test and released by cleanup, so each test starts from an
    // untouched event.
    std::unique_ptr<ProgramDir> m_dir;
    // Roster of 20 people plus a second copy of the fourth, 21 entries in all.
    QString m_roster;
    // Results file of the event played in init; every other event file is found from it through
    // Workbook::pathFor and Journal::journalPathFor.
    QString m_results;
};

void TestVerify::init()
{
    // A whole event through the stage: rounds of every level, a redraw, a name that occurs twice.
    RandomSource::shared().setFixedSeed(5);
    m_dir = std::make_unique<ProgramDir>();
    m_dir->writeSettings(1, 1, 1, 2, 2, 3);
    QStringList people = ProgramDir::people(20);
    // A duplicate name, so the report must count 21 entries while people may repeat.
    people.append(people[3]);
    m_roster = m_dir->writeRoster(QStringLiteral("名单.vok"), people);
    Stage stage(*m_dir);
    stage.prepare(m_roster);
    stage.drawRound(3);
    stage.drawRound(3);
    stage.form().Command6_Click();
    // The redraw dialog is its own top-level window, so it is found by object name among the
    // visible top-level widgets, and Check2 is ticked before start is pressed.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("补抽") && w->isVisible()) {
            QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Check2")), Qt::LeftButton, {},
                              QPoint(5, 5));
            QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("start")), Qt::LeftButton);
        }
    }
    // The timer slot is called directly instead of waiting for the timer.
    stage.form().Timer1_Timer();
    stage.click(QStringLiteral("Command6"));
    stage.drawRound(2);
    stage.drawRound(1);
    m_results = stage.form().str2;
}

void TestVerify::cleanup()
{
    // The directory is released before the fixed seed is cleared, the reverse of init's order.
    m_dir.reset();
    RandomSource::shared().clearFixedSeed();
}

Verify::Outcome TestVerify::verify(const QString &roster) const
{
    return Verify::verifyEvent(m_results, roster, Roster::poolEntries);
}

void TestVerify::realEventPasses()
{
    const Verify::Outcome outcome = verify();
    QCOMPARE(outcome.report.last(), QStringLiteral("核验通过"));
    QCOMPARE(outcome.exitCode, 0);
    // 21 counts the duplicated name as its own entry.
    QVERIFY(outcome.report.contains(QStringLiteral("抽奖名单人数：21")));
    QVERIFY(outcome.report.contains(QStringLiteral("三等奖：已抽 2 / 2 轮，每轮 3 人")));
    QVERIFY(outcome.report.contains(QStringLiteral("补抽：1 次，未到场 1 人")));
    QVERIFY(
        outcome.report.contains(QStringLiteral("中奖者：10 人（都在抽奖名单中，无人重复中奖）")));
}

namespace {
// What a kill at the Nth journal record of a stop leaves on disk: the event's files as they
// stand at that instant, copied aside.
QString g_from, g_to;
// Counts down the "record-written" fault points; the files are copied when it reaches zero.
int g_stopsLeft = 0;
// Fault hook that copies the files matching 中奖名单* from g_from to g_to at the chosen record; it
// returns false in every case, so the run carries on.
bool snapshotAtRecord(const char *point)
{
    // The short-circuit means only "record-written" points decrement the counter.
    if (QByteArray(point) != "record-written" || --g_stopsLeft != 0)
        return false;
    const QDir from(g_from);
    for (const QString &name : from.entryList({QStringLiteral("中奖名单*")}, QDir::Files))
        QFile::copy(from.filePath(name), QDir(g_to).filePath(name));
    return false;
}
} // namespace

void TestVerify::interruptionIsNoTampering()
{
    ProgramDir dir;
    dir.writeSettings(1, 1, 1, 2, 2, 3);
    const QString roster = dir.writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(20));
    QTemporaryDir killed; // not a program directory of its own
    g_from = dir.path();
    g_to = killed.path();
    g_stopsLeft = 4; // the first prize's round, the event's last
    // The handler stays set until after the Stage's scope ends, and it is cleared before anything
    // else runs.
    FaultPoints::setHandler(snapshotAtRecord);
    {
        Stage stage(dir);
        stage.prepare(roster);
        for (int level : {3, 3, 2, 1})
            stage.drawRound(level);
    }
    FaultPoints::setHandler(nullptr);
    // The results file as copied at the snapshot, not the one the finished event left.
    const QString results = QDir(killed.path()).filePath(dir.resultsFiles().first());
    // The block's first bytes reached the disk before the kill.
    const Journal::History h =
        Journal::read(*TextCodec::readFile(Journal::journalPathFor(results)));
    QFile file(results);
    QVERIFY(file.open(QIODevice::Append));
    // Appending the first 9 bytes of the last block imitates a block that was only partly written
    // when the process was killed.
    file.write(Record::blockBytes(h.entries.last()).left(9));
    file.close();

    const Verify::Outcome outcome = Verify::verifyEvent(results, roster, Roster::poolEntries);
    QVERIFY2(outcome.report.contains(QStringLiteral("中断：一等奖第 1 次抽奖结果未完成，不算")),
             qPrintable(outcome.report.join(u'\n')));
    // The first prize is still to be drawn: the files agree, but it is no plain pass.
    QVERIFY2(outcome.exitCode == 3, qPrintable(outcome.report.join(u'\n')));
    QVERIFY(outcome.report.last().startsWith(QStringLiteral("这次抽奖尚未完成：")));
}

void TestVerify::notedCodeAndPublishedFingerprint_data()
{
    // forged rewrites the journal with recomputed hashes; option picks between checking the noted
    // code and the published roster fingerprint.
    QTest::addColumn<bool>("forged");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("noted"); // the value as noted; else one that differs
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the noted code") << false << "--code" << true << 0;
    QTest::newRow("another code") << false << "--code" << false << 1;
    QTest::newRow("a forgery with recomputed hashes") << true << "--code" << true << 1;
    QTest::newRow("the published fingerprint") << false << "--roster-sha256" << true << 0;
    QTest::newRow("another fingerprint") << false << "--roster-sha256" << false << 1;
}

void TestVerify::notedCodeAndPublishedFingerprint()
{
    QFETCH(bool, forged);
    QFETCH(QString, option);
    QFETCH(bool, noted);
    QFETCH(int, exitCode);
    const QString journal = QFileInfo(Journal::journalPathFor(m_results)).fileName();
    const Journal::History h = Journal::read(m_dir->read(journal));
    Verify::Options options;
    if (option == QStringLiteral("--code")) {
        // As photographed from the stage: groups of four.
        options.code = Record::codeOf(h.lastHash);
        if (!noted)
            options.code[0] = options.code[0] == u'0' ? u'1' : u'0';
    } else {
        // Passed in upper case, and the noted row still expects exit 0.
        options.rosterSha256 = h.start->rosterSha256.toUpper();
        if (!noted)
            options.rosterSha256[3] = options.rosterSha256[3] == u'A' ? u'B' : u'A';
    }
    if (forged) {
        // One winner's text changed in every file, every hash recomputed by the program's own
        // encoder: only the noted code can tell.
        QList<QByteArray> lines = m_dir->read(journal).split('\n');
        // The journal ends with a newline, so split leaves an empty last item to drop.
        lines.removeLast();
        QByteArray rebuilt, prev;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            QJsonObject o = QJsonDocument::fromJson(lines[k]).object();
            o.remove(QStringLiteral("hash"));
            o.remove(QStringLiteral("seq"));
            o.remove(QStringLiteral("prev"));
            if (k == 0)
                o.insert(QStringLiteral("load_time"), QStringLiteral("2026-12-10T08:00:00"));
            rebuilt += Journal::encode(o, k, prev, &prev);
        }
        m_dir->write(journal, rebuilt);
        QVERIFY(Journal::read(rebuilt).isSound());
        // Without options the forgery passes, which shows that only the noted code can reject it.
        QCOMPARE(Verify::verifyEvent(m_results, QString(), Roster::poolEntries).exitCode, 0);
    }
    const Verify::Outcome outcome = Verify::verifyEvent(m_results, options, Roster::poolEntries);
    QVERIFY2(outcome.exitCode == exitCode, qPrintable(outcome.report.join(u'\n')));
}

void TestVerify::tamperingIsFoundAndPlaced_data()
{
    // tamper selects the damage in the switch below; in says, %1, %2 and %3 stand for the results,
    // workbook and journal file names.
    QTest::addColumn<int>("tamper");
    QTest::addColumn<QString>("says");
    QTest::newRow("a winner line changed")
        << 0 << "中奖名单文件 %1 第 18 行与记录不符（三等奖第 1 次抽奖结果）";
    QTest::newRow("a block removed")
        << 1 << "中奖名单文件 %1 第 21 行与记录不符（三等奖第 2 次抽奖结果）";
    QTest::newRow("lines added at the end") << 2 << "中奖名单文件 %1 第 41 行起有记录之外的内容";
    QTest::newRow("the roster changed by one byte") << 4 << "名单文件与抽奖记录不符";
    QTest::newRow("a journal record removed") << 5 << "抽奖记录 %3 第 3 行：记录链断裂";
    QTest::newRow("two journal records swapped") << 6 << "抽奖记录 %3 第 3 行：记录链断裂";
    QTest::newRow("a journal record edited") << 7 << "抽奖记录 %3 第 4 行：记录内容与校验值不符";
    QTest::newRow("the journal garbage") << 8 << "抽奖记录 %3 第 1 行：不是抽奖记录";
}

void TestVerify::tamperingIsFoundAndPlaced()
{
    QFETCH(int, tamper);
    QFETCH(QString, says);
    const QString results = QFileInfo(m_results).fileName();
    const QString workbook = QFileInfo(Workbook::pathFor(m_results)).fileName();
    const QString journal = QFileInfo(Journal::journalPathFor(m_results)).fileName();
    QByteArray bytes;
    QString file;
    switch (tamper) {
    case 0:
    case 1:
    case 2: {
        file = results;
        QStringList lines = TextCodec::splitLines(TextCodec::decode(m_dir->read(file)));
        if (tamper == 0)
            lines[17] = QStringLiteral("P9999 冒名");
        if (tamper == 1)
            lines.erase(lines.begin() + 20, lines.begin() + 26); // round 2 of the third prize
        if (tamper == 2)
            lines.append(QStringLiteral("P9999 冒名"));
        // Written back in GB18030, the results file's encoding, so that only the changed line
        // differs.
        bytes = ProgramDir::gb18030Lines(lines);
        break;
    }
    case 3: {
        file = workbook;
        const Journal::History h = Journal::read(m_dir->read(journal));
        QList<Workbook::Row> rows = Workbook::rowsFor(h.entries);
        rows[1].winner = QStringLiteral("P9999 冒名");
        bytes = *Workbook::build(rows, m_dir->path());
        break;
    }
    case 4:
        file = QFileInfo(m_roster).fileName();
        bytes = m_dir->read(file);
        // Switching byte 5 between '1' and '2' always changes exactly one byte.
        bytes[5] = bytes[5] == '1' ? '2' : '1';
        break;
    default: {
        file = journal;
        // Splitting keeps the empty item after the last newline, so joining restores the file's
        // ending.
        QList<QByteArray> lines = m_dir->read(file).split('\n');
        if (tamper == 5)
            lines.removeAt(2);
        if (tamper == 6)
            std::swap(lines[2], lines[3]);
        if (tamper == 7) {
            for (QByteArray &line : lines) {
                if (line.contains("P00")) {
                    line.replace("P00", "P99");
                    break;
                }
            }
        }
        if (tamper == 8)
            lines = {"garbage", ""};
        bytes = lines.join('\n');
    }
    }
    m_dir->write(file, bytes);

    const Verify::Outcome outcome = verify();
    QCOMPARE(outcome.exitCode, 1);
    const QString expected =
        QStringLiteral("核验失败：") + QString(says)
                                           .replace(QStringLiteral("%1"), results)
                                           .replace(QStringLiteral("%2"), workbook)
                                           .replace(QStringLiteral("%3"), journal);
    // Only the start of the last report line is compared, so further detail after it does not
    // matter.
    QVERIFY2(outcome.report.last().startsWith(expected), qPrintable(outcome.report.last()));
}

void TestVerify::lostBytesAreRebuiltFromTheJournal_data()
{
    // What a disk that ignored a flush leaves of bytes it had reported written.
    QTest::addColumn<int>("damage");
    // repairable says whether the verifier and a start can restore the results file from the
    // journal.
    QTest::addColumn<bool>("repairable");
    QTest::newRow("a block in the middle zeroed") << 0 << true;
    QTest::newRow("the file cut in a block, later ones lost") << 1 << true;
    QTest::newRow("zeros from a block to beyond the end") << 2 << true;
    QTest::newRow("the header zeroed") << 3 << true;
    QTest::newRow("zeros and one byte changed") << 4 << false;
}

void TestVerify::lostBytesAreRebuiltFromTheJournal()
{
    QFETCH(int, damage);
    QFETCH(bool, repairable);
    const QString journal = QFileInfo(Journal::journalPathFor(m_results)).fileName();
    const QString results = QFileInfo(m_results).fileName();
    const Journal::History h = Journal::read(m_dir->read(journal));
    const QByteArray whole = m_dir->read(results);
    const qsizetype second =
        Record::headerBytes(*h.start).size() + Record::blockBytes(h.entries[0]).size();
    const qsizetype length = Record::blockBytes(h.entries[1]).size();
    QByteArray bytes = whole;
    if (damage == 0 || damage == 4)
        bytes.replace(second, length, QByteArray(length, '\0'));
    if (damage == 4)
        bytes[second + 3] = 'x';
    if (damage == 1)
        bytes.truncate(second + 5);
    if (damage == 2)
        bytes = bytes.left(second) + QByteArray(whole.size() - second + 100, '\0');
    if (damage == 3)
        bytes.replace(0, 20, QByteArray(20, '\0'));
    m_dir->write(results, bytes);

    // Before any start, as a notary would: the bytes that count are the journal's.
    Verify::Outcome outcome = verify();
    const QString report = outcome.report.join(u'\n');
    if (!repairable) {
        QVERIFY2(outcome.exitCode == 1, qPrintable(report));
        // For unrepairable damage a start refuses too: no repair, a reason naming the second
        // record, and the file bytes left exactly as damaged.
        const Record::StartupSurvey survey = Record::surveyFolder(m_dir->path());
        QVERIFY(survey.repairs.isEmpty());
        QVERIFY2(survey.brokenReason.startsWith(
                     QStringLiteral("第 2 条记录的结果段不在中奖名单文件中（文件第 ")),
                 qPrintable(survey.brokenReason));
        QCOMPARE(m_dir->read(results), bytes); // a change is never overwritten
        return;
    }
    QVERIFY2(outcome.exitCode == 0, qPrintable(report));
    QVERIFY2(!outcome.report.filter(QStringLiteral("修复：")).isEmpty(), qPrintable(report));

    // A start rebuilds the file and says so once.
    Record::StartupSurvey survey = Record::surveyFolder(m_dir->path());
    QCOMPARE(survey.repairs.size(), 1);
    QVERIFY2(survey.repairs[0].startsWith(QStringLiteral("中奖名单文件已按抽奖记录修复：")),
             qPrintable(survey.repairs[0]));
    QVERIFY(survey.brokenReason.isEmpty());
    QCOMPARE(m_dir->read(results), whole);
    QVERIFY(Record::surveyFolder(m_dir->path()).repairs.isEmpty());

    // After the repair, the verifier reports exactly one rebuild with the time it happened.
    outcome = verify();
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.report.join(u'\n')));
    QCOMPARE(outcome.report
                 .filter(QRegularExpression(QStringLiteral("^修复：中奖名单文件的.*在 "
                                                           "\\S+ 按抽奖记录重建")))
                 .size(),
             1);
}

void TestVerify::workbookReplacedBeforeItsRecordIsAnInterruption()
{
    // Killed after the workbook's replace and before its record: the journal ends with the
    // first prize's round, the workbook already holds it.
    const QString journal = QFileInfo(Journal::journalPathFor(m_results)).fileName();
    QByteArray bytes = m_dir->read(journal);
    // The search starts before the trailing newline, and adding 1 gives the start of the last
    // line.
    const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    QVERIFY(bytes.mid(lastLine).contains("\"kind\":\"workbook\""));
    // Cuts the journal so that it ends with the record before the workbook record, newline
    // included.
    bytes.truncate(lastLine);
    m_dir->write(journal, bytes);

    const Verify::Outcome outcome = verify();
    const QString report = outcome.report.join(u'\n');
    QVERIFY2(outcome.exitCode == 3, qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("中断：表格尚未记录")), qPrintable(report));

    // A workbook whose rows differ is rewritten by the next start as well: no failure by itself.
    const Journal::History h = Journal::read(bytes);
    // Rows are built from the cut journal and then changed, so the workbook no longer matches what
    // the journal records.
    QList<Workbook::Row> rows = Workbook::rowsFor(h.entries);
    rows[0].winner = QStringLiteral("P9999 冒名");
    m_dir->write(QFileInfo(Workbook::pathFor(m_results)).fileName(),
                 *Workbook::build(rows, m_dir->path()));
    const Verify::Outcome again = verify();
    QCOMPARE(again.exitCode, 3);
    QVERIFY(again.report.join(u'\n').contains(QStringLiteral("表格将在下次启动时重写：")));
}

void TestVerify::workbookAStartRewritesIsNoFailure_data()
{
    // damage picks what happens to the workbook; says is the detail expected after "表格将在下次启动时重写",
    // and it is empty when none is expected.
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("says");
    QTest::newRow("a row changed") << 0 << "中奖名单表格 %2 第 3 行与记录不符";
    QTest::newRow("cut in half") << 1 << "中奖名单表格 %2：";
    QTest::newRow("emptied") << 2 << "中奖名单表格 %2：";
    QTest::newRow("missing") << 3 << "中奖名单表格 %2 不存在或无法读取";
    QTest::newRow("the journal's last workbook record gone too") << 4 << "";
}

void TestVerify::workbookAStartRewritesIsNoFailure()
{
    QFETCH(int, damage);
    QFETCH(QString, says);
    const QString workbook = QFileInfo(Workbook::pathFor(m_results)).fileName();
    const QByteArray whole = m_dir->read(workbook);
    if (damage == 0) {
        const Journal::History h =
            Journal::read(*TextCodec::readFile(Journal::journalPathFor(m_results)));
        QList<Workbook::Row> rows = Workbook::rowsFor(h.entries);
        // rows[1] is reported as row 3 of the workbook.
        rows[1].winner = QStringLiteral("P9999 冒名");
        m_dir->write(workbook, *Workbook::build(rows, m_dir->path()));
    } else if (damage == 1 || damage == 2) {
        // damage 1 keeps half of the bytes; damage 2 empties the file.
        m_dir->write(workbook, whole.left(damage == 1 ? whole.size() / 2 : 0));
    } else {
        // damage 3 and 4 both remove the workbook.
        QVERIFY(QFile::remove(Workbook::pathFor(m_results)));
    }
    if (damage == 4) {
        // Killed at the roster load: no workbook and no record of one yet.
        const QString journal = Journal::journalPathFor(m_results);
        QByteArray bytes = *TextCodec::readFile(journal);
        QList<QByteArray> lines = bytes.split('\n');
        lines.erase(
            std::remove_if(lines.begin(), lines.end(),
                           [](const QByteArray &l) { return l.contains("\"kind\":\"workbook\""); }),
            lines.end());
        m_dir->write(QFileInfo(journal).fileName(), lines.join('\n'));
        // The remaining records are passed through rewriteJournal with a lambda that changes none
        // of them; the test requires the call to succeed.
        QVERIFY(rewriteJournal(m_results, [](QJsonObject &) {}));
    }

    const Verify::Outcome outcome = verify();
    const QString report = outcome.report.join(u'\n');
    QVERIFY2(outcome.exitCode == 3, qPrintable(report));
    QVERIFY2(!report.contains(QStringLiteral("核验失败")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("表格将在下次启动时重写") +
                             (says.isEmpty()
                                  ? QString()
                                  : QStringLiteral("：") +
                                        QString(says).replace(QStringLiteral("%2"), workbook))),
             qPrintable(report));

    // What the verifier said a start would do, a start does; then the event verifies.
    const Record::StartupSurvey survey = Record::surveyFolder(m_dir->path());
    QVERIFY2(survey.brokenReason.isEmpty(), qPrintable(survey.brokenReason));
    const Verify::Outcome after = verify();
    QVERIFY2(after.exitCode == 0, qPrintable(after.report.join(u'\n')));

    // The results file and the journal still decide: with them at odds, it fails.
    QStringList lines =
        TextCodec::splitLines(TextCodec::decode(m_dir->read(QFileInfo(m_results).fileName())));
    lines[17] = QStringLiteral("P9999 冒名");
    m_dir->write(QFileInfo(m_results).fileName(), ProgramDir::gb18030Lines(lines));
    QFile::remove(Workbook::pathFor(m_results));
    // With the results line changed and the workbook gone, the verifier fails with 1 rather than
    // reporting a pending rewrite.
    QCOMPARE(verify().exitCode, 1);
}

void TestVerify::recordsAfterTheNotedCodeAreNoPlainPass()
{
    const QString journal = Journal::journalPathFor(m_results);
    // The journal as it stood when the code was noted, before the forged record is added.
    const Journal::History noted = Journal::read(*TextCodec::readFile(journal));
    // Someone forges a redraw of the first prize after the end: a record chained onto the last,
    // its block appended, the workbook rebuilt, as the program itself would.
    Record::UnfinishedEvent event;
    event.journalPath = journal;
    event.resultsPath = m_results;
    event.history = noted;
    // Current size of the results file, used as the whole-bytes length of the event being
    // continued.
    event.resultsWholeBytes = QFileInfo(m_results).size();
    const QStringList pool = Roster::poolEntries(*TextCodec::readFile(m_roster));
    qint64 outsider = 0;
    // The first pool index no one has won yet, so the forged redraw names a fresh winner.
    while (noted.wonIndices().contains(outsider))
        ++outsider;
    Record::EventRecord record;
    QVERIFY(record.continueEvent(event, pool));
    const Journal::Winner firstPrize = noted.entries.last().winners.first();
    QVERIFY(record.recordRedraw(1, 1, {firstPrize}, {Journal::Winner{pool[outsider], outsider}}));
    record.close();
    QCOMPARE(verify().exitCode, 0); // without the code, the forgery reads as a redraw

    // Both the last noted hash and the one two records earlier must give an unconfirmed result,
    // listing what the later records change.
    for (const QByteArray &hash : {noted.lastHash, noted.hashes[noted.hashes.size() - 3]}) {
        Verify::Options options;
        options.code = Record::codeOf(hash);
        const Verify::Outcome outcome =
            Verify::verifyEvent(m_results, options, Roster::poolEntries);
        const QString report = outcome.report.join(u'\n');
        QVERIFY2(outcome.exitCode == Verify::kExitUnconfirmed, qPrintable(report));
        QVERIFY2(outcome.report.last().startsWith(QStringLiteral("核验通过至校验码；其后 ")),
                 qPrintable(report));
        QVERIFY2(outcome.report.last().endsWith(QStringLiteral(" 条记录没有校验码确认")),
                 qPrintable(report));
        // The unconfirmed records are listed with what they change.
        QVERIFY2(
            report.contains(QStringLiteral("一等奖第 1 次补抽结果：未到场 ") + firstPrize.text),
            qPrintable(report));
    }
}

void TestVerify::publishedRulesFingerprint()
{
    // A sheet with a rule: 外包 may not win the first prize.
    ProgramDir dir;
    QByteArray csv = "工号,姓名,类别\r\n";
    // Rows with k % 3 == 0 (0, 3, 6 and 9) are 外包, so four of the twelve people fall under the
    // rule.
    for (int k = 0; k < 12; ++k)
        csv += QStringLiteral("%1,名字%2,%3\r\n")
                   .arg(1000 + k)
                   .arg(k)
                   .arg(k % 3 == 0 ? QStringLiteral("外包") : QStringLiteral("正式"))
                   .toUtf8();
    dir.write(QStringLiteral("名单.csv"), csv);
    Roster::Source source;
    source.kind = Roster::Source::Kind::Csv;
    source.textColumns = {0, 1};
    source.idColumn = 0;
    source.groupColumn = 2;
    Roster::PrizeRules rules;
    rules.excluded[0] = {QStringLiteral("外包")};
    // What the program keeps and --fingerprint publishes before the event.
    QVERIFY(RosterChoices::rememberColumns(
        dir.path() + QStringLiteral("/"),
        {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("类别")}, source));
    QVERIFY(RosterChoices::saveRules(dir.path() + QStringLiteral("/"),
                                     {{QStringLiteral("外包"), QStringLiteral("正式")}, rules}));
    const Verify::Outcome print =
        Verify::fingerprint(dir.file(QStringLiteral("名单.csv")), Roster::poolEntries,
                            dir.path() + QStringLiteral("/"));
    const QStringList published = print.report.filter(QStringLiteral("规则指纹："));
    QCOMPARE(published.size(), 1);
    // "规则指纹：" is 5 characters, so mid(5) leaves only the hex.
    const QString hex = published[0].mid(5);
    QCOMPARE(hex, Journal::rulesFingerprint(source, rules));
    {
        // Saved choices that are pipes are never read (they would never end).
        ProgramDir piped;
        for (const QString &name :
             {QStringLiteral("名单列设置.json"), QStringLiteral("中奖类别设置.json")})
            QVERIFY(::mkfifo(QFile::encodeName(piped.file(name)).constData(), 0600) == 0);
        const Verify::Outcome outcome = Verify::fingerprint(
            dir.file(QStringLiteral("名单.csv")), Roster::poolEntries, piped.path() + u'/');
        QCOMPARE(outcome.exitCode, 2);
    }

    const RosterSheet::Pool pool = RosterSheet::poolOf(csv, source);
    QVERIFY(pool.error.isEmpty());
    Journal::EventStart start;
    start.company = QStringLiteral("公司");
    start.activity = QStringLiteral("年会");
    start.loadTime = QStringLiteral("2026-12-10T10:00:00");
    start.headerTime = QStringLiteral("2026/12/10 10:00:00");
    // A start record filled in by hand, sized and hashed from the CSV, so the recorded event can
    // be checked against the published fingerprint.
    for (int k = 1; k <= 11; ++k)
        start.fields[size_t(k)] = QStringLiteral("1");
    start.counters = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    start.rosterPath = dir.file(QStringLiteral("名单.csv"));
    start.rosterSize = csv.size();
    start.rosterSha256 = Journal::sha256Hex(csv);
    start.poolSize = pool.entries.size();
    start.source = source;
    start.rules = rules;
    const QString results = dir.file(QStringLiteral("中奖名单 ― r.txt"));
    Record::EventRecord record;
    QVERIFY(record.start(results, start));
    // One round of level 3 leaves the event unfinished, hence exit 3 below.
    QVERIFY(record.recordRound(3, 1, {Journal::Winner{pool.entries[0], 0}}));
    record.close();

    Verify::Options options;
    options.rulesSha256 = hex.toUpper();
    Verify::Outcome outcome = Verify::verifyEvent(results, options, Roster::poolEntries);
    QVERIFY2(outcome.exitCode == 3, qPrintable(outcome.report.join(u'\n'))); // unfinished
    QVERIFY(outcome.report.contains(QStringLiteral("名单列和中奖规则与公布的规则指纹一致")));

    // The rule dropped from the journal's first record, every hash after it recomputed.
    const QString journal = Journal::journalPathFor(results);
    QList<QByteArray> lines = TextCodec::readFile(journal)->split('\n');
    lines.removeLast();
    QByteArray rebuilt, prev;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        QJsonObject o = QJsonDocument::fromJson(lines[k]).object();
        // The chain fields are removed so that Journal::encode can recompute them after the first
        // record's rules are emptied.
        for (const char *member : {"hash", "seq", "prev"})
            o.remove(QLatin1String(member));
        if (k == 0) {
            QJsonObject sheet = o.value(QStringLiteral("sheet")).toObject();
            sheet.insert(QStringLiteral("not_eligible"),
                         RosterChoices::rulesObject(Roster::PrizeRules()));
            o.insert(QStringLiteral("sheet"), sheet);
        }
        rebuilt += Journal::encode(o, k, prev, &prev);
    }
    QFile file(journal);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(rebuilt);
    file.close();
    // The rewritten journal is sound on its own, so only the published fingerprint can catch the
    // change.
    QVERIFY(Journal::read(rebuilt).isSound());
    outcome = Verify::verifyEvent(results, options, Roster::poolEntries);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.report.last().startsWith(
                 QStringLiteral("核验失败：名单列和中奖规则与公布的规则指纹不符")),
             qPrintable(outcome.report.last()));
}

void TestVerify::missingFilesExitWithTwo_data()
{
    // which indexes paths below; index 2, the workbook, has no row, since a missing workbook is
    // the rewrite case rather than exit 2.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("says");
    QTest::newRow("results file") << 0 << "无法读取中奖名单文件：";
    QTest::newRow("journal") << 1 << "无法读取抽奖记录：";
    QTest::newRow("roster") << 3 << "无法读取名单文件：";
}

void TestVerify::missingFilesExitWithTwo()
{
    QFETCH(int, which);
    QFETCH(QString, says);
    const QString paths[] = {m_results, Journal::journalPathFor(m_results),
                             Workbook::pathFor(m_results), m_roster};
    QVERIFY(QFile::remove(paths[which]));
    const Verify::Outcome outcome = verify();
    QCOMPARE(outcome.exitCode, 2);
    // The last report line is the message followed by the full path of the missing file.
    QCOMPARE(outcome.report.last(), says + paths[which]);
}

void TestVerify::theProgramPrintsAndExits()
{
    QProcess verifier;
    verifier.start(QStringLiteral(LUMORA_VERIFY), {m_results});
    QVERIFY(verifier.waitForFinished());
    QCOMPARE(verifier.exitCode(), 0);
    const QString out = QString::fromUtf8(verifier.readAllStandardOutput());
    QVERIFY2(out.endsWith(QStringLiteral("核验通过\n")), qPrintable(out));

    // A roster given on the command line is used in place of the recorded one.
    const QString moved = m_dir->file(QStringLiteral("moved.vok"));
    // After the rename the recorded roster path no longer exists, so the pass relies on the roster
    // given as the second argument.
    QVERIFY(QFile::rename(m_roster, moved));
    verifier.start(QStringLiteral(LUMORA_VERIFY), {m_results, moved});
    QVERIFY(verifier.waitForFinished());
    QCOMPARE(verifier.exitCode(), 0);

    verifier.start(QStringLiteral(LUMORA_VERIFY), {QStringLiteral("--fingerprint"), moved});
    QVERIFY(verifier.waitForFinished());
    QCOMPARE(verifier.exitCode(), 0);
    const QString print = QString::fromUtf8(verifier.readAllStandardOutput());
    // The printed SHA-256 is the roster file's own hash, and the count of 21 includes the
    // duplicate.
    QVERIFY(print.contains(QStringLiteral("SHA-256：") +
                           Journal::sha256Hex(*TextCodec::readFile(moved))));
    QVERIFY(print.contains(QStringLiteral("抽奖名单人数：21")));

    // No arguments: nothing to verify, exit 2.
    verifier.start(QStringLiteral(LUMORA_VERIFY), {});
    QVERIFY(verifier.waitForFinished());
    QCOMPARE(verifier.exitCode(), 2);
}

void TestVerify::fingerprintOfNobodyIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Each row is a roster from which no one can be drawn.
    QTest::newRow("a .vok of 0 bytes") << "名单.vok" << QByteArray();
    QTest::newRow("a .vok of blank lines") << "名单.vok" << QByteArray("\r\n  \r\n");
    QTest::newRow("a .csv of blank lines") << "名单.csv" << QByteArray("\r\n\r\n");
    QTest::newRow("a .csv with nobody under its header")
        << "名单.csv" << QByteArray("工号,姓名\r\n");
}

void TestVerify::fingerprintOfNobodyIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    m_dir->write(name, bytes);
    const Verify::Outcome outcome =
        Verify::fingerprint(m_dir->file(name), Roster::poolEntries, m_dir->path());
    // Any non-zero code counts; the executable must return the same code as the in-process call.
    QVERIFY2(outcome.exitCode != 0, qPrintable(outcome.report.join(u'\n')));
    // The last line says why, naming the file.
    QVERIFY2(outcome.report.last().endsWith(m_dir->file(name)), qPrintable(outcome.report.last()));

    QProcess verifier;
    verifier.start(QStringLiteral(LUMORA_VERIFY),
                   {QStringLiteral("--fingerprint"), m_dir->file(name)});
    QVERIFY(verifier.waitForFinished());
    // Both the executable and the in-process call fingerprint the same file, so their exit codes
    // must agree.
    QCOMPARE(verifier.exitCode(), outcome.exitCode);
}

QTEST_MAIN(TestVerify)
#include "tst_verify.moc"
