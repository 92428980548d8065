#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "draw/qr_view.h"
#include "hall/hall_room.h"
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
        !QFile::exists(QStringLiteral("/usr/bin/chromedriver")))
        QSKIP("chromium, chromium-driver and python3-selenium are installed by "
              "tools/install-deps.sh");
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
    // Three levels open: the operator chooses one on the computer, as with the presenter's keys.
    m_stage->unlock();
    Hall::RemoteState state = Hall::Room::remoteState(event);
    QVERIFY(!state.pressable);
    QCOMPARE(state.nextPress, QStringLiteral("请在电脑上选择奖项"));
    m_stage->drawRound(3);
    state = Hall::Room::remoteState(event);
    QVERIFY(state.pressable && !state.rolling);
    QVERIFY2(state.nextPress.contains(QStringLiteral("三等奖")), qPrintable(state.nextPress));
    m_stage->click(Stage::levelButton(3));
    state = Hall::Room::remoteState(event);
    QVERIFY(state.rolling);
    QCOMPARE(state.nextPress, QStringLiteral("停止"));
}

QTEST_MAIN(TestHallEvent)
#include "tst_hall_event.moc"
