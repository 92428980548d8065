#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTime>

#include "fake_event.h"
#include "hall/hall_server.h"

using Kind = Hall::CheckInResult::Kind;

// What a guest does on a phone, in a real browser: headless Chromium driven by selenium from
// Python (tests/hall/hall_browser.py), against the server on 127.0.0.1 while this event loop
// keeps serving the server's calls into the (stand-in) event.
class TestHallBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aGuestChecksInAndTheOperatorsPhoneTaps();

private:
    QString m_python;
};

void TestHallBrowser::initTestCase()
{
    // Debian's selenium belongs to Debian's Python, whatever else stands first on the path.
    const QStringList candidates{QStringLiteral("/usr/bin/python3"),
                                 QStandardPaths::findExecutable(QStringLiteral("python3"))};
    for (const QString &python : candidates) {
        if (python.isEmpty())
            continue;
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import selenium")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            m_python = python;
            break;
        }
    }
    // On a developer's machine a missing browser skips; in CI it fails, as nothing was tested.
    const bool ci = qEnvironmentVariable("CI") == QStringLiteral("true");
    if (m_python.isEmpty()) {
        if (ci)
            QFAIL("python3 with selenium is not installed (tools/install-deps.sh installs it)");
        QSKIP("python3 with selenium is not installed (tools/install-deps.sh installs it)");
    }
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")) ||
        !QFile::exists(QStringLiteral("/usr/bin/chromedriver"))) {
        if (ci)
            QFAIL("chromium and chromium-driver are not installed (tools/install-deps.sh "
                  "installs them)");
        QSKIP(
            "chromium and chromium-driver are not installed (tools/install-deps.sh installs them)");
    }
}

void TestHallBrowser::aGuestChecksInAndTheOperatorsPhoneTaps()
{
    // A roster of two, one check-in per person, one person per phone: as the event keeps them.
    FakeEvent event;
    const QHash<QString, QString> roster{{QStringLiteral("P0001"), QStringLiteral("张三")},
                                         {QStringLiteral("P0002"), QStringLiteral("李四")}};
    QHash<QString, QByteArray> checkedInBy; // id -> phone
    event.decide = [&](const FakeEvent::CheckIn &call) -> Hall::CheckInResult {
        if (roster.value(call.id) != call.name)
            return {Kind::NotFound, {}, {}};
        // The roster's whole line: only its 工号 and name may reach the page.
        const QString entry =
            call.id + QLatin1Char(' ') + call.name + QStringLiteral(" 销售部 13800138000");
        if (checkedInBy.contains(call.id))
            return {Kind::AlreadyCheckedIn, entry, QStringLiteral("19:05")};
        for (const QByteArray &phone : std::as_const(checkedInBy)) {
            if (phone == call.phone)
                return {Kind::PhoneUsed, {}, {}};
        }
        checkedInBy.insert(call.id, call.phone);
        return {Kind::CheckedIn, entry, {}};
    };
    Hall::Server server(event.bridge());
    QVERIFY2(server.start(QStringLiteral("127.0.0.1")), qPrintable(server.lastError()));

    QStringList arguments{QStringLiteral(LUMORA_HALL_BROWSER_SCRIPT),
                          server.url(),
                          QStringLiteral("--good"),
                          QStringLiteral("P0001"),
                          QStringLiteral("张三"),
                          QStringLiteral("--wrong"),
                          QStringLiteral("P0002"),
                          QStringLiteral("王五"),
                          QStringLiteral("--other"),
                          QStringLiteral("P0002"),
                          QStringLiteral("李四"),
                          QStringLiteral("--hidden"),
                          QStringLiteral("13800138000"),
                          QStringLiteral("--hidden"),
                          QStringLiteral("销售部"),
                          QStringLiteral("--pin"),
                          server.pin(),
                          QStringLiteral("--taps"),
                          QStringLiteral("2")};
    // To look at the pages: LUMORA_HALL_SHOTS=/some/dir keeps a screenshot of every step.
    if (qEnvironmentVariableIsSet("LUMORA_HALL_SHOTS"))
        arguments << QStringLiteral("--screenshots") << qEnvironmentVariable("LUMORA_HALL_SHOTS");
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(m_python, arguments);
    QVERIFY(browser.waitForStarted(30000));
    // The event loop runs meanwhile: the server's calls into the event are answered.
    QTRY_VERIFY_WITH_TIMEOUT(browser.state() == QProcess::NotRunning, 240000);
    const QString output = QString::fromUtf8(browser.readAll());
    QVERIFY2(browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0,
             qPrintable(output));

    QVERIFY(output.contains(QStringLiteral("STEP good: 签到成功：P0001 张三\n")));
    QVERIFY(output.contains(QStringLiteral("STEP again: 已经签到（19:05）：P0001 张三\n")));
    QVERIFY(output.contains(QStringLiteral("STEP wrong: 没有找到，请核对工号和姓名")));
    QVERIFY(output.contains(QStringLiteral("STEP tap 1: 开始：三等奖 -> 停止")));
    QVERIFY(output.contains(QStringLiteral("STEP tap 2: 停止 -> 开始：三等奖")));

    // The event saw what the guest typed, and always the same phone.
    QCOMPARE(event.checkIns.size(), 4);
    QCOMPARE(event.checkIns[0].id, QStringLiteral("P0001"));
    QCOMPARE(event.checkIns[0].name, QStringLiteral("张三"));
    QCOMPARE(event.checkIns[0].phone.size(), 64);
    for (const auto &call : std::as_const(event.checkIns))
        QCOMPARE(call.phone, event.checkIns[0].phone);
    QCOMPARE(event.checkIns[3].id, QStringLiteral("P0002"));
    QVERIFY(!checkedInBy.contains(QStringLiteral("P0002")));
    QCOMPARE(event.presses, 2);
    QVERIFY(server.remoteConnected());
}

QTEST_GUILESS_MAIN(TestHallBrowser)
#include "tst_hall_browser.moc"
