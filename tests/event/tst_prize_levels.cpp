#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "e2e/results_reader.h"
#include "event/draw_event.h"
#include "platform/text_codec.h"
#include "record/event_journal.h"
#include "record/event_record.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "support/bare_event.h"

// Prize plans beyond the three levels, and 临时加奖 on the spot, through the event's own
// interface: the order they are drawn in, what the record keeps of them, what is refused.
class TestPrizeLevels : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void thePresenterDrawsTheLevelsInThePlansOrder_data();
    void thePresenterDrawsTheLevelsInThePlansOrder();
    void anAddedLevelIsDrawnNext_data();
    void anAddedLevelIsDrawnNext();
    void moreRoundsOfALevelItHas();
    void aBadAddedLevelChangesNothing_data();
    void aBadAddedLevelChangesNothing();
    void anAddedLevelSurvivesAnInterruption();
    void aNameOutsideTheBasicPlaneReadsBack();
    void anInterruptionChangesNoButtonAndNoEnd_data();
    void anInterruptionChangesNoButtonAndNoEnd();

private:
    // Starts the next step with the presenter's key and stops it once the hall has seen it roll
    // (the real half second); the level it drew.
    int drawNextRound();
    QByteArray journalBytes() const;
    // The event dropped as a kill leaves its files, then taken up again and unlocked, as a
    // start of the program does (its roster of `people`).
    void continueAfterKill(int people);
    // A round of `level` started and stopped with the mouse, once the hall has seen it roll.
    bool drawRound(int level);
    // What a continued event must show as it was: the open levels, the presenter's next
    // button, whether the event has ended.
    QString buttonsAndEnd() const;
    ResultsRead results() const;
    Record::ExtraLevel added(const QString &name, int winners, int rounds = 1) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DrawEvent> m_event;
    QString m_results;
};

namespace {

Record::ExtraLevel extra(int number, const QString &name, int rounds, int winners,
                         const QString &prize)
{
    Record::ExtraLevel level;
    level.number = number;
    level.name = name;
    level.rounds = qint16(rounds);
    level.winners = qint16(winners);
    level.prize = prize;
    return level;
}

} // namespace

void TestPrizeLevels::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_event = std::make_unique<DrawEvent>();
}

void TestPrizeLevels::cleanup()
{
    m_event.reset();
    m_dir.reset();
}

int TestPrizeLevels::drawNextRound()
{
    const PressAnswer start = m_event->pressNext(PressFrom::PresenterKey);
    if (!start.performed())
        return 0;
    const int level = DrawEvent::levelOfButton(start.button);
    if (!QTest::qWaitFor([this] { return m_event->rollCanStop(); }, 3000))
        return -1;
    const PressAnswer stop = m_event->pressNext(PressFrom::PresenterKey);
    return stop.performed() && !m_event->isRolling() ? level : -1;
}

void TestPrizeLevels::continueAfterKill(int people)
{
    m_event.reset();
    const auto unfinished = Record::findUnfinished(m_dir->path());
    QVERIFY(unfinished);
    m_event = std::make_unique<DrawEvent>();
    Roster::Pool pool;
    pool.entries = BareEvent::people(people);
    pool.accepted = pool.entries;
    QVERIFY(m_event->record.continueEvent(*unfinished, pool.entries));
    m_event->continueFrom(*unfinished, std::move(pool), {});
    m_event->unlock();
}

bool TestPrizeLevels::drawRound(int level)
{
    if (!m_event->press(DrawEvent::levelButton(level)).performed())
        return false;
    if (!QTest::qWaitFor([this] { return m_event->rollCanStop(); }, 3000))
        return false;
    return m_event->press(DrawEvent::levelButton(level)).performed() && !m_event->isRolling();
}

QString TestPrizeLevels::buttonsAndEnd() const
{
    QStringList open;
    for (const int level : m_event->levels()) {
        if (m_event->isEnabled(DrawEvent::levelButton(level)))
            open.append(QString::number(level));
    }
    return QStringLiteral("open %1; next %2; %3")
        .arg(open.join(u','))
        .arg(m_event->answerNext(PressFrom::PresenterKey).button)
        .arg(m_event->record.hasEnded() ? QStringLiteral("ended") : QStringLiteral("going on"));
}

QByteArray TestPrizeLevels::journalBytes() const
{
    return *TextCodec::readFile(Journal::journalPathFor(m_results));
}

ResultsRead TestPrizeLevels::results() const
{
    return readResults(*TextCodec::readFile(m_results));
}

Record::ExtraLevel TestPrizeLevels::added(const QString &name, int winners, int rounds) const
{
    return extra(0, name, rounds, winners, QStringLiteral("现金 2000"));
}

void TestPrizeLevels::thePresenterDrawsTheLevelsInThePlansOrder_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QStringList>("headerPrizes"); // the header's prize lines
    QTest::newRow("特等奖 after the first prize")
        << QList<int>{3, 2, 1, 4}
        << QStringList{"特等奖： 汽车", "一等奖： 电脑", "二等奖： 手机", "三等奖：耳机"};
    QTest::newRow("特等奖 first") << QList<int>{4, 3, 2, 1}
                                  << QStringList{"一等奖： 电脑", "二等奖： 手机", "三等奖：耳机",
                                                 "特等奖： 汽车"};
    QTest::newRow("特等奖 between")
        << QList<int>{3, 4, 2, 1}
        << QStringList{"一等奖： 电脑", "二等奖： 手机", "特等奖： 汽车", "三等奖：耳机"};
}

void TestPrizeLevels::thePresenterDrawsTheLevelsInThePlansOrder()
{
    QFETCH(QList<int>, order);
    QFETCH(QStringList, headerPrizes);
    BareEvent::Setup setup;
    setup.rounds = 1;
    setup.extras = {extra(4, QStringLiteral("特等奖"), 1, 1, QStringLiteral("汽车"))};
    setup.order = order;
    m_results = BareEvent::load(*m_event, m_dir->path(), setup);
    QVERIFY(!m_results.isEmpty());
    m_event->unlock();
    QSignalSpy ended(m_event.get(), &DrawEvent::eventEnded);

    // The presenter's key alone draws every level, one after the other in the plan's order.
    QList<int> drawn;
    while (const int level = drawNextRound()) {
        QVERIFY2(level > 0, "a roll did not stop");
        drawn.append(level);
        // The file closes after the last level of the plan, and only then.
        QCOMPARE(m_event->record.hasEnded(), drawn.size() == order.size());
    }
    QCOMPARE(drawn, order);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_event->endingLevel(), order.last());

    const ResultsRead read = results();
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.header.mid(9, headerPrizes.size()), headerPrizes);
    QStringList levels;
    for (const ResultsBlock &block : read.blocks)
        levels.append(block.level);
    QStringList expected;
    for (const int level : order)
        expected.append(m_event->levelName(level));
    QCOMPARE(levels, expected);
    QCOMPARE(read.blocks[order.indexOf(4)].marker, QStringLiteral("■■"));

    // The record reads back with its plan; the verifier recomputes every level.
    const Journal::History history = Journal::read(journalBytes());
    QVERIFY2(history.isSound(), qPrintable(history.error));
    QCOMPARE(history.drawOrder(), order);
    QVERIFY(history.isFinished());
    const Verify::Outcome verified = Verify::verifyEvent(m_results, QString(), Roster::poolEntries);
    QVERIFY2(verified.exitCode == 0, qPrintable(verified.report.join(u'\n')));
    QVERIFY(verified.report.contains(QStringLiteral("特等奖：已抽 1 / 1 轮，每轮 1 人")));
}

void TestPrizeLevels::anAddedLevelIsDrawnNext_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("bySlot");
    QTest::newRow("between two rounds of a level") << "between rounds" << false;
    QTest::newRow("between rounds, drawn by slots") << "between rounds" << true;
    QTest::newRow("in the pause at the end") << "end pause" << true;
    QTest::newRow("after the end") << "finished" << false;
    QTest::newRow("with a group that may not win it") << "groups" << true;
    QTest::newRow("only among those checked in") << "present" << true;
}

void TestPrizeLevels::anAddedLevelIsDrawnNext()
{
    QFETCH(QString, when);
    QFETCH(bool, bySlot);
    BareEvent::Setup setup;
    setup.people = 30;
    setup.rounds = when == QStringLiteral("between rounds") ? 2 : 1;
    if (bySlot)
        setup.secret = QByteArray(32, '\x5a');
    if (when == QStringLiteral("groups")) {
        for (int k = 0; k < setup.people; ++k)
            setup.groups.append(k % 2 ? QStringLiteral("员工") : QStringLiteral("高管"));
    }
    m_results = BareEvent::load(*m_event, m_dir->path(), setup);
    QVERIFY(!m_results.isEmpty());
    m_event->unlock();
    if (when == QStringLiteral("present")) {
        m_event->openCheckIn();
        for (int k = 1; k <= 12; ++k) {
            const QString name = QStringLiteral("某%1").arg(k, 3, 10, QLatin1Char('0'));
            m_event->checkIn(QStringLiteral("P%1").arg(k, 3, 10, QLatin1Char('0')), name,
                             QString());
        }
    }
    // The third prize's first round, or every level to the end.
    const int before = when == QStringLiteral("between rounds") ? 1 : 3;
    for (int k = 0; k < before; ++k)
        QCOMPARE(drawNextRound() > 0, true);
    if (when == QStringLiteral("end pause"))
        QCOMPARE(m_event->phase(), DrawEvent::Phase::EndPause);
    if (when == QStringLiteral("finished")) {
        QSignalSpy due(m_event.get(), &DrawEvent::resultsDue);
        QVERIFY(due.wait(8000)); // the real pause
        QCOMPARE(m_event->phase(), DrawEvent::Phase::Finished);
    }
    const QList<qint64> wonBefore = Journal::read(journalBytes()).wonIndices();

    Record::ExtraLevel level = added(QStringLiteral("总经理加奖"), 3);
    if (when == QStringLiteral("groups"))
        level.excluded = {QStringLiteral("高管")};
    level.presentOnly = when == QStringLiteral("present");
    QSignalSpy levelsChanged(m_event.get(), &DrawEvent::levelsChanged);
    QCOMPARE(m_event->addLevel(level), QString());
    QCOMPARE(levelsChanged.size(), 1);
    const int number = m_event->levels().last();
    QCOMPARE(number, 4);
    QCOMPARE(m_event->levelName(number), QStringLiteral("总经理加奖"));
    // Journaled before anything shows it.
    const Journal::History journaled = Journal::read(journalBytes());
    QVERIFY2(journaled.isSound(), qPrintable(journaled.error));
    QCOMPARE(journaled.levelChanges.size(), 1);
    QCOMPARE(journaled.levelChanges[0].added.name, QStringLiteral("总经理加奖"));

    // The next press of the presenter's key is the added level's.
    QCOMPARE(m_event->answerNext(PressFrom::PresenterKey).button, DrawEvent::levelButton(number));
    QCOMPARE(drawNextRound(), number);

    const Journal::History history = Journal::read(journalBytes());
    QVERIFY2(history.isSound(), qPrintable(history.error));
    const Journal::Entry &round = history.entries.last();
    QCOMPARE(round.level, number);
    QCOMPARE(round.winners.size(), 3);
    for (const Journal::Winner &w : round.winners) {
        QVERIFY2(!wonBefore.contains(w.index), qPrintable(w.text));
        if (when == QStringLiteral("groups"))
            QCOMPARE(w.index % 2, 1); // 员工 alone
        if (when == QStringLiteral("present"))
            QVERIFY(w.index < 12);
    }
    const ResultsRead read = results();
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.blocks.last().level, QStringLiteral("总经理加奖"));
    QCOMPARE(read.blocks.last().winners, Journal::textsOf(round.winners));
    QVERIFY(TextCodec::decode(*TextCodec::readFile(m_results))
                .contains(QStringLiteral("■■ 总经理加奖第 1 次抽奖结果：■■\r\n")));

    if (when == QStringLiteral("groups") || when == QStringLiteral("present"))
        return; // a .vok has no groups to verify against, and no check-ins were drawn before
    if (when != QStringLiteral("between rounds")) {
        QVERIFY(m_event->allRoundsDrawn());
        const Verify::Outcome verified =
            Verify::verifyEvent(m_results, QString(), Roster::poolEntries);
        QVERIFY2(verified.exitCode == 0 || (bySlot && verified.exitCode != 1),
                 qPrintable(verified.report.join(u'\n')));
        QVERIFY(verified.report.join(u'\n').contains(QStringLiteral("临时加奖：总经理加奖")));
    }
}

void TestPrizeLevels::moreRoundsOfALevelItHas()
{
    BareEvent::Setup setup;
    setup.rounds = 1;
    m_results = BareEvent::load(*m_event, m_dir->path(), setup);
    m_event->unlock();
    QCOMPARE(drawNextRound(), 3);
    QCOMPARE(m_event->roundsLeft(3), 0);
    // "再加 2 个三等奖": the third prize's rounds grow, and it is the next step again.
    Record::ExtraLevel more = added(QStringLiteral("三等奖"), 2, 2);
    QCOMPARE(m_event->addLevel(more), QString());
    QCOMPARE(m_event->levels(), (QList<int>{3, 2, 1}));
    QCOMPARE(m_event->roundsLeft(3), 2);
    QCOMPARE(m_event->roundsConfigured(3), 3);
    QCOMPARE(drawNextRound(), 3);
    QCOMPARE(drawNextRound(), 3);
    QCOMPARE(drawNextRound(), 2);
    const Journal::History history = Journal::read(journalBytes());
    QVERIFY2(history.isSound(), qPrintable(history.error));
    QCOMPARE(history.configuredRounds(3), 3);
    QCOMPARE(history.roundsDrawn(3), 3);
    // With another count of winners it is refused: the level's rounds are all alike.
    QVERIFY(!m_event->addLevel(added(QStringLiteral("三等奖"), 5)).isEmpty());
}

void TestPrizeLevels::aBadAddedLevelChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("winners");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("message");
    QTest::newRow("an empty name") << "  " << 1 << 1 << true << "奖项名称不能为空";
    QTest::newRow("a name too long")
        << "一二三四五六七八九十一二三" << 1 << 1 << true << "奖项名称最多 12 个字";
    QTest::newRow("a name the settings file keeps")
        << "公司名称" << 1 << 1 << true << "「公司名称」是设置文件保留的名称，请换一个";
    QTest::newRow("no winners") << "加奖" << 0 << 1 << true << "每次中奖人数须为 1 到 32767 的整数";
    QTest::newRow("no rounds") << "加奖" << 1 << 0 << true << "抽奖次数须为 1 到 32767 的整数";
    QTest::newRow("more than the pool left")
        << "加奖" << 11 << 2 << true << "剩余可中奖的人不够：需要 22 人，还有 20 人";
    QTest::newRow("a round that could never start")
        << "加奖" << 19 << 1 << true << "剩余可中奖的人不够：需要 21 人，还有 20 人";
    QTest::newRow("before the unlock")
        << "加奖" << 1 << 1 << false << "请先读取抽奖名单并启动抽奖机，再临时加奖";
}

void TestPrizeLevels::aBadAddedLevelChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(int, winners);
    QFETCH(int, rounds);
    QFETCH(bool, unlocked);
    QFETCH(QString, message);
    m_results = BareEvent::load(*m_event, m_dir->path(), BareEvent::Setup());
    if (unlocked)
        m_event->unlock();
    const QByteArray journal = journalBytes();
    QSignalSpy levelsChanged(m_event.get(), &DrawEvent::levelsChanged);
    QCOMPARE(m_event->addLevel(added(name, winners, rounds)), message);
    QCOMPARE(journalBytes(), journal);
    QCOMPARE(m_event->levels(), (QList<int>{3, 2, 1}));
    QCOMPARE(levelsChanged.size(), 0);
}

void TestPrizeLevels::anAddedLevelSurvivesAnInterruption()
{
    BareEvent::Setup setup;
    setup.secret = QByteArray(32, '\x17');
    setup.rounds = 1;
    m_results = BareEvent::load(*m_event, m_dir->path(), setup);
    m_event->unlock();
    QCOMPARE(drawNextRound(), 3);
    QCOMPARE(m_event->addLevel(added(QStringLiteral("总经理加奖"), 3)), QString());
    // Stopped here: the record is closed as a kill leaves it, nothing more written.
    continueAfterKill(setup.people);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_event->levels(), (QList<int>{3, 2, 1, 4}));
    QCOMPARE(m_event->levelName(4), QStringLiteral("总经理加奖"));
    QCOMPARE(m_event->endingLevel(), 1);
    // Still the next step after the interruption, and drawn as it would have been.
    QCOMPARE(drawNextRound(), 4);
    while (drawNextRound() > 0) {
    }
    QVERIFY(m_event->allRoundsDrawn());
    QVERIFY(m_event->endAndReveal());
    // Once the secret is public no level can be added: its slots would be known beforehand.
    QCOMPARE(m_event->addLevel(added(QStringLiteral("再加奖"), 1)),
             QStringLiteral("抽奖密钥已公开，不能再临时加奖"));
    const Verify::Outcome verified = Verify::verifyEvent(m_results, QString(), Roster::poolEntries);
    QVERIFY2(verified.exitCode == 0, qPrintable(verified.report.join(u'\n')));
}

void TestPrizeLevels::aNameOutsideTheBasicPlaneReadsBack()
{
    // Ten characters, fourteen UTF-16 units: the journal counts characters as the window does.
    m_results = BareEvent::load(*m_event, m_dir->path(), BareEvent::Setup());
    m_event->unlock();
    const QString name = QStringLiteral("🎉🎉老板特别加奖🎉🎉");
    QCOMPARE(m_event->addLevel(added(name, 2)), QString());
    const Journal::History history = Journal::read(journalBytes());
    QVERIFY2(history.isSound(), qPrintable(history.error));
    QCOMPARE(history.levelNames().name(4), name);
}

void TestPrizeLevels::anInterruptionChangesNoButtonAndNoEnd_data()
{
    // Steps: a level's number draws one of its rounds; "+name:rounds" a 临时加奖 of two winners
    // a round (an existing level's name adds rounds); "roll+name" announces it during a third
    // prize roll, stopped after.
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("withPrize"); // 特等奖 drawn after the three, ending the event
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("rounds added to a finished level")
        << 2 << false << QStringList{"3", "3", "+三等奖:1"};
    QTest::newRow("a level drawn on after an announcement")
        << 3 << false << QStringList{"3", "+总经理加奖:1", "3"};
    QTest::newRow("an added level drawn while another was under way")
        << 2 << false << QStringList{"2", "+总经理加奖:1", "4"};
    QTest::newRow("announced during a roll") << 3 << false << QStringList{"3", "roll+总经理加奖"};
    QTest::newRow("the three drawn, 特等奖 still to come")
        << 1 << true << QStringList{"3", "2", "1"};
    QTest::newRow("the ending level drawn again after the end")
        << 1 << false << QStringList{"3", "2", "1", "+一等奖:1"};
}

void TestPrizeLevels::anInterruptionChangesNoButtonAndNoEnd()
{
    QFETCH(int, rounds);
    QFETCH(bool, withPrize);
    QFETCH(QStringList, steps);
    BareEvent::Setup setup;
    setup.people = 40;
    setup.rounds = rounds;
    setup.secret = QByteArray(32, '\x21');
    if (withPrize) {
        setup.extras = {extra(4, QStringLiteral("特等奖"), 1, 1, QStringLiteral("汽车"))};
        setup.order = {3, 2, 1, 4};
    }
    m_results = BareEvent::load(*m_event, m_dir->path(), setup);
    m_event->unlock();
    for (const QString &step : steps) {
        if (step.startsWith(u'+')) {
            const QStringList parts = step.mid(1).split(u':');
            QCOMPARE(m_event->addLevel(added(parts[0], 2, parts[1].toInt())), QString());
        } else if (step.startsWith(QStringLiteral("roll+"))) {
            QVERIFY(m_event->press(DrawEvent::levelButton(3)).performed());
            QCOMPARE(m_event->addLevel(added(step.mid(5), 2)), QString());
            QVERIFY(QTest::qWaitFor([this] { return m_event->rollCanStop(); }, 3000));
            QVERIFY(m_event->press(DrawEvent::levelButton(3)).performed());
        } else {
            QVERIFY2(drawRound(step.toInt()), qPrintable(step));
        }
    }
    const QString before = buttonsAndEnd();

    continueAfterKill(setup.people); // killed here: the files as they are
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(buttonsAndEnd(), before);
}

QTEST_MAIN(TestPrizeLevels)
#include "tst_prize_levels.moc"
