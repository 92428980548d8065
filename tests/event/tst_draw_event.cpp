/*
 * Tests how DrawEvent handles presses with no window open: each press names its source (mouse,
 * presenter key, phone or 下一步), and the event answers with a PressAnswer whose kind, reason and
 * button the tests compare. Some tests build a bare DrawEvent, set its level counters and flags
 * directly, and check presenterButton and clickLevel alone. Others load a roster through BareEvent
 * into a temporary directory, unlock, and drive real rolls; a roll may stop only once rollCanStop
 * turns true on the event's own timer. init and cleanup replace the directory and event for every
 * test, so each one starts from an unloaded event.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "event/draw_event.h"
#include "event/prize_levels.h"
#include "record/results_file.h"
#include "support/bare_event.h"

// The event's sequence with no window at all: every press from every source is decided here,
// the roll's clock and the end pause are the event's own.
class TestDrawEvent : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Table-driven: only the enabled buttons, nflag and the two redraw flags vary between rows.
    void presenterKeysPressTheButtonTheDrawNeeds_data();
    void presenterKeysPressTheButtonTheDrawNeeds();
    void aRefusedClickLeavesTheOtherLevelsOpen();
    void aLevelLocksTheOthersUntilItsLastRound();
    void pressesOnlyReachEnabledButtons();

    // Rows name a starting phase, which pressesByPhase builds by really loading, unlocking and
    // rolling.
    void pressesByPhase_data();
    void pressesByPhase();
    void aStopWaitsForHalfASecondOfRolling();
    void theLastStopIsAnsweredBeforeTheEndPause();
    void theEndPauseRunsItsWholeLength();
    void aLevelTooFewCheckedInIsNeverOffered();
    void theStageUnseenAsksTheMouseAndRefusesTheHall();
    void theRedrawWindowHoldsEveryLevel();

private:
    // A loaded event: `people` names, each level `rounds` rounds of `winners`.
    void load(int people, int rounds, int winners);
    // Unlocking is the step that opens the level buttons; the "loaded" phase below is the state
    // before it.
    void unlock() { m_event->unlock(); }
    // A level's roll started and ticked until it may stop.
    void startAndRoll(int flag);

    // Holds the roster and result files that load writes; a new one is made for each test.
    QTemporaryDir *m_dir = nullptr;
    DrawEvent *m_event = nullptr;
};

void TestDrawEvent::init()
{
    m_dir = new QTemporaryDir;
    m_event = new DrawEvent;
}

void TestDrawEvent::cleanup()
{
    // The event is deleted first, while the directory it was loaded into still exists.
    delete m_event;
    delete m_dir;
}

void TestDrawEvent::load(int people, int rounds, int winners)
{
    BareEvent::Setup setup;
    setup.people = people;
    setup.rounds = rounds;
    setup.winners = winners;
    // A QVERIFY here returns only from load, so a failed load lets the calling test run on and
    // fail later on the event's state.
    QVERIFY(!BareEvent::load(*m_event, m_dir->path(), setup).isEmpty());
}

void TestDrawEvent::startAndRoll(int flag)
{
    // Button 2 starts the third prize in every test here (startAndRoll(3) is followed by
    // press(2)), so levelButton maps a level to its button.
    QVERIFY(m_event->press(DrawEvent::levelButton(flag), PressFrom::Mouse).performed());
    QCOMPARE(m_event->phase(), DrawEvent::Phase::Rolling);
    // The roll's own clock shows names; the stop is the stop once half a second has rolled.
    QTRY_VERIFY_WITH_TIMEOUT(m_event->rollCanStop(), 3000);
}

void TestDrawEvent::presenterKeysPressTheButtonTheDrawNeeds_data()
{
    // Buttons 2, 3 and 4 belong to the third, second and first prize; any number missing from the
    // list is disabled by the loop below.
    QTest::addColumn<QList<int>>("enabled"); // of the level buttons 2, 3, 4
    QTest::addColumn<int>("nflag");
    QTest::addColumn<bool>("rolling");
    QTest::addColumn<bool>("redrawRolling");
    QTest::addColumn<bool>("redrawWindowOpen");
    // 0 means presenterButton offers no button at all.
    QTest::addColumn<int>("pressed");
    QTest::newRow("three levels open: the first of the plan's order")
        << QList<int>{2, 3, 4} << 0 << false << false << false << 2;
    QTest::newRow("the second and first open: the second, drawn before the first")
        << QList<int>{3, 4} << 0 << false << false << false << 3;
    // nflag 3 marks the third prize as under way, so its button 2 is the only candidate.
    QTest::newRow("one level in progress: its next round")
        << QList<int>{2} << 3 << false << false << false << 2;
    // While a level rolls, its own button is the stop; here nflag 1 gives button 4.
    QTest::newRow("a roll runs: its stop") << QList<int>{4} << 1 << true << false << false << 4;
    // Button 6 is 补抽's, and it wins even with no level enabled.
    QTest::newRow("a redraw rolls: 补抽's stop") << QList<int>{} << 0 << true << true << false << 6;
    // An open redraw window suppresses the key even though button 2 is enabled.
    QTest::newRow("the 补抽 window is open: nothing")
        << QList<int>{2} << 3 << false << false << true << 0;
    QTest::newRow("nothing open: nothing") << QList<int>{} << 0 << false << false << false << 0;
}

void TestDrawEvent::presenterKeysPressTheButtonTheDrawNeeds()
{
    QFETCH(QList<int>, enabled);
    QFETCH(int, nflag);
    QFETCH(bool, rolling);
    QFETCH(bool, redrawRolling);
    QFETCH(bool, redrawWindowOpen);
    QFETCH(int, pressed);
    DrawEvent event;
    for (int number : {2, 3, 4})
        event.setEnabled(number, enabled.contains(number));
    // Gives each level a round still to draw, so the choice rests only on the enabled buttons,
    // nflag and the redraw flags.
    event.g1 = event.g2 = event.g3 = 1;
    event.nflag = qint16(nflag);
    event.redraw.rolling = redrawRolling;
    QCOMPARE(event.presenterButton(rolling, redrawWindowOpen), pressed);
}

void TestDrawEvent::aRefusedClickLeavesTheOtherLevelsOpen()
{
    DrawEvent event;
    event.ST = QStringList{"甲", "乙", "丙"};
    event.iCount = 2;
    event.g1 = event.c1 = 1;
    event.n1 = 5; // more winners than people
    event.g2 = event.g3 = 1;
    // false tells clickLevel that no roll is running, so the click asks to start; the refusal
    // comes from five winners against the names in ST.
    const DrawEvent::LevelClick click = event.clickLevel(prizeLevel(1), false);
    QCOMPARE(click.kind, DrawEvent::LevelClick::Kind::Refused);
    QVERIFY(click.refusal.startsWith(QStringLiteral("参与抽奖人数小于奖项数量")));
    // A refused start must not mark the first prize as the level in progress, or the other levels
    // would stay locked.
    QCOMPARE(event.nflag, qint16(0));
    QVERIFY(event.isEnabled(2) && event.isEnabled(3));
}

void TestDrawEvent::aLevelLocksTheOthersUntilItsLastRound()
{
    DrawEvent event;
    event.ST = QStringList{"甲", "乙", "丙", "丁", "戊"};
    event.iCount = 4;
    event.poolOrigin = {0, 1, 2, 3, 4};
    // The third prize is configured with two rounds, both left, and one winner per round.
    event.c3 = event.g3 = 2;
    event.n3 = 1;
    event.g2 = 1;
    event.g1 = 0; // the first prize is drawn already: it never opens again
    event.setEnabled(4, false);
    QSignalSpy changes(&event, &DrawEvent::buttonChanged);

    // clickLevel only decides what a click means; beginRoll is the call that actually starts the
    // roll.
    QCOMPARE(event.clickLevel(prizeLevel(3), false).kind, DrawEvent::LevelClick::Kind::Start);
    event.beginRoll(prizeLevel(3));
    // While level 3 rolls, every other level's button is shut.
    QVERIFY(!event.isEnabled(3) && !event.isEnabled(4));
    QCOMPARE(event.button(2).text, QStringLiteral("停止"));
    QVERIFY(changes.count() > 0); // every view hears of it
    // pickRoll gives one name, matching n3.
    QCOMPARE(event.pickRoll().size(), 1);
    // The same click with rolling true now reads as Stop.
    QCOMPARE(event.clickLevel(prizeLevel(3), true).kind, DrawEvent::LevelClick::Kind::Stop);

    // Its last round closes it; the second prize has a round left, the first none.
    event.closeLevel(prizeLevel(3));
    QVERIFY(!event.isEnabled(2));
    // Button 3 reopens because g2 is 1; button 4 stays shut because g1 is 0.
    QVERIFY(event.isEnabled(3));
    QVERIFY(!event.isEnabled(4));
}

void TestDrawEvent::pressesOnlyReachEnabledButtons()
{
    DrawEvent event;
    QSignalSpy windows(&event, &DrawEvent::operatorWindowWanted);
    // A disabled button is refused whatever its number.
    event.setEnabled(6, false);
    QVERIFY(!event.press(6).performed());
    // Numbers 0 and 10 name no button here and are refused without a window.
    QVERIFY(!event.press(0).performed());
    QVERIFY(!event.press(10).performed());
    QCOMPARE(windows.count(), 0);
    // With no source given, button 7 opens its window, as the mouse does in pressesByPhase.
    QVERIFY(event.press(7).performed());
    QCOMPARE(windows.count(), 1);
    QCOMPARE(windows.first().first().toInt(), 7);
    // The operator's windows open for the operator's click alone.
    QCOMPARE(event.press(7, PressFrom::Phone).reason, PressAnswer::Reason::NothingToPress);
    QCOMPARE(event.press(7, PressFrom::PresenterKey).reason, PressAnswer::Reason::NothingToPress);
    QCOMPARE(windows.count(), 1);
}

void TestDrawEvent::pressesByPhase_data()
{
    // Where the event stands, then a press: what it does.
    QTest::addColumn<QString>("phase"); // "no roster", "loaded", "idle", "one level", "rolling"
    QTest::addColumn<int>("button");    // 0: the next press (下一步, a key, a phone)
    // PressFrom, Kind and Reason travel through the table as ints and are cast back in the test.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reason");
    using K = PressAnswer::Kind;
    using R = PressAnswer::Reason;
    const int mouse = int(PressFrom::Mouse), key = int(PressFrom::PresenterKey),
              phone = int(PressFrom::Phone), next = int(PressFrom::NextStep);
    // Before any roster is loaded, the level buttons are disabled.
    QTest::newRow("no roster: a level is disabled")
        << "no roster" << 2 << mouse << int(K::Refused) << int(R::Disabled);
    QTest::newRow("no roster: 奖项设置 opens for the mouse")
        << "no roster" << 5 << mouse << int(K::Performed) << int(R::None);
    QTest::newRow("no roster: a phone opens no window")
        << "no roster" << 5 << phone << int(K::Refused) << int(R::NothingToPress);
    QTest::newRow("no roster: a key has nothing to press")
        << "no roster" << 0 << key << int(K::Refused) << int(R::NothingToPress);
    // Button 8 is 启动抽奖机; it is offered once a roster is loaded.
    QTest::newRow("loaded: 启动抽奖机 for the mouse")
        << "loaded" << 8 << mouse << int(K::Performed) << int(R::None);
    QTest::newRow("loaded: no level before the unlock")
        << "loaded" << 4 << mouse << int(K::Refused) << int(R::Disabled);
    QTest::newRow("idle: three levels, a key starts the first of the plan's order")
        << "idle" << 0 << key << int(K::Performed) << int(R::None);
    QTest::newRow("idle: three levels, a phone likewise")
        << "idle" << 0 << phone << int(K::Performed) << int(R::None);
    QTest::newRow("idle: the mouse starts any level")
        << "idle" << 3 << mouse << int(K::Performed) << int(R::None);
    QTest::newRow("one level: 下一步 starts its round")
        << "one level" << 0 << next << int(K::Performed) << int(R::None);
    QTest::newRow("one level: a phone starts its round")
        << "one level" << 0 << phone << int(K::Performed) << int(R::None);
    // With the third prize under way, button 4 stays closed until that level's last round.
    QTest::newRow("one level: another level is closed")
        << "one level" << 4 << mouse << int(K::Refused) << int(R::Disabled);
    // A stop pressed right after the start is refused until half a second has rolled.
    QTest::newRow("rolling: a stop at once is too soon")
        << "rolling" << 2 << mouse << int(K::Refused) << int(R::TooSoon);
    QTest::newRow("rolling: a phone's stop at once too")
        << "rolling" << 0 << phone << int(K::Refused) << int(R::TooSoon);
    // Button 7 still asks during a roll.
    QTest::newRow("rolling: 关闭 still asks")
        << "rolling" << 7 << mouse << int(K::Performed) << int(R::None);
}

void TestDrawEvent::pressesByPhase()
{
    QFETCH(QString, phase);
    QFETCH(int, button);
    QFETCH(int, from);
    QFETCH(int, kind);
    QFETCH(int, reason);
    // Every phase but "no roster" loads 12 people with two rounds of two winners per level.
    if (phase != QStringLiteral("no roster")) {
        load(12, 2, 2);
        if (phase != QStringLiteral("loaded"))
            unlock();
        if (phase == QStringLiteral("one level") || phase == QStringLiteral("rolling")) {
            // The third prize begun: it alone is open until its last round.
            startAndRoll(3);
            // This stops the first round; the third prize keeps one round, so it alone stays open.
            QVERIFY(m_event->press(2).performed());
            QCOMPARE(m_event->phase(), DrawEvent::Phase::Idle);
        }
        if (phase == QStringLiteral("rolling"))
            QVERIFY(m_event->press(2).performed());
    }
    // The spy is created after the setup, so only the press under test is counted.
    QSignalSpy windows(m_event, &DrawEvent::operatorWindowWanted);
    const PressAnswer answer =
        button ? m_event->press(button, PressFrom(from)) : m_event->pressNext(PressFrom(from));
    QCOMPARE(int(answer.kind), kind);
    QCOMPARE(int(answer.reason), reason);
    // Only a performed press of a button outside 2..4 opens a window; level presses and pressNext
    // never do.
    const bool opensWindow = answer.performed() && button != 0 && (button < 2 || button > 4);
    QCOMPARE(windows.count(), opensWindow ? 1 : 0);
}

void TestDrawEvent::aStopWaitsForHalfASecondOfRolling()
{
    load(12, 2, 2);
    unlock();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_event->press(2).performed());
    QSignalSpy ticks(m_event, &DrawEvent::ticked);
    // The event's clock ticks on its own, 16 times a second.
    QVERIFY(ticks.wait(1000));
    // Each tick carries two names, one per winner of the round.
    QCOMPARE(ticks.first().first().toStringList().size(), 2);
    QCOMPARE(m_event->press(2).reason, PressAnswer::Reason::TooSoon);
    // Polls until a mouse press would be performed; the clock then shows that at least 500 ms
    // passed.
    QTRY_VERIFY_WITH_TIMEOUT(m_event->answer(2, PressFrom::Mouse).performed(), 3000);
    QVERIFY(clock.elapsed() >= 500);
    QSignalSpy stops(m_event, &DrawEvent::roundStopped);
    QVERIFY(m_event->press(2).performed());
    QCOMPARE(stops.count(), 1);
    // The winners are the last tick's names, as the stage showed them.
    QString shown;
    for (const QString &name : ticks.last().first().toStringList())
        shown += name + QStringLiteral("\r\n");
    // The third argument of roundStopped lists the winners, each followed by CRLF: names A and B
    // give "A\r\nB\r\n".
    QCOMPARE(stops.first().at(2).toString(), shown);
    QCOMPARE(m_event->phase(), DrawEvent::Phase::Idle);
    ticks.clear();
    // At 16 ticks a second, 200 ms would bring about three ticks if the clock still ran.
    QTest::qWait(200);
    QCOMPARE(ticks.count(), 0); // the clock stopped with the roll
}

void TestDrawEvent::theLastStopIsAnsweredBeforeTheEndPause()
{
    // One round of one winner per level, so three rounds end the event.
    load(12, 1, 1);
    unlock();
    // Draws the third and second prize, leaving only the first prize.
    for (int flag : {3, 2}) {
        startAndRoll(flag);
        QVERIFY(m_event->press(DrawEvent::levelButton(flag)).performed());
    }
    // answerNext reports without pressing: the next step is button 4, the first prize's.
    QCOMPARE(m_event->answerNext(PressFrom::Phone).button, 4);
    QVERIFY(m_event->pressNext(PressFrom::Phone).performed());
    QTRY_VERIFY_WITH_TIMEOUT(m_event->rollCanStop(), 3000);
    QSignalSpy ended(m_event, &DrawEvent::eventEnded);
    QSignalSpy results(m_event, &DrawEvent::resultsDue);
    // A phone's tap stops the last round: counted, and answered while the end pause runs on.
    const PressAnswer answer = m_event->pressNext(PressFrom::Phone);
    QVERIFY(answer.performed());
    // eventEnded fires on the last stop, but resultsDue waits for the pause.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_event->phase(), DrawEvent::Phase::EndPause);
    QCOMPARE(results.count(), 0);
    QCOMPARE(m_event->roundsLeft(1), qint16(0));
    QVERIFY(m_event->record.hasEnded());
    // Nothing is left for the remote to press; 补抽 stays the operator's.
    QVERIFY(!m_event->answerNext(PressFrom::Phone).performed());
    QVERIFY(m_event->isEnabled(6));
}

void TestDrawEvent::theEndPauseRunsItsWholeLength()
{
    load(12, 1, 1);
    unlock();
    // The end pause lasts 5000 ms, and the waits below depend on that length.
    QCOMPARE(m_event->endPauseMs, 5000);
    for (int flag : {3, 2, 1}) {
        startAndRoll(flag);
        QVERIFY(m_event->press(DrawEvent::levelButton(flag)).performed());
    }
    QElapsedTimer pause;
    pause.start();
    QCOMPARE(m_event->phase(), DrawEvent::Phase::EndPause);
    QSignalSpy results(m_event, &DrawEvent::resultsDue);
    // The wait allows 8000 ms, which leaves 3000 ms of slack over the pause.
    QVERIFY(results.wait(8000));
    // 4900 rather than 5000 allows up to 100 ms of timer imprecision.
    QVERIFY2(pause.elapsed() >= 4900, qPrintable(QString::number(pause.elapsed())));
    QCOMPARE(m_event->phase(), DrawEvent::Phase::Finished);

    // A 补抽 after the end has the stage; its stop's pause brings the results back.
    QVERIFY(m_event->press(6).performed()); // the window's press
    // Starting the redraw moves the event from Finished to RedrawRolling.
    QVERIFY(m_event->startRedraw({0}).performed());
    QCOMPARE(m_event->phase(), DrawEvent::Phase::RedrawRolling);
    QTRY_VERIFY_WITH_TIMEOUT(m_event->rollCanStop(), 3000);
    // Button 6 stops the redraw, and the event goes back into a full end pause.
    QVERIFY(m_event->press(6).performed());
    QCOMPARE(m_event->phase(), DrawEvent::Phase::EndPause);
    pause.restart();
    results.clear();
    QVERIFY(results.wait(8000));
    QVERIFY(pause.elapsed() >= 4900);
}

void TestDrawEvent::aLevelTooFewCheckedInIsNeverOffered()
{
    load(12, 2, 2);
    m_event->openCheckIn(); // every level draws only among those checked in: nobody yet
    unlock();
    // With nobody checked in, a level is refused before any roll starts.
    QVERIFY(m_event->press(2).performed() == false);
    // The mouse is told as ever; a key and a phone hear why, with no box.
    const PressAnswer mouse = m_event->answer(2, PressFrom::Mouse);
    QCOMPARE(mouse.reason, PressAnswer::Reason::TooFewPeople);
    QVERIFY(mouse.message.startsWith(QStringLiteral("参与抽奖人数小于奖项数量")));
    const PressAnswer phone = m_event->answer(2, PressFrom::Phone);
    QCOMPARE(phone.reason, PressAnswer::Reason::TooFewPeople);
    // The phone gets no message box text, only the why line.
    QVERIFY(phone.message.isEmpty());
    QCOMPARE(phone.why, QStringLiteral("已签到的人不够一轮：需要 4 人，还有 0 人"));
    // Two check-ins later the round can start.
    for (int k = 1; k <= 4; ++k) {
        // arg(k, 3, 10, '0') pads to three digits, so k = 1 gives P001 and 某001.
        const QString id = QStringLiteral("P%1").arg(k, 3, 10, QLatin1Char('0'));
        QCOMPARE(
            m_event->checkIn(id, QStringLiteral("某%1").arg(k, 3, 10, QLatin1Char('0')), QString())
                .kind,
            DrawEvent::CheckInOutcome::Kind::CheckedIn);
    }
    // After four check-ins the phone's press would now start the round.
    QVERIFY(m_event->answer(2, PressFrom::Phone).performed());
}

void TestDrawEvent::theStageUnseenAsksTheMouseAndRefusesTheHall()
{
    load(12, 2, 2);
    unlock();
    startAndRoll(3);
    // Leaves the event idle, with the third prize's second round ahead.
    QVERIFY(m_event->press(2).performed());
    m_event->setStageUnseen(true);
    // With the stage unseen, hall sources are refused outright.
    QCOMPARE(m_event->pressNext(PressFrom::PresenterKey).reason, PressAnswer::Reason::StageUnseen);
    QCOMPARE(m_event->pressNext(PressFrom::Phone).reason, PressAnswer::Reason::StageUnseen);
    // The mouse gets a question instead, and nothing starts until it confirms.
    const PressAnswer asked = m_event->press(2, PressFrom::Mouse);
    QCOMPARE(asked.kind, PressAnswer::Kind::Ask);
    QCOMPARE(asked.question, QStringLiteral("投影已断开，观众看不到舞台。仍要开始吗？"));
    QCOMPARE(m_event->phase(), DrawEvent::Phase::Idle);
    // The third argument confirms the question, and the roll starts.
    QVERIFY(m_event->press(2, PressFrom::Mouse, true).performed());
    QCOMPARE(m_event->phase(), DrawEvent::Phase::Rolling);
    QTRY_VERIFY_WITH_TIMEOUT(m_event->rollCanStop(), 3000);
    // Stopping asks the same way, and the roll keeps going until confirmed.
    QCOMPARE(m_event->press(2).question,
             QStringLiteral("投影已断开，观众看不到舞台。仍要停止吗？"));
    QCOMPARE(m_event->phase(), DrawEvent::Phase::Rolling);
}

void TestDrawEvent::theRedrawWindowHoldsEveryLevel()
{
    load(12, 2, 2);
    unlock();
    startAndRoll(3);
    QVERIFY(m_event->press(2).performed());
    QSignalSpy windows(m_event, &DrawEvent::operatorWindowWanted);
    // An open 补抽 window holds every level start.
    m_event->setRedrawWindowOpen(true);
    // Every press that would start a level brings the window forward instead; the phone hears
    // why and brings nothing forward on the laptop.
    QCOMPARE(m_event->press(2).reason, PressAnswer::Reason::HeldByRedraw);
    QCOMPARE(m_event->pressNext(PressFrom::PresenterKey).reason, PressAnswer::Reason::HeldByRedraw);
    // The mouse press and the key press each bring the window forward: two signals, both for
    // button 6.
    QCOMPARE(windows.count(), 2);
    QCOMPARE(windows.last().first().toInt(), 6);
    QCOMPARE(m_event->pressNext(PressFrom::Phone).reason, PressAnswer::Reason::HeldByRedraw);
    // The phone's refusal adds no window signal.
    QCOMPARE(windows.count(), 2);
    QCOMPARE(m_event->phase(), DrawEvent::Phase::Idle);
}

// The event runs under a core application with no widgets.
QTEST_GUILESS_MAIN(TestDrawEvent)
#include "tst_draw_event.moc"
