#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "event/draw_event.h"
#include "platform/fault_points.h"
#include "record/draw_replay.h"
#include "record/event_record.h"
#include "record/keyed_draw.h"
#include "record/results_file.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "support/bare_event.h"

// An event drawn by slots: whatever the stops' moments, kills, voided stops, redraws and
// check-ins, its winners are the smallest tickets of their slots, as a notary recomputes them.
class TestSlotDraw : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void winnersAreTheSlotsSmallestTickets_data();
    void winnersAreTheSlotsSmallestTickets();
    void theStopsMomentChoosesNobody();
    void aForgedWinnerIsRecomputedOtherwise();
    void theSecretIsNotRevealedWhileARedrawCanFollow();

private:
    // A loaded event by slots: `people` names (one a line of the roster file), each level
    // `rounds` rounds of `winners`.
    void load(int people, int rounds, int winners);
    // The interrupted event taken up again, as a start of the program does.
    void continueEvent();
    // A roll of `flag` (a level) or of 补抽 (flag 0) run until it may stop; `extraTicks` more.
    void roll(int flag, int extraTicks = 0);
    Journal::History history() const;

    QTemporaryDir *m_dir = nullptr;
    std::unique_ptr<DrawEvent> m_event;
    QString m_results;
    QStringList m_pool;
    QByteArray m_secret = QByteArray(32, '\x5a');
};

namespace {

QStringList g_refusals;
bool refusePlanned(const char *point)
{
    if (g_refusals.isEmpty() || g_refusals.first() != point)
        return false;
    g_refusals.removeFirst();
    return true;
}

} // namespace

void TestSlotDraw::init()
{
    m_dir = new QTemporaryDir;
    m_event = std::make_unique<DrawEvent>();
}

void TestSlotDraw::cleanup()
{
    m_event.reset();
    delete m_dir;
}

void TestSlotDraw::load(int people, int rounds, int winners)
{
    BareEvent::Setup setup;
    setup.people = people;
    setup.rounds = rounds;
    setup.winners = winners;
    setup.secret = m_secret;
    m_pool = BareEvent::people(people);
    m_results = BareEvent::load(*m_event, m_dir->path(), setup);
    QVERIFY(!m_results.isEmpty());
    m_event->unlock();
    QVERIFY(m_event->drawsBySlot());
}

void TestSlotDraw::continueEvent()
{
    m_event.reset(); // a kill leaves the files as they are; the record is closed
    const auto event = Record::findUnfinished(m_dir->path());
    QVERIFY(event);
    m_event = std::make_unique<DrawEvent>();
    Roster::Pool pool;
    pool.entries = m_pool;
    pool.accepted = m_pool;
    QVERIFY(m_event->record.continueEvent(*event, m_pool));
    m_event->continueFrom(*event, std::move(pool), {});
    m_event->unlock();
    QVERIFY(m_event->drawsBySlot());
}

void TestSlotDraw::roll(int flag, int extraTicks)
{
    if (flag > 0) {
        QVERIFY(m_event->press(DrawEvent::levelButton(flag), PressFrom::Mouse).performed());
    }
    QVERIFY(m_event->isRolling());
    QTRY_VERIFY_WITH_TIMEOUT(m_event->rollCanStop(), 3000);
    const qint64 until = m_event->tickNumber + extraTicks;
    QTRY_VERIFY_WITH_TIMEOUT(m_event->tickNumber >= until, 5000);
}

Journal::History TestSlotDraw::history() const
{
    QFile file(Journal::journalPathFor(m_results));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Journal::read(file.readAll());
}

void TestSlotDraw::winnersAreTheSlotsSmallestTickets_data()
{
    // Steps: "3" a third prize round stopped, "v3" its stop voided (the disk refused its block),
    // "k3" its roll killed and the event continued, "r0" 补抽 of the last stop's first winner, "c4"
    // four more people checked in (check-in opened: levels draw among those present), "a" a
    // 临时加奖 of one round of two (level 4, the first beyond the three), "A3" a round more of the
    // third prize (its three a round).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("rounds");
    QTest::newRow("rounds of every level") << QStringList{"3", "3", "1", "1", "2", "2"} << 2;
    QTest::newRow("a roll killed, then continued") << QStringList{"3", "k3", "3", "k2", "2"} << 2;
    QTest::newRow("a voided stop") << QStringList{"v3", "3", "2"} << 1;
    QTest::newRow("补抽 twice") << QStringList{"3", "r0", "r0", "2", "r1"} << 1;
    QTest::newRow("补抽 killed, then continued") << QStringList{"3", "r0", "k0", "r0"} << 1;
    QTest::newRow("check-in between rolls") << QStringList{"c9", "3", "c4", "3", "r0"} << 2;
    QTest::newRow("临时加奖 drawn and redrawn")
        << QStringList{"3", "a", "4", "r1", "A3", "3", "2"} << 1;
}

void TestSlotDraw::winnersAreTheSlotsSmallestTickets()
{
    QFETCH(QStringList, steps);
    QFETCH(int, rounds);
    load(30, rounds, 3);
    int checkedIn = 0;
    for (const QString &step : steps) {
        const QChar what = step.front();
        const int n = step.back().digitValue();
        if (what == u'a' || what == u'A') {
            Record::ExtraLevel added;
            added.name = what == u'a' ? m_event->nextAddedName() : m_event->levelName(n);
            added.rounds = 1;
            added.winners = what == u'a' ? 2 : 3;
            added.prize = QStringLiteral("红包");
            QCOMPARE(m_event->addLevel(added), QString());
        } else if (what == u'c') {
            m_event->openCheckIn();
            for (int k = 0; k < n; ++k, ++checkedIn) {
                const QString id =
                    QStringLiteral("P%1").arg(checkedIn + 1, 3, 10, QLatin1Char('0'));
                const QString name =
                    QStringLiteral("某%1").arg(checkedIn + 1, 3, 10, QLatin1Char('0'));
                QCOMPARE(m_event->checkIn(id, name, QString()).kind,
                         DrawEvent::CheckInOutcome::Kind::CheckedIn);
            }
        } else if (what == u'r' || (what == u'k' && n == 0)) {
            if (what == u'r')
                QVERIFY(m_event->startRedraw({n}).performed());
            else
                QVERIFY(m_event->startRedraw({0}).performed());
            roll(0);
            if (what == u'k')
                continueEvent();
            else
                QVERIFY(m_event->press(6, PressFrom::Mouse).performed());
        } else if (what == u'k') {
            roll(n);
            continueEvent();
        } else if (what == u'v') {
            roll(n);
            g_refusals = {"results-write"}; // the stop's block: its record is voided
            FaultPoints::setHandler(refusePlanned);
            QSignalSpy voided(m_event.get(), &DrawEvent::stopNotRecorded);
            m_event->press(DrawEvent::levelButton(n), PressFrom::Mouse);
            FaultPoints::setHandler(nullptr);
            QCOMPARE(voided.size(), 1);
        } else {
            roll(n);
            QSignalSpy stops(m_event.get(), &DrawEvent::roundStopped);
            QVERIFY(m_event->press(DrawEvent::levelButton(n), PressFrom::Mouse).performed());
            QCOMPARE(stops.size(), 1);
        }
    }

    const Journal::History h = history();
    QVERIFY2(h.isSound(), qPrintable(h.error));
    QVERIFY(h.start->drawsBySlot());
    const QByteArray seed = DrawReplay::seedOf(*h.start, m_secret, h.publicNumbers);
    const QList<DrawReplay::Recomputed> replayed = DrawReplay::replay(
        seed, h.entries, m_pool.size(), {}, h.start->rules, h.checkIns, true, h.extraLevels());
    QCOMPARE(replayed.size(), h.entries.size());
    for (const DrawReplay::Recomputed &r : replayed)
        QVERIFY2(r.matches, r.slot.constData());
    // The first stop's winners one by one: the candidates' tickets in order.
    const Journal::Entry &first = h.entries.first();
    const QByteArray key =
        KeyedDraw::slotKey(seed, KeyedDraw::slotLabel(first.level, first.round, 0));
    std::vector<std::pair<quint64, qint64>> tickets;
    for (qint64 p = 0; p < m_pool.size(); ++p) {
        if (first.present < 0 || std::any_of(h.checkIns.begin(), h.checkIns.begin() + first.present,
                                             [p](const auto &c) { return c.position == p; }))
            tickets.push_back({KeyedDraw::ticket(key, quint32(p)), p});
    }
    std::sort(tickets.begin(), tickets.end());
    for (qsizetype k = 0; k < first.winners.size(); ++k)
        QCOMPARE(first.winners[k].index, tickets[size_t(k)].second);

    // lumora-verify recomputes the same, and names every roll that never stopped.
    const Verify::Outcome verified = Verify::verifyEvent(m_results, QString(), Roster::poolEntries);
    const QString report = verified.report.join(u'\n');
    QVERIFY2(verified.exitCode == 0 || verified.exitCode == 3, qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("的中奖者都与复算结果一致")), qPrintable(report));
    const bool killed = std::any_of(steps.begin(), steps.end(),
                                    [](const QString &step) { return step.startsWith(u'k'); });
    QCOMPARE(report.contains(QStringLiteral("次滚动未停止（程序中断）：不影响结果")), killed);
    if (steps.contains(QStringLiteral("v3")))
        QVERIFY2(
            report.contains(QStringLiteral("作废的停止：三等奖第 1 次抽奖结果（level 3 round 1）")),
            qPrintable(report));

    // The notary's own script, written from the algorithm alone, agrees.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return;
    QProcess replay;
    replay.start(python, {qEnvironmentVariable("LUMORA_SOURCE_DIR") +
                              QStringLiteral("/tools/replay/lumora_replay.py"),
                          m_results, m_dir->filePath(QStringLiteral("roster.vok"))});
    QVERIFY(replay.waitForFinished(30000));
    QVERIFY2(replay.exitCode() == 0, replay.readAllStandardOutput().constData());
}

void TestSlotDraw::theStopsMomentChoosesNobody()
{
    // The same event stopped at other moments: the same winners.
    QList<QList<Journal::Winner>> winners;
    for (const int extra : {0, 7}) {
        cleanup();
        init();
        load(40, 1, 4);
        roll(3, extra);
        QVERIFY(m_event->press(DrawEvent::levelButton(3), PressFrom::Mouse).performed());
        winners.append(history().entries.value(0).winners);
    }
    QCOMPARE(winners[0].size(), 4);
    QCOMPARE(winners[0], winners[1]);
}

void TestSlotDraw::aForgedWinnerIsRecomputedOtherwise()
{
    load(20, 1, 2);
    roll(3);
    QVERIFY(m_event->press(DrawEvent::levelButton(3), PressFrom::Mouse).performed());
    Journal::History h = history();
    const QByteArray seed = DrawReplay::seedOf(*h.start, m_secret, h.publicNumbers);
    auto matches = [&] {
        const auto r = DrawReplay::replay(seed, h.entries, m_pool.size(), {}, h.start->rules,
                                          h.checkIns, true);
        return !r.isEmpty() && r.first().matches;
    };
    QVERIFY(matches());
    // Another tick recorded for the stop changes nothing: the tick has no part in who wins.
    h.entries[0].tick += 3;
    QVERIFY(matches());
    // Today's forgery of a draw by ticks: another tick and that tick's names recorded.
    const Journal::History recorded = h;
    for (qint64 tick = h.entries[0].tick + 1;; ++tick) {
        const std::vector<std::int32_t> picks =
            KeyedDraw::tickPicks(seed, h.entries[0].roll, tick, qint32(m_pool.size()), 2);
        h.entries[0].tick = tick;
        h.entries[0].winners = {{m_pool[picks[0]], picks[0]}, {m_pool[picks[1]], picks[1]}};
        if (h.entries[0].winners != recorded.entries[0].winners)
            break;
    }
    QVERIFY(!matches());
    h = recorded;
    // Another winner does not recompute.
    qint64 other = 0;
    while (other == h.entries[0].winners[0].index || other == h.entries[0].winners[1].index)
        ++other;
    h.entries[0].winners[1] = {m_pool[other], other};
    QVERIFY(!matches());
}

void TestSlotDraw::theSecretIsNotRevealedWhileARedrawCanFollow()
{
    load(12, 1, 1);
    for (int flag : {3, 2, 1}) {
        roll(flag);
        QVERIFY(m_event->press(DrawEvent::levelButton(flag), PressFrom::Mouse).performed());
    }
    QVERIFY(m_event->record.hasEnded());
    QVERIFY(m_event->isEnabled(6)); // the last round can be redrawn
    QVERIFY(history().secret.isEmpty());
    // A secret file that is not the committed one is named as such.
    const QString secretPath = Record::secretPathFor(m_results);
    // Readable by its owner only.
    QCOMPARE(QFile::permissions(secretPath) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QFile secretFile(secretPath);
    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    const QByteArray kept = secretFile.readAll();
    secretFile.close();
    QVERIFY(QFile::remove(secretPath));
    QVERIFY(secretFile.open(QIODevice::WriteOnly) && secretFile.write(QByteArray(32, 'x')) == 32);
    secretFile.close();
    const Verify::Outcome forged = Verify::verifyEvent(m_results, QString(), Roster::poolEntries);
    QCOMPARE(forged.exitCode, 1);
    QCOMPARE(forged.report.last(), QStringLiteral("核验失败：抽奖密钥与承诺码不符"));
    QVERIFY(QFile::remove(secretPath));
    QVERIFY(secretFile.open(QIODevice::WriteOnly) && secretFile.write(kept) == 32);
    secretFile.close();
    // Once nothing can follow (关闭 with every round drawn), it is made public.
    m_event->revealIfFinished();
    QCOMPARE(history().secret, m_secret);
    QVERIFY(!m_event->canEndAndReveal());
    QCOMPARE(Verify::verifyEvent(m_results, QString(), Roster::poolEntries).exitCode, 0);
    // No 补抽 after it; one recorded after it anyway (by its slot's tickets) fails the check.
    const PressAnswer refused = m_event->startRedraw({0});
    QVERIFY(!refused.performed());
    QCOMPARE(refused.why, QStringLiteral("抽奖密钥已公开，不能再补抽"));
    const Journal::History h = history();
    const Journal::Entry &last = h.entries.last();
    std::vector<std::int32_t> candidates;
    for (qint64 p = 0; p < m_pool.size(); ++p) {
        if (!h.wonIndices().contains(p))
            candidates.push_back(std::int32_t(p));
    }
    const QByteArray seed = DrawReplay::seedOf(*h.start, m_secret, h.publicNumbers);
    const std::int32_t k = KeyedDraw::smallestTickets(
        KeyedDraw::slotKey(seed, KeyedDraw::slotLabel(last.level, last.round, 1)), candidates,
        1)[0];
    QVERIFY(m_event->record.recordRedraw(last.level, last.round, last.winners,
                                         {{m_pool[candidates[size_t(k)]], candidates[size_t(k)]}},
                                         h.lastRoll + 1, 1));
    const Verify::Outcome late = Verify::verifyEvent(m_results, QString(), Roster::poolEntries);
    QCOMPARE(late.report.last(), QStringLiteral("核验失败：抽奖密钥在最后一次抽取之前已公开"));
}

QTEST_MAIN(TestSlotDraw)
#include "tst_slot_draw.moc"
