#include <QSignalSpy>
#include <QTest>

#include "event/draw_event.h"
#include "event/prize_levels.h"

// The event's rules with no window at all: which button a presenter key presses, and how a
// level's clicks open and close the levels. Both views present exactly this.
class TestDrawEvent : public QObject
{
    Q_OBJECT
private slots:
    void presenterKeysPressTheButtonTheDrawNeeds_data();
    void presenterKeysPressTheButtonTheDrawNeeds();
    void aRefusedClickLeavesTheOtherLevelsOpen();
    void aLevelLocksTheOthersUntilItsLastRound();
    void pressesOnlyReachEnabledButtons();
};

void TestDrawEvent::presenterKeysPressTheButtonTheDrawNeeds_data()
{
    QTest::addColumn<QList<int>>("enabled"); // of the level buttons 2, 3, 4
    QTest::addColumn<int>("nflag");
    QTest::addColumn<bool>("rolling");
    QTest::addColumn<bool>("redrawRolling");
    QTest::addColumn<bool>("redrawWindowOpen");
    QTest::addColumn<int>("pressed");
    QTest::newRow("three levels open: the operator chooses")
        << QList<int>{2, 3, 4} << 0 << false << false << false << 0;
    QTest::newRow("one level in progress: its next round")
        << QList<int>{2} << 3 << false << false << false << 2;
    QTest::newRow("a roll runs: its stop") << QList<int>{4} << 1 << true << false << false << 4;
    QTest::newRow("a redraw rolls: 补抽's stop") << QList<int>{} << 0 << true << true << false << 6;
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
    const DrawEvent::LevelClick click = event.clickLevel(prizeLevel(1), false);
    QCOMPARE(click.kind, DrawEvent::LevelClick::Kind::Refused);
    QVERIFY(click.refusal.startsWith(QStringLiteral("参与抽奖人数小于奖项数量")));
    QCOMPARE(event.nflag, qint16(0));
    QVERIFY(event.isEnabled(2) && event.isEnabled(3));
}

void TestDrawEvent::aLevelLocksTheOthersUntilItsLastRound()
{
    DrawEvent event;
    event.ST = QStringList{"甲", "乙", "丙", "丁", "戊"};
    event.iCount = 4;
    event.poolOrigin = {0, 1, 2, 3, 4};
    event.c3 = event.g3 = 2;
    event.n3 = 1;
    event.g2 = 1;
    event.g1 = 0; // the first prize is drawn already: it never opens again
    event.setEnabled(4, false);
    QSignalSpy changes(&event, &DrawEvent::buttonChanged);

    QCOMPARE(event.clickLevel(prizeLevel(3), false).kind, DrawEvent::LevelClick::Kind::Start);
    event.beginRoll(prizeLevel(3));
    QVERIFY(!event.isEnabled(3) && !event.isEnabled(4));
    QCOMPARE(event.button(2).text, QStringLiteral("停止"));
    QVERIFY(changes.count() > 0); // every view hears of it
    QCOMPARE(event.pickRoll().size(), 1);
    QCOMPARE(event.clickLevel(prizeLevel(3), true).kind, DrawEvent::LevelClick::Kind::Stop);

    // Its last round closes it; the second prize has a round left, the first none.
    event.closeLevel(prizeLevel(3));
    QVERIFY(!event.isEnabled(2));
    QVERIFY(event.isEnabled(3));
    QVERIFY(!event.isEnabled(4));
}

void TestDrawEvent::pressesOnlyReachEnabledButtons()
{
    DrawEvent event;
    QSignalSpy presses(&event, &DrawEvent::pressed);
    event.setEnabled(6, false);
    event.press(6);
    event.press(0);
    event.press(10);
    QCOMPARE(presses.count(), 0);
    event.press(7);
    QCOMPARE(presses.count(), 1);
    QCOMPARE(presses.first().first().toInt(), 7);
}

QTEST_GUILESS_MAIN(TestDrawEvent)
#include "tst_draw_event.moc"
