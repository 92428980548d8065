#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "dialogs/roster_columns_form.h"
#include "record/event_journal.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "support/journal_forgery.h"
#include "support/notary_script.h"
#include "support/sheet_files.h"
#include "support/stage.h"

using Outcome = DrawEvent::CheckInOutcome::Kind;

// Only those present are drawn: 200 in HR's sheet, 20 checked in, a round of 10 among them; a
// kill and a continue keep every check-in; the record proves it and a forged one fails.
class TestCheckInEvent : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void checkInAnswers_data();
    void checkInAnswers();
    void onlyThosePresentAreDrawn();
    void winnerCheckedInAfterTheirRollFailsTheVerifier();
    void neverOpenedDrawsAsBefore();

private:
    void loadSheet();
    DrawEvent &event() { return m_stage->form().event(); }
    // Person k of the sheet (1 … 200): 工号 1000 + k, 姓名 员工k, loaded position k - 1.
    Outcome checkIn(int k, const QString &phone = QString());
    QSet<qint64> checkedIn() const;
    Journal::History history() const;
    QString results() const { return m_dir->file(m_dir->resultsFiles().first()); }
    void drawWholeEvent();

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
    QString m_sheet;
};

void TestCheckInEvent::init()
{
    m_dir = std::make_unique<ProgramDir>();
    // First prize 1 round of 1, second 1 of 2, third 2 of 10.
    m_dir->writeSettings(1, 1, 1, 2, 2, 10);
    m_sheet = m_dir->file(QStringLiteral("员工名单.xlsx"));
    SheetFiles::writeXlsx(m_sheet, SheetFiles::staff(200));
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestCheckInEvent::cleanup()
{
    m_stage.reset();
    m_dir.reset();
}

void TestCheckInEvent::loadSheet()
{
    // 工号 姓名 as the text, 工号 the ID: the columns as 名单列设置 first offers them.
    QVERIFY(m_stage->confirmAndLoadSheet(m_sheet));
    QVERIFY(!m_stage->form().str2.isEmpty());
}

Outcome TestCheckInEvent::checkIn(int k, const QString &phone)
{
    const QString cookie = phone.isNull() ? QStringLiteral("phone %1").arg(k) : phone;
    return event()
        .checkIn(QString::number(1000 + k), QStringLiteral("员工%1").arg(k),
                 cookie.isEmpty() ? QString() : Journal::sha256Hex(cookie.toUtf8()))
        .kind;
}

QSet<qint64> TestCheckInEvent::checkedIn() const
{
    QSet<qint64> positions;
    for (const Journal::CheckIn &c : history().checkIns)
        positions.insert(c.position);
    return positions;
}

Journal::History TestCheckInEvent::history() const
{
    return Journal::read(m_dir->read(QFileInfo(Journal::journalPathFor(results())).fileName()));
}

void TestCheckInEvent::checkInAnswers_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("entry");
    // Persons 5, 3 and 4 have checked in with "phone 5": a family on one phone.
    QTest::newRow("someone new") << "1006" << QStringLiteral("员工6") << "phone 6"
                                 << int(Outcome::CheckedIn) << QStringLiteral("1006 员工6");
    QTest::newRow("typed on a Chinese keyboard")
        << QStringLiteral("１００６") << QStringLiteral(" 员工6") << "phone 6"
        << int(Outcome::CheckedIn) << QStringLiteral("1006 员工6");
    QTest::newRow("twice") << "1005" << QStringLiteral("员工5") << "phone 9"
                           << int(Outcome::AlreadyCheckedIn) << QStringLiteral("1005 员工5");
    QTest::newRow("a wrong name") << "1006" << QStringLiteral("员工7") << "phone 6"
                                  << int(Outcome::NotFound) << QString();
    QTest::newRow("a fourth person from one phone")
        << "1006" << QStringLiteral("员工6") << "phone 5" << int(Outcome::PhoneUsed) << QString();
    QTest::newRow("by hand, no phone") << "1006" << QStringLiteral("员工6") << ""
                                       << int(Outcome::CheckedIn) << QStringLiteral("1006 员工6");
}

void TestCheckInEvent::checkInAnswers()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(int, answer);
    QFETCH(QString, entry);
    QCOMPARE(checkIn(5), Outcome::Closed); // no roster yet
    loadSheet();
    event().openCheckIn();
    QCOMPARE(checkIn(5), Outcome::CheckedIn);
    QCOMPARE(checkIn(3, QStringLiteral("phone 5")), Outcome::CheckedIn);
    QCOMPARE(checkIn(4, QStringLiteral("phone 5")), Outcome::CheckedIn);
    const DrawEvent::CheckInOutcome outcome =
        event().checkIn(id, name, phone.isEmpty() ? QString() : Journal::sha256Hex(phone.toUtf8()));
    QCOMPARE(int(outcome.kind), answer);
    QCOMPARE(outcome.entryText, entry);
    // Recorded before it was answered, and only what was answered as checked in.
    const int expected = answer == int(Outcome::CheckedIn) ? 4 : 3;
    QCOMPARE(history().checkIns.size(), expected);
    QCOMPARE(event().checkIns.count(), expected);
    if (answer == int(Outcome::AlreadyCheckedIn))
        QCOMPARE(outcome.time, history().checkIns.first().time);
}

void TestCheckInEvent::drawWholeEvent()
{
    loadSheet();
    event().openCheckIn();
    for (int k = 10; k <= 200; k += 10) // 20 present
        QCOMPARE(checkIn(k), Outcome::CheckedIn);
    m_stage->unlock();
    m_stage->drawRound(3);
    // Ten of the twenty are left: too few for another round of ten.
    m_stage->click(Stage::levelButton(3));
    QVERIFY(m_stage->boxes.texts().last().startsWith(QStringLiteral("参与抽奖人数小于奖项数量")));
    // Late arrivals count for the next roll.
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(checkIn(k), Outcome::CheckedIn);
    // Killed mid-roll, continued: every check-in is still there.
    m_stage->click(Stage::levelButton(3));
    m_stage->form().Timer1_Timer();
    m_stage.reset();
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Ok);
    m_stage->form().offerUnfinishedEvent();
    QCOMPARE(event().checkIns.count(), 25);
    QVERIFY(event().drawsPresentOnly(3) && event().drawsPresentOnly(1));
    QCOMPARE(checkIn(10), Outcome::AlreadyCheckedIn);
    m_stage->unlock();
    m_stage->drawRound(3);
    m_stage->drawRound(2);
    m_stage->drawRound(1);
    QVERIFY(m_stage->closeProgram());
}

void TestCheckInEvent::onlyThosePresentAreDrawn()
{
    drawWholeEvent();
    const Journal::History h = history();
    QVERIFY2(h.isSound(), qPrintable(h.error));
    const QSet<qint64> present = checkedIn();
    QCOMPARE(present.size(), 25);
    QCOMPARE(h.entries.size(), 4);
    QCOMPARE(h.entries[0].present, 20);
    QCOMPARE(h.entries[1].present, 25);
    for (const Journal::Entry &e : h.entries) {
        for (const Journal::Winner &w : e.winners)
            QVERIFY2(present.contains(w.index), qPrintable(w.text));
    }
    // The verifier replays the draw over those present at each roll.
    const Verify::Outcome outcome =
        Verify::verifyEvent(results(), Verify::Options(), Roster::poolEntries);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.report.join(u'\n')));
    // And so does the notary's script, from the pool lumora-verify exports.
    Verify::Options exporting;
    exporting.exportPool = m_dir->file(QStringLiteral("pool.txt"));
    QCOMPARE(Verify::verifyEvent(results(), exporting, Roster::poolEntries).exitCode, 0);
    const NotaryScript::Said said = NotaryScript::replay(results(), exporting.exportPool);
    QVERIFY2(said.exitCode == 0, qPrintable(said.text));
}

void TestCheckInEvent::winnerCheckedInAfterTheirRollFailsTheVerifier()
{
    drawWholeEvent();
    // The forger counts one check-in fewer for the second round: its winners include someone
    // who came after its roll started (persons 1 … 5 came last).
    int rounds = 0;
    QVERIFY(rewriteJournal(results(), [&](QJsonObject &o) {
        if (o.value("kind").toString() == "round" && ++rounds == 2)
            o.insert("present", 20);
    }));
    const Verify::Outcome outcome =
        Verify::verifyEvent(results(), Verify::Options(), Roster::poolEntries);
    QCOMPARE(outcome.exitCode, 1);
    const QString report = outcome.report.join(u'\n');
    // Either a late arrival won, or the replay over the twenty gives other names.
    QVERIFY2(report.contains(QStringLiteral("在滚动开始时没有签到")) ||
                 report.contains(QStringLiteral("三等奖第 2 轮的中奖者与复算结果不符")),
             qPrintable(report));
}

void TestCheckInEvent::neverOpenedDrawsAsBefore()
{
    loadSheet();
    m_stage->unlock();
    m_stage->drawRound(3);
    const QByteArray journal =
        m_dir->read(QFileInfo(Journal::journalPathFor(results())).fileName());
    QVERIFY(!journal.contains("\"present\""));
    QVERIFY(!journal.contains("\"checkin\""));
    QCOMPARE(history().entries.first().present, -1);
}

QTEST_MAIN(TestCheckInEvent)
#include "tst_check_in_event.moc"
