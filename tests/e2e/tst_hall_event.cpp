#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "draw/qr_view.h"
#include "hall/hall_room.h"
#include "hall/hall_server.h"
#include "hall/http_client.h"
#include "hall/qr_image.h"
#include "record/event_journal.h"
#include "support/stage.h"

// The guests' phones and the operator's remote against the real program: headless Chromium
// (tests/hall/hall_browser.py) on 127.0.0.1 checks a guest in through the page, the stage shows
// the QR code and the count, the journal keeps the check-in, and the remote's taps start and stop
// a round drawn only among those present.
class TestHallEvent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void phonesCheckInAndTheRemoteDraws();
    void remoteStateFollowsThePresenterRule();
    void theRemoteStopsTheLastRoundAtOnce();
    void aLevelTooFewCheckedInIsNotOffered();

private:
    QString runBrowser(const QStringList &arguments);
    Journal::History history() const;

    QString m_python;
    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
    Hall::Room *m_room = nullptr;
};

void TestHallEvent::initTestCase()
{
    // Debian's selenium belongs to Debian's Python, whatever else stands first on the path.
    for (const QString &python : {QStringLiteral("/usr/bin/python3"),
                                  QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import selenium")});
        if (!python.isEmpty() && probe.waitForFinished(30000) && probe.exitCode() == 0) {
            m_python = python;
            break;
        }
    }
    if (m_python.isEmpty() || !QFile::exists(QStringLiteral("/usr/bin/chromium")) ||
        !QFile::exists(QStringLiteral("/usr/bin/chromedriver"))) {
        // In CI a missing browser fails: nothing of the phones would have been tested.
        if (qEnvironmentVariable("CI") == QStringLiteral("true"))
            QFAIL("chromium, chromium-driver and python3-selenium are installed by "
                  "tools/install-deps.sh");
        QSKIP("chromium, chromium-driver and python3-selenium are installed by "
              "tools/install-deps.sh");
    }
}

void TestHallEvent::init()
{
    m_dir = std::make_unique<ProgramDir>();
    // First prize 1 round of 1, second 1 of 1, third 3 of 2.
    m_dir->writeSettings(1, 1, 1, 1, 3, 2);
    m_dir->writeRoster(QStringLiteral("roster.vok"), ProgramDir::people(20));
    m_stage = std::make_unique<Stage>(*m_dir);
    MainForm *stage = &m_stage->form();
    m_room = new Hall::Room(stage->event(), stage);
    connect(m_room, &Hall::Room::codeShown, stage, &MainForm::showCheckIn);
    connect(m_room, &Hall::Room::codeGone, stage, &MainForm::hideCheckIn);
}

void TestHallEvent::cleanup()
{
    m_stage.reset();
    m_dir.reset();
}

QString TestHallEvent::runBrowser(const QStringList &arguments)
{
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(m_python, QStringList{qEnvironmentVariable("LUMORA_SOURCE_DIR") +
                                            QStringLiteral("/tests/hall/hall_browser.py"),
                                        m_room->server().url()} +
                                arguments);
    if (!browser.waitForStarted(30000))
        return QStringLiteral("not started");
    // The event loop runs meanwhile: the stage ticks and answers the server's calls.
    if (!QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 240000)) {
        browser.kill();
        browser.waitForFinished(10000);
        return QStringLiteral("FAILED: the browser did not finish\n") +
               QString::fromUtf8(browser.readAll());
    }
    const QString output = QString::fromUtf8(browser.readAll());
    return browser.exitCode() == 0 ? output : QStringLiteral("FAILED\n") + output;
}

Journal::History TestHallEvent::history() const
{
    return Journal::read(
        m_dir->read(QFileInfo(Journal::journalPathFor(m_dir->resultsFiles().first())).fileName()));
}

void TestHallEvent::phonesCheckInAndTheRemoteDraws()
{
    m_stage->confirmAndLoad(m_dir->file(QStringLiteral("roster.vok")));
    Hall::Server &server = m_room->server();
    QVERIFY2(server.start(QStringLiteral("127.0.0.1"), 18080), qPrintable(server.lastError()));
    // The stage shows the page's QR code, at least a quarter of its height, and the count.
    auto *code = m_stage->child<QrView>(QStringLiteral("签到二维码"));
    QVERIFY(code && m_stage->shown(QStringLiteral("签到二维码")));
    QCOMPARE(code->code(), Hall::qrImage(server.url()));
    QVERIFY(code->height() * 4 >= m_stage->form().height());
    QVERIFY(m_stage->text(QStringLiteral("签到人数")).contains(QStringLiteral("已签到 0 / 20 人")));
    // To look at the stage: LUMORA_HALL_SHOTS=/some/dir keeps it as the hall sees it.
    if (qEnvironmentVariableIsSet("LUMORA_HALL_SHOTS"))
        m_stage->form().grab().save(qEnvironmentVariable("LUMORA_HALL_SHOTS") + "/stage.png");

    const QString guest =
        runBrowser({QStringLiteral("--good"), QStringLiteral("P0005"), QStringLiteral("名字5"),
                    QStringLiteral("--wrong"), QStringLiteral("P0006"), QStringLiteral("名字7"),
                    QStringLiteral("--other"), QStringLiteral("P0006"), QStringLiteral("名字6"),
                    QStringLiteral("P0010"), QStringLiteral("名字10"), QStringLiteral("P0011"),
                    QStringLiteral("名字11")});
    QVERIFY2(!guest.startsWith(QStringLiteral("FAILED")), qPrintable(guest));
    QVERIFY2(guest.contains(QStringLiteral("签到成功：P0005 名字5")), qPrintable(guest));
    QTRY_VERIFY(
        m_stage->text(QStringLiteral("签到人数")).contains(QStringLiteral("已签到 3 / 20 人")));
    // Synced in the journal before the phone was told; the fourth person of that phone never.
    QCOMPARE(history().checkIns.size(), 3);
    QCOMPARE(history().checkIns.first().position, 4);
    QCOMPARE(history().checkIns.first().phone.size(), 64);
    QCOMPARE(history().checkIns.last().phone, history().checkIns.first().phone);

    // 代签到 for six guests without a phone.
    for (int k : {1, 2, 3, 7, 8, 9})
        QVERIFY(
            m_room->checkInByHand(QStringLiteral("P000%1").arg(k), QStringLiteral("名字%1").arg(k))
                .startsWith(QStringLiteral("签到成功")));
    m_stage->unlock();
    QVERIFY(!m_stage->shown(QStringLiteral("签到二维码")));

    // The operator chooses the level with the mouse; then the phone goes on with it: a tap
    // starts the third prize's next roll, the next tap stops it.
    m_stage->drawRound(3);
    const QString remote = runBrowser(
        {QStringLiteral("--pin"), server.pin(), QStringLiteral("--taps"), QStringLiteral("2")});
    QVERIFY2(!remote.startsWith(QStringLiteral("FAILED")), qPrintable(remote));
    QTRY_COMPARE(history().entries.size(), 2);
    const QList<qint64> present{0, 1, 2, 4, 5, 6, 7, 8, 9};
    for (const Journal::Entry &round : history().entries) {
        QCOMPARE(round.level, 3);
        QCOMPARE(round.present, 9);
        for (const Journal::Winner &w : round.winners)
            QVERIFY2(present.contains(w.index), qPrintable(w.text));
    }
    server.stop();
}

void TestHallEvent::remoteStateFollowsThePresenterRule()
{
    m_stage->confirmAndLoad(m_dir->file(QStringLiteral("roster.vok")));
    DrawEvent &event = m_stage->form().event();
    // Before the unlock no press of the draw's is the presenter's.
    QVERIFY(!Hall::Room::remoteState(event).pressable);
    // Three levels open: the first of the plan's order, as with the presenter's keys.
    m_stage->unlock();
    Hall::RemoteState state = Hall::Room::remoteState(event);
    QVERIFY(state.pressable && !state.rolling);
    QVERIFY2(state.nextPress.contains(QStringLiteral("三等奖")), qPrintable(state.nextPress));
    m_stage->drawRound(3);
    state = Hall::Room::remoteState(event);
    QVERIFY(state.pressable && !state.rolling);
    QVERIFY2(state.nextPress.contains(QStringLiteral("三等奖")), qPrintable(state.nextPress));
    m_stage->click(Stage::levelButton(3));
    state = Hall::Room::remoteState(event);
    QVERIFY(state.rolling);
    QCOMPARE(state.nextPress, QStringLiteral("停止"));
}

namespace {

QJsonObject jsonOf(const HallTest::Reply &reply)
{
    return QJsonDocument::fromJson(reply.body).object();
}

// The remote paired from 127.0.0.1: its cookie and the token its presses carry.
struct Remote
{
    QByteArray cookie;
    QString token;
    qint64 seq = 0;
};

Remote pair(quint16 port, const QString &pin)
{
    const HallTest::Reply reply = HallTest::offMainThread([port, pin] {
        return HallTest::postForm(
            port, "/remote/pair",
            {{"pin", pin}, {"clock", QString::number(QDateTime::currentMSecsSinceEpoch())}});
    });
    return {reply.cookie("lumora_remote"), jsonOf(reply).value("token").toString()};
}

HallTest::Reply tap(quint16 port, Remote &remote)
{
    const QString seq = QString::number(++remote.seq);
    return HallTest::offMainThread([port, remote, seq] {
        return HallTest::postForm(port, "/remote/press",
                                  {{"seq", seq},
                                   {"clock", QString::number(QDateTime::currentMSecsSinceEpoch())},
                                   {"token", remote.token}},
                                  remote.cookie);
    });
}

} // namespace

void TestHallEvent::theRemoteStopsTheLastRoundAtOnce()
{
    m_stage->prepare(m_dir->file(QStringLiteral("roster.vok")));
    for (int round = 0; round < 3; ++round)
        m_stage->drawRound(3);
    m_stage->drawRound(2);
    Hall::Server &server = m_room->server();
    QVERIFY2(server.start(QStringLiteral("127.0.0.1"), 18083), qPrintable(server.lastError()));
    const quint16 port = server.port();
    Remote remote = pair(port, server.pin());
    QVERIFY(!remote.token.isEmpty());
    DrawEvent &event = m_stage->form().event();
    event.presentOnly = {false, false, false}; // the remote alone, no check-in
    QCOMPARE(event.endPauseMs, 5000);

    // The first prize alone is left: a tap starts its roll, the next tap stops its last round.
    HallTest::Reply start = tap(port, remote);
    QCOMPARE(start.status, 200);
    QVERIFY(jsonOf(start).value("done").toBool());
    QCOMPARE(event.phase(), DrawEvent::Phase::Rolling);
    QTRY_VERIFY(event.rollCanStop());
    QElapsedTimer answered;
    answered.start();
    const HallTest::Reply stop = tap(port, remote);
    const qint64 took = answered.elapsed();
    QCOMPARE(stop.status, 200);
    QVERIFY2(jsonOf(stop).value("done").toBool(), stop.body.constData());
    // Counted and answered while the end's pause runs on: the answer never waited for it.
    QCOMPARE(event.phase(), DrawEvent::Phase::EndPause);
    QCOMPARE(event.roundsLeft(1), qint16(0));
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QVERIFY(!m_stage->shown(QStringLiteral("移动图1")));
    QTRY_VERIFY_WITH_TIMEOUT(m_stage->shown(QStringLiteral("移动图1")), 8000);
    QCOMPARE(event.phase(), DrawEvent::Phase::Finished);
    // Nothing is left for the remote; a tap says so and does nothing.
    const HallTest::Reply more = tap(port, remote);
    QCOMPARE(more.status, 200);
    QVERIFY(!jsonOf(more).value("done").toBool());
    QCOMPARE(history().entries.size(), 5);
    server.stop();
}

void TestHallEvent::aLevelTooFewCheckedInIsNotOffered()
{
    m_stage->confirmAndLoad(m_dir->file(QStringLiteral("roster.vok")));
    Hall::Server &server = m_room->server();
    QVERIFY2(server.start(QStringLiteral("127.0.0.1"), 18084), qPrintable(server.lastError()));
    const quint16 port = server.port();
    // Two present: too few for a round of two (a roll needs two more than it draws).
    for (int k : {1, 2})
        QVERIFY(
            m_room->checkInByHand(QStringLiteral("P000%1").arg(k), QStringLiteral("名字%1").arg(k))
                .startsWith(QStringLiteral("签到成功")));
    DrawEvent &event = m_stage->form().event();
    event.presentOnly = {false, false, true}; // the third prize only among those present
    m_stage->unlock();
    m_stage->drawRound(1); // the first and second prizes among everyone
    m_stage->drawRound(2);
    Remote remote = pair(port, server.pin());
    // The third prize alone is open, and cannot start: the remote does not offer it.
    const HallTest::Reply state = HallTest::offMainThread(
        [port, remote] { return HallTest::get(port, "/remote/state", remote.cookie); });
    QCOMPARE(state.status, 200);
    QVERIFY(!jsonOf(state).value("pressable").toBool());
    const QString why = jsonOf(state).value("nextPress").toString();
    QVERIFY2(why.startsWith(QStringLiteral("已签到的人不够一轮：需要 4 人，还有 ")),
             qPrintable(why));
    const HallTest::Reply refused = tap(port, remote);
    QCOMPARE(refused.status, 200);
    QVERIFY(!jsonOf(refused).value("done").toBool());
    QCOMPARE(jsonOf(refused).value("message").toString(), why);
    // No box on the stage for a phone's press, and no roll.
    QVERIFY(m_stage->boxes.texts().filter(QStringLiteral("参与抽奖人数小于奖项数量")).isEmpty());
    QVERIFY(!event.isRolling());
    server.stop();
}

QTEST_MAIN(TestHallEvent)
#include "tst_hall_event.moc"
