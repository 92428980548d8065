#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "fake_event.h"
#include "hall/hall_server.h"
#include "hall/http_front.h"
#include "hall/remote_pairing.h"
#include "http_client.h"

using namespace HallTest;
using Kind = Hall::CheckInResult::Kind;

namespace {

// Every test listens here unless it passes another address.
const QString kLoopback = QStringLiteral("127.0.0.1");

qint64 phoneClock()
{
    // The phone's clock is the test's own wall clock, so pairing measures an offset near zero. A
    // tap sent with phoneClock() - 3000 then looks three seconds old on arrival.
    return QDateTime::currentMSecsSinceEpoch();
}

QJsonObject jsonOf(const Reply &reply)
{
    // A body that is not a JSON object gives an empty object, so value() lookups come back
    // undefined rather than failing.
    return QJsonDocument::fromJson(reply.body).object();
}

// A paired remote: its cookie, and the token its presses carry.
struct Remote
{
    QByteArray cookie;
    QString token;
    // A failed pairing returns a default Remote, which its empty cookie marks as empty.
    bool isEmpty() const { return cookie.isEmpty(); }
};

// Another phone's address: 127.0.0.2 and up.
QString phoneAddress(int k)
{
    // k = 1 gives 127.0.0.2. The whole 127/8 range reaches the server, and each address counts
    // there as a separate phone.
    return QStringLiteral("127.0.0.%1").arg(k + 1);
}

} // namespace

class TestHallServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkInAnswers_data();
    void checkInAnswers();
    void theEventSeesTheFieldsAndAHashOfThePhonesCookie();
    void aCheckInWithoutTheCookieReachesNoOne();
    void failedLookUpsAreLimitedPerPhoneAndPerAddress();
    void onlyTheBundledPagesAreServed_data();
    void onlyTheBundledPagesAreServed();
    void badInputIsAnsweredAndTheServerGoesOn_data();
    void badInputIsAnsweredAndTheServerGoesOn();
    void thePinPairsOnePhoneAtATime();
    void tenThousandWrongPinsAreAnsweredAndBounded();
    void aTapCountsOnceAndOnlyWhileFresh();
    void aPressWithoutThePairingsTokenDoesNothing_data();
    void aPressWithoutThePairingsTokenDoesNothing();
    void wrongPinsFromOtherAddressesNeverLockOutTheOperator();
    void slowAndIdleConnectionsCostOnlyTheirOwnAddress_data();
    void slowAndIdleConnectionsCostOnlyTheirOwnAddress();
    void onePhoneAddressChecksInAtMostThreePeople();
    void aBusyUiThreadIsAnsweredPleaseRetry();
    void stopReturnsWithRequestsInFlight();
    void aTakenPortIsReplacedByTheNextFree();
    void anAddressTheMachineLacksIsRefused();

private:
    // The port actually in use, which start() may have moved off the one asked for.
    quint16 port() const { return m_server->port(); }
    QByteArray phoneCookie(const QString &from = kLoopback);
    Remote pairRemote(const QString &pin, const QString &from = kLoopback);
    Reply press(const Remote &remote, qint64 seq, qint64 clock);

    // The server is built from this event's bridge, so cleanup() resets it first.
    std::unique_ptr<FakeEvent> m_event;
    std::unique_ptr<Hall::Server> m_server;
};

void TestHallServer::init()
{
    m_event = std::make_unique<FakeEvent>();
    m_server = std::make_unique<Hall::Server>(m_event->bridge());
    // With no port given, start() picks its own. On failure the message from lastError() is shown.
    QVERIFY2(m_server->start(kLoopback), qPrintable(m_server->lastError()));
    QVERIFY(m_server->isRunning());
}

void TestHallServer::cleanup()
{
    m_server.reset();
    m_event.reset();
}

// Each load of the check-in page hands out a fresh phone cookie, so every call stands for a new
// phone or a new private tab.
QByteArray TestHallServer::phoneCookie(const QString &from)
{
    const quint16 p = port();
    const Reply page = offMainThread([p, from] { return get(p, "/", {}, from); });
    return page.cookie("lumora_phone");
}

// Posts the PIN with the phone's clock. Only a 200 yields the remote cookie and the token from the
// JSON body; any other status gives an empty Remote.
Remote TestHallServer::pairRemote(const QString &pin, const QString &from)
{
    const quint16 p = port();
    const Reply reply = offMainThread([p, pin, from] {
        return postForm(p, "/remote/pair", {{"pin", pin}, {"clock", QString::number(phoneClock())}},
                        {}, from);
    });
    if (reply.status != 200)
        return {};
    return {reply.cookie("lumora_remote"), jsonOf(reply).value("token").toString()};
}

Reply TestHallServer::press(const Remote &remote, qint64 seq, qint64 clock)
{
    const quint16 p = port();
    return offMainThread([=] {
        // Sends both the cookie and the token. The tests pass a forged Remote to leave one of them
        // out.
        return postForm(p, "/remote/press",
                        {{"seq", QString::number(seq)},
                         {"clock", QString::number(clock)},
                         {"token", remote.token}},
                        remote.cookie);
    });
}

void TestHallServer::checkInAnswers_data()
{
    // Columns: the kind, entry and time the event answers with; the ID and name as typed; the text
    // the page must show; and whether the answer counts as good.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("good");

    QTest::newRow("checked in") << int(Kind::CheckedIn) << "P0001 张三"
                                << ""
                                << "P0001"
                                << "张三"
                                << "签到成功：P0001 张三" << true;
    // The entry is the roster's text: it must reach the page as text, never as markup.
    QTest::newRow("checked in, markup in the roster")
        << int(Kind::CheckedIn) << "P0002 <b>李四</b>"
        << ""
        << "P0002"
        << "<b>李四</b>"
        << "签到成功：P0002 &lt;b&gt;李四&lt;/b&gt;" << true;
    // The rest of the line (a department, a phone number) stays on the laptop.
    QTest::newRow("checked in, a whole line in the roster")
        << int(Kind::CheckedIn) << "HL0401 钱多多 销售部 13800138000"
        << ""
        << "hl0401"
        << "钱多多"
        << "签到成功：HL0401 钱多多</p>" << true;
    // For AlreadyCheckedIn, the time the event gives appears in the answer.
    QTest::newRow("already") << int(Kind::AlreadyCheckedIn) << "P0001 张三"
                             << "19:05"
                             << "P0001"
                             << "张三"
                             << "已经签到（19:05）：P0001 张三" << true;
    QTest::newRow("already, a whole line in the roster")
        << int(Kind::AlreadyCheckedIn) << "HL0401 钱多多 销售部 13800138000"
        << "19:05"
        << "HL0401"
        << "钱多多"
        << "已经签到（19:05）：HL0401 钱多多</p>" << true;
    // A failure carries no entry, and the page shows a fixed message for its kind.
    QTest::newRow("not found") << int(Kind::NotFound) << ""
                               << ""
                               << "P0001"
                               << "张三"
                               << "没有找到，请核对工号和姓名" << false;
    QTest::newRow("phone used") << int(Kind::PhoneUsed) << ""
                                << ""
                                << "P0001"
                                << "张三"
                                << "每台手机最多签到 3 人" << false;
    QTest::newRow("closed") << int(Kind::Closed) << ""
                            << ""
                            << "P0001"
                            << "张三"
                            << "签到没有开放" << false;
    QTest::newRow("not saved") << int(Kind::NotSaved) << ""
                               << ""
                               << "P0001"
                               << "张三"
                               << "签到没能保存" << false;
}

void TestHallServer::checkInAnswers()
{
    QFETCH(int, kind);
    QFETCH(QString, entry);
    QFETCH(QString, time);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, good);
    // Every check-in this row makes gets this answer.
    m_event->answer = {Kind(kind), entry, time};
    // checkedIn must fire for CheckedIn alone.
    QSignalSpy checkedIn(m_server.get(), &Hall::Server::checkedIn);

    const QByteArray cookie = phoneCookie();
    QVERIFY(!cookie.isEmpty());
    const quint16 p = port();
    const Reply reply = offMainThread([p, cookie, id, name] {
        return postForm(p, "/checkin", {{"id", id}, {"name", name}}, cookie);
    });
    QCOMPARE(reply.status, 200);
    QVERIFY2(reply.text().contains(shown), qPrintable(reply.text()));
    // The answer's class follows whether the kind is a success.
    QVERIFY(reply.text().contains(good ? "class=\"answer good\"" : "class=\"answer bad\""));
    QVERIFY(!reply.text().contains("<b>李四</b>"));
    QVERIFY(!reply.text().contains("13800138000") && !reply.text().contains("销售部"));
    // no-store keeps the answer, with the person's name, out of any cache.
    QCOMPARE(reply.headers.value("cache-control").value(0), QByteArray("no-store"));
    QCOMPARE(checkedIn.size(), Kind(kind) == Kind::CheckedIn ? 1 : 0);
    // A mistyped entry stays in the form to be corrected; a good one is cleared.
    QCOMPARE(reply.text().contains("value=\"" + id + '"'), !good);
}

void TestHallServer::theEventSeesTheFieldsAndAHashOfThePhonesCookie()
{
    const QByteArray cookie = phoneCookie();
    const QByteArray value = cookie.mid(cookie.indexOf('=') + 1);
    // The cookie's value is 32 characters.
    QCOMPARE(value.size(), 32);
    const quint16 p = port();
    // Each pair is trimmed at its edges only: the full-width P and the inner space stay.
    for (const auto &[id, name] : {std::pair{"  Ｐ0001 ", "张三 "}, std::pair{"P0002", "李 四"}}) {
        const QString i = QString::fromUtf8(id), n = QString::fromUtf8(name);
        const Reply reply = offMainThread([p, cookie, i, n] {
            return postForm(p, "/checkin", {{"id", i}, {"name", n}}, cookie);
        });
        QCOMPARE(reply.status, 200);
    }
    // Another phone: another cookie, another hash.
    const QByteArray other = phoneCookie();
    // Each page load hands out a different cookie.
    QVERIFY(other != cookie);
    offMainThread([p, other] {
        return postForm(p, "/checkin", {{"id", "P0003"}, {"name", "王五"}}, other);
    });

    // Three check-ins reached the event: two from the first cookie and one from the other.
    QCOMPARE(m_event->checkIns.size(), 3);
    // Trimmed at the edges, left as typed inside: the event folds full-width letters itself.
    QCOMPARE(m_event->checkIns[0].id, QStringLiteral("Ｐ0001"));
    QCOMPARE(m_event->checkIns[0].name, QStringLiteral("张三"));
    QCOMPARE(m_event->checkIns[1].name, QStringLiteral("李 四"));
    // The event gets the SHA-256 of the cookie value, in hex, never the value itself.
    const QByteArray hash = QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex();
    QCOMPARE(m_event->checkIns[0].phone, hash);
    QCOMPARE(m_event->checkIns[1].phone, hash);
    QVERIFY(m_event->checkIns[2].phone != hash);
    // The other phone's raw value appears nowhere in what the event got.
    QVERIFY(!m_event->checkIns[2].phone.contains(other.mid(other.indexOf('=') + 1)));
}

void TestHallServer::aCheckInWithoutTheCookieReachesNoOne()
{
    const quint16 p = port();
    // No cookie, a short one, and one of the right length that the server never issued: all three
    // get the page asking for another press, and none reaches the event.
    for (const QByteArray &cookie : {QByteArray(), QByteArray("lumora_phone=forged"),
                                     QByteArray("lumora_phone=") + QByteArray(32, 'Z')}) {
        const Reply reply = offMainThread([p, cookie] {
            return postForm(p, "/checkin", {{"id", "P0001"}, {"name", "张三"}}, cookie);
        });
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.text().contains("请再按一次"));
        // The page hands out a cookie of its own making, for the next press.
        QCOMPARE(reply.cookie("lumora_phone").size(), qsizetype(13 + 32));
        QVERIFY(reply.headers.value("set-cookie").value(0).contains("HttpOnly"));
    }
    QVERIFY(m_event->checkIns.isEmpty());
}

void TestHallServer::failedLookUpsAreLimitedPerPhoneAndPerAddress()
{
    // Every look-up fails, so each one counts against both the cookie and the address.
    m_event->answer = {Kind::NotFound, {}, {}};
    const quint16 p = port();
    const auto tryOnce = [p](const QByteArray &cookie) {
        return offMainThread([p, cookie] {
            return postForm(p, "/checkin", {{"id", "X1"}, {"name", "谁"}}, cookie);
        });
    };
    const QByteArray first = phoneCookie();
    // Five failures from one cookie are all answered.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(tryOnce(first).status, 200);
    // The sixth is refused with 429 before the event is asked.
    const Reply held = tryOnce(first);
    QCOMPARE(held.status, 429);
    QVERIFY(held.text().contains("查找失败的次数太多"));
    QCOMPARE(m_event->checkIns.size(), 5); // the held look-up never reached the event

    // Other phones from the same address go on until the address has failed 20 times.
    for (int phone = 0; phone < 3; ++phone) {
        const QByteArray cookie = phoneCookie();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(tryOnce(cookie).status, 200);
    }
    QCOMPARE(m_event->checkIns.size(), 20);
    // Even a brand-new cookie from that address is refused now, since the address has reached its
    // 20.
    QCOMPARE(tryOnce(phoneCookie()).status, 429);
    QCOMPARE(m_event->checkIns.size(), 20);
}

void TestHallServer::onlyTheBundledPagesAreServed_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("check-in page")
        << QByteArray("GET / HTTP/1.1") << 200 << QByteArray("text/html");
    QTest::newRow("remote page") << QByteArray("GET /remote HTTP/1.1") << 200
                                 << QByteArray("text/html");
    QTest::newRow("remote script")
        << QByteArray("GET /remote.js HTTP/1.1") << 200 << QByteArray("application/javascript");
    // Climbing paths, plain or percent-encoded, and any other file name get 404; only the listed
    // pages exist.
    QTest::newRow("a file of the machine")
        << QByteArray("GET /../../../etc/passwd HTTP/1.1") << 404 << QByteArray("text/plain");
    QTest::newRow("an encoded climb")
        << QByteArray("GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1") << 404 << QByteArray("text/plain");
    QTest::newRow("a settings file")
        << QByteArray("GET /SysInfo.ini HTTP/1.1") << 404 << QByteArray("text/plain");
    // A POST to a page that is served only for GET gets 405.
    QTest::newRow("the page by post") << QByteArray("POST /remote HTTP/1.1\r\nContent-Length: 0")
                                      << 405 << QByteArray("text/plain");
    // Every browser asks for it with every page: answered, with nothing.
    QTest::newRow("the tab's icon")
        << QByteArray("GET /favicon.ico HTTP/1.1") << 204 << QByteArray();
}

void TestHallServer::onlyTheBundledPagesAreServed()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    const quint16 p = port();
    const Reply reply = offMainThread(
        [p, request] { return exchange(p, request + "\r\nHost: 127.0.0.1\r\n\r\n"); });
    QCOMPARE(reply.status, status);
    // startsWith with an empty type always holds, so the 204 row checks no content type.
    QVERIFY(reply.headers.value("content-type").value(0).startsWith(contentType));
    QVERIFY(!reply.body.contains("root:"));
    QCOMPARE(reply.headers.value("x-content-type-options").value(0), QByteArray("nosniff"));
    QCOMPARE(reply.headers.value("cache-control").value(0), QByteArray("no-store"));
    QVERIFY(reply.headers.value("content-security-policy").value(0).contains("default-src 'none'"));
    // Nothing is loaded from elsewhere: no CDN, no web font.
    QVERIFY(!reply.body.contains("http://") && !reply.body.contains("https://"));
}

void TestHallServer::badInputIsAnsweredAndTheServerGoesOn_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("status");

    const QByteArray head = "POST /checkin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                            "application/x-www-form-urlencoded\r\n";
    // The 1 MB body is refused with 413 for its declared length.
    QTest::newRow("a body of 1 MB")
        << head + "Content-Length: 1048576\r\n\r\n" + QByteArray(1 << 20, 'a') << 413;
    QTest::newRow("a request line of garbage")
        << QByteArray("\x16\x03\x01 garbage \xff\xfe\r\n\r\n") << 400;
    // A TLS handshake has no line end for a long while: refused at its first bytes.
    QTest::newRow("a TLS handshake")
        << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) << 400;
    // A request line without its target is 400.
    QTest::newRow("no target") << QByteArray("GET HTTP/1.1\r\n\r\n") << 400;
    // One 64 KB header line and 2,000 small headers are both answered 431.
    QTest::newRow("a header of 64 KB")
        << QByteArray("GET / HTTP/1.1\r\nX-Big: ") + QByteArray(64 * 1024, 'b') + "\r\n\r\n"
        << 431;
    QByteArray manyHeaders = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 2000; ++i)
        manyHeaders += "X-H" + QByteArray::number(i) + ": v\r\n";
    QTest::newRow("2,000 headers") << manyHeaders + "\r\n" << 431;
    QTest::newRow("a chunked body")
        << head + "Transfer-Encoding: chunked\r\n\r\n5\r\nid=P1\r\n0\r\n\r\n"
        << 411;
    // Twenty digits are more than a 64-bit number holds; the answer is still 413, not 400.
    QTest::newRow("a length of digits beyond reason")
        << head + "Content-Length: 99999999999999999999\r\n\r\n"
        << 413;
    // Two Content-Length lines are 400, even when a body follows.
    QTest::newRow("two lengths") << head + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab"
                                 << 400;
    QTest::newRow("a header without a colon")
        << QByteArray("GET / HTTP/1.1\r\nnonsense\r\n\r\n") << 400;
    // A page elsewhere that had its name resolve to this address (DNS rebinding).
    QTest::newRow("another host's name")
        << QByteArray("GET / HTTP/1.1\r\nHost: rebound.example:8080\r\n\r\n") << 400;
    QTest::newRow("no host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 400;
    // An empty form is still answered 200.
    QTest::newRow("no body for the form") << head + "Content-Length: 0\r\n\r\n" << 200;
    QTest::newRow("a body that is not a form")
        << QByteArray("POST /checkin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                      "text/plain\r\nContent-Length: 2\r\n\r\nhi")
        << 400;
    // seq=-1, with no clock and no token, is 400.
    QTest::newRow("a remote tap without its numbers")
        << QByteArray("POST /remote/press HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                      "application/x-www-form-urlencoded\r\nContent-Length: 6\r\n\r\nseq=-1")
        << 400;
}

void TestHallServer::badInputIsAnsweredAndTheServerGoesOn()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, status);
    const quint16 p = port();
    // Each row runs on a fresh server, and the raw bytes go out exactly as they stand.
    const Reply reply = offMainThread([p, raw] { return exchange(p, raw); });
    QCOMPARE(reply.status, status);
    // No row reaches the event.
    QVERIFY(m_event->checkIns.isEmpty());
    const Reply after = offMainThread([p] { return get(p, "/"); });
    QCOMPARE(after.status, 200);
    // The follow-up page still renders the check-in form.
    QVERIFY(after.text().contains("工号"));
}

void TestHallServer::thePinPairsOnePhoneAtATime()
{
    QSignalSpy paired(m_server.get(), &Hall::Server::remotePaired);
    const QString pin = m_server->pin();
    QCOMPARE(pin.size(), 6);
    // Six digits, leading zeros kept: what the operator reads off the console.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(pin).hasMatch(),
             qPrintable(pin));
    const quint16 p = port();
    // The PIN is the console's alone: no page carries it.
    for (const QByteArray path : {"/", "/remote", "/remote.js"}) {
        const Reply reply = offMainThread([p, path] { return get(p, path); });
        QVERIFY(!reply.text().contains(pin));
    }

    QString wrong = pin;
    // Changing the first digit guarantees a wrong PIN.
    wrong[0] = pin[0] == '0' ? '1' : '0';
    QVERIFY(pairRemote(wrong).isEmpty());
    QVERIFY(!m_server->remoteConnected());
    // Without a pairing, the state endpoint answers 403.
    const Reply unpairedState = offMainThread([p] { return get(p, "/remote/state"); });
    QCOMPARE(unpairedState.status, 403);

    const Remote first = pairRemote(pin);
    QVERIFY(!first.isEmpty());
    // The token is 32 characters.
    QCOMPARE(first.token.size(), 32);
    QTRY_COMPARE(paired.size(), 1);
    QCOMPARE(paired[0][0].toString(), kLoopback);
    QVERIFY(m_server->remoteConnected());
    // Pairing has told the event that something changed.
    QVERIFY(m_event->changes > 0);
    const Reply state = offMainThread([p, first] { return get(p, "/remote/state", first.cookie); });
    QCOMPARE(state.status, 200);
    // A fresh pairing: not rolling, pressable, and labelled with what the next press will do.
    QCOMPARE(jsonOf(state).value("nextPress").toString(), QStringLiteral("开始：三等奖"));
    QCOMPARE(jsonOf(state).value("rolling").toBool(), false);
    QCOMPARE(jsonOf(state).value("pressable").toBool(), true);

    // A second phone pairs: the first is no longer heard.
    const Remote second = pairRemote(pin);
    QVERIFY(!second.isEmpty() && second.cookie != first.cookie && second.token != first.token);
    QTRY_COMPARE(paired.size(), 2);
    QCOMPARE(offMainThread([p, first] { return get(p, "/remote/state", first.cookie); }).status,
             403);
    // The first phone's press is refused and never reaches the event.
    QCOMPARE(press(first, 1, phoneClock()).status, 403);
    QCOMPARE(m_event->presses, 0);
    QCOMPARE(offMainThread([p, second] { return get(p, "/remote/state", second.cookie); }).status,
             200);
}

void TestHallServer::tenThousandWrongPinsAreAnsweredAndBounded()
{
    const QString pin = m_server->pin();
    const quint16 p = port();
    std::atomic<int> refused{0}, held{0}, other{0};
    // The whole flood runs off the main thread, with a limit of 300,000 ms.
    runOffMainThread(
        [&] {
            std::vector<std::thread> guessers;
            for (int t = 0; t < 4; ++t) {
                guessers.emplace_back([&, t] {
                    // Four threads split 0 to 9999 by i mod 4, with each guess padded to six
                    // digits.
                    for (int i = t; i < 10'000; i += 4) {
                        QString guess = QString::number(i).rightJustified(6, '0');
                        if (guess == pin)
                            guess = QStringLiteral("999999") == pin ? "999998" : "999999";
                        const Reply reply =
                            postForm(p, "/remote/pair", {{"pin", guess}, {"clock", "1"}});
                        (reply.status == 403 ? refused : reply.status == 429 ? held : other)++;
                    }
                });
            }
            for (auto &guesser : guessers)
                guesser.join();
        },
        300'000);
    // Every one of the 10,000 requests got an answer.
    QCOMPARE(refused + held + other, 10'000);
    QCOMPARE(other.load(), 0);
    // Only the first few were compared at all; the rest were held back unread.
    QVERIFY(refused <= Hall::RemotePairing::kWrongPerAddress);
    // While held back, even the right PIN is not taken: guessing gains nothing.
    QVERIFY(pairRemote(pin).isEmpty());
    QVERIFY(!m_server->remoteConnected());
    // The check-in page is unaffected.
    QCOMPARE(offMainThread([p] { return get(p, "/"); }).status, 200);
}

void TestHallServer::aTapCountsOnceAndOnlyWhileFresh()
{
    const Remote remote = pairRemote(m_server->pin());
    QVERIFY(!remote.isEmpty());
    const quint16 p = port();
    const auto tap = [this, remote](qint64 seq, qint64 clock) { return press(remote, seq, clock); };

    Reply reply = tap(1, phoneClock());
    QCOMPARE(reply.status, 200);
    // done is true: the press reached the event, which now reports rolling with seq 1.
    QCOMPARE(jsonOf(reply).value("done").toBool(), true);
    QCOMPARE(m_event->presses, 1);
    const Reply rolling =
        offMainThread([p, remote] { return get(p, "/remote/state", remote.cookie); });
    QCOMPARE(jsonOf(rolling).value("rolling").toBool(), true);
    QCOMPARE(jsonOf(rolling).value("nextPress").toString(), QStringLiteral("停止"));
    QCOMPARE(jsonOf(rolling).value("seq").toInt(), 1);

    // The same tap again (a retry of the network, a double send): nothing.
    reply = tap(1, phoneClock());
    QCOMPARE(jsonOf(reply).value("done").toBool(), false);
    QCOMPARE(m_event->presses, 1);
    // A tap that took three seconds to arrive: nothing, and the phone is told.
    reply = tap(2, phoneClock() - 3000);
    QCOMPARE(jsonOf(reply).value("done").toBool(), false);
    // The late tap's message tells the phone it came too late.
    QVERIFY(jsonOf(reply).value("message").toString().contains("太晚"));
    QCOMPARE(m_event->presses, 1);
    // An older number arriving after a newer one: nothing.
    reply = tap(2, phoneClock());
    QCOMPARE(m_event->presses, 1);
    // Seq 3 is new and fresh, so it presses.
    reply = tap(3, phoneClock());
    QCOMPARE(jsonOf(reply).value("done").toBool(), true);
    QCOMPARE(m_event->presses, 2);
}

void TestHallServer::aPressWithoutThePairingsTokenDoesNothing_data()
{
    QTest::addColumn<bool>("cookie");
    QTest::addColumn<QString>("token");
    // A form on another page of this machine (another port is the same site to the browser)
    // posts with the remote's cookie, but cannot read the pairing's answer.
    QTest::newRow("the cookie alone") << true << QString();
    QTest::newRow("the cookie and a made-up token") << true << QString(32, QLatin1Char('a'));
    QTest::newRow("the token alone") << false << QStringLiteral("paired");
}

void TestHallServer::aPressWithoutThePairingsTokenDoesNothing()
{
    QFETCH(bool, cookie);
    QFETCH(QString, token);
    const Remote remote = pairRemote(m_server->pin());
    QVERIFY(!remote.isEmpty());
    // The token "paired" in the table means the real token; any other value is sent as it stands.
    Remote forged{cookie ? remote.cookie : QByteArray(), token == "paired" ? remote.token : token};
    const Reply refused = press(forged, 1, phoneClock());
    QCOMPARE(refused.status, 403);
    QCOMPARE(jsonOf(refused).value("done").toBool(), false);
    // The refused press never reached the event.
    QCOMPARE(m_event->presses, 0);
    // The remote's own page, with both, still presses.
    const Reply pressed = press(remote, 2, phoneClock());
    QCOMPARE(pressed.status, 200);
    QCOMPARE(jsonOf(pressed).value("done").toBool(), true);
    QCOMPARE(m_event->presses, 1);
}

void TestHallServer::wrongPinsFromOtherAddressesNeverLockOutTheOperator()
{
    QSignalSpy exposed(m_server.get(), &Hall::Server::pinExposedChanged);
    const QString pin = m_server->pin();
    QString wrong = pin;
    // Changing the last digit guarantees a wrong PIN.
    wrong[5] = pin[5] == '9' ? '8' : '9';
    const quint16 p = port();
    const auto tryPin = [p](const QString &guess, const QString &from) {
        return offMainThread([=] {
            return postForm(p, "/remote/pair",
                            {{"pin", guess}, {"clock", QString::number(phoneClock())}}, {}, from);
        });
    };
    // Five wrong PINs from each of four phones: each is held back after its fifth.
    for (int phone = 1; phone <= 4; ++phone) {
        for (int i = 0; i < Hall::RemotePairing::kWrongPerAddress; ++i)
            QCOMPARE(tryPin(wrong, phoneAddress(phone)).status, 403);
        // Once its own count is reached, an address is held even with the right PIN: 429.
        const Reply held = tryPin(pin, phoneAddress(phone));
        QCOMPARE(held.status, 429);
        QVERIFY(jsonOf(held).value("message").toString().contains("输错 PIN 的次数太多"));
    }
    // Twenty wrong from everyone: the console is told to offer a new PIN …
    QTRY_COMPARE(exposed.size(), 1);
    // The signal carries the new state, true.
    QCOMPARE(exposed[0][0].toBool(), true);
    QVERIFY(m_server->pinExposed());
    // … and the operator's phone, which never failed, pairs with the PIN as it is, at once.
    QElapsedTimer clock;
    clock.start();
    const Reply operatorPhone = tryPin(pin, phoneAddress(9));
    QCOMPARE(operatorPhone.status, 200);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY(m_server->remoteConnected());
    QCOMPARE(m_server->remoteAddress(), phoneAddress(9));
    // A phone that guessed wrong is not heard again with this PIN, even when it is right.
    const Reply guesser = tryPin(pin, phoneAddress(1));
    QCOMPARE(guesser.status, 429);
    // The held guesser is told to wait for a new PIN.
    QVERIFY(jsonOf(guesser).value("message").toString().contains("新的 PIN"));

    // A new PIN: the count starts afresh, the paired phone stays paired, the old PIN is no more.
    m_server->renewPin();
    QVERIFY(!m_server->pinExposed());
    // The renewal emits the second signal, carrying false.
    QCOMPARE(exposed.size(), 2);
    QCOMPARE(exposed[1][0].toBool(), false);
    QVERIFY(m_server->remoteConnected());
    // A new random PIN can equal the old one, so the old PIN is checked for refusal only when it
    // differs.
    if (m_server->pin() != pin)
        QCOMPARE(tryPin(pin, phoneAddress(2)).status, 403);
    QCOMPARE(tryPin(m_server->pin(), phoneAddress(3)).status, 200);
}

void TestHallServer::slowAndIdleConnectionsCostOnlyTheirOwnAddress_data()
{
    // Columns: how many source addresses, how many connections each opens, and whether each sends
    // slowly or sends nothing.
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("perAddress");
    QTest::addColumn<bool>("slow");
    QTest::newRow("64 slow from one address") << 1 << 64 << true;
    QTest::newRow("64 idle from one address") << 1 << 64 << false;
    // More connections than the server has workers, each address within its share.
    QTest::newRow("8 slow from each of 8 addresses") << 8 << 8 << true;
}

void TestHallServer::slowAndIdleConnectionsCostOnlyTheirOwnAddress()
{
    QFETCH(int, addresses);
    QFETCH(int, perAddress);
    QFETCH(bool, slow);
    const quint16 p = port();
    std::vector<std::unique_ptr<HeldConnections>> attack;
    for (int a = 0; a < addresses; ++a) {
        attack.push_back(std::make_unique<HeldConnections>(
            p, phoneAddress(10 + a), perAddress,
            slow ? HeldConnections::Kind::Slow : HeldConnections::Kind::Idle, 20000));
    }
    for (const auto &held : attack)
        QTRY_VERIFY(held->ready());
    // One address keeps its share of connections open, no more.
    for (const auto &held : attack)
        QVERIFY2(held->open() <= Hall::HttpFront::kConnectionsPerAddress,
                 qPrintable(QString::number(held->open())));
    // The first group settles at exactly its share, or at all of its connections when it has
    // fewer.
    QTRY_COMPARE(attack.front()->open(), qMin(perAddress, Hall::HttpFront::kConnectionsPerAddress));

    // Meanwhile a guest checks in from another phone, and the page loads, as if nothing were
    // going on: well within the time a slow request is given before it is cut off.
    const QByteArray cookie = phoneCookie(phoneAddress(1));
    QVERIFY(!cookie.isEmpty());
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer clock;
        clock.start();
        const Reply reply = offMainThread([p, cookie, k] {
            return postForm(p, "/checkin",
                            {{"id", QStringLiteral("P000%1").arg(k + 1)}, {"name", "张三"}}, cookie,
                            phoneAddress(1));
        });
        const qint64 took = clock.elapsed();
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.text().contains("签到成功"));
        // Each check-in must take under a fifth of kRequestDeadlineMs.
        QVERIFY2(took < Hall::HttpFront::kRequestDeadlineMs / 5, qPrintable(QString::number(took)));
    }
    // All three guest check-ins reached the event despite the held connections.
    QCOMPARE(m_event->checkIns.size(), 3);
}

void TestHallServer::onePhoneAddressChecksInAtMostThreePeople()
{
    const quint16 p = port();
    const auto checkIn = [p](const QByteArray &cookie, int k, const QString &from) {
        return offMainThread([=] {
            return postForm(p, "/checkin",
                            {{"id", QStringLiteral("P000%1").arg(k)},
                             {"name", QStringLiteral("名字%1").arg(k)}},
                            cookie, from);
        });
    };
    // Every check-in succeeds, with the typed ID and name as its entry.
    m_event->decide = [](const FakeEvent::CheckIn &call) {
        return Hall::CheckInResult{Kind::CheckedIn, call.id + ' ' + call.name, {}};
    };
    // A private tab for each person: a fresh cookie each time, from one phone's address.
    const QString phone = phoneAddress(1);
    // A new cookie for each person, so only the address ties the three together.
    for (int k = 1; k <= 3; ++k) {
        const Reply reply = checkIn(phoneCookie(phone), k, phone);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.text().contains(QStringLiteral("签到成功：P000%1 名字%1").arg(k)));
    }
    const Reply fourth = checkIn(phoneCookie(phone), 4, phone);
    QCOMPARE(fourth.status, 429);
    // The refusal says why: too many check-ins from one phone.
    QVERIFY(fourth.text().contains("代签到"));
    QVERIFY(!fourth.text().contains("签到成功"));
    QCOMPARE(m_event->checkIns.size(), 3); // the fourth never reached the event
    // checkInsFrom counts the places the address has taken.
    QCOMPARE(m_server->checkInsFrom(phone), 3);
    // One of the three again (a reload, a second tap) takes no new place and is answered.
    QVERIFY(checkIn(phoneCookie(phone), 2, phone).text().contains("签到成功：P0002 名字2"));
    // Another phone has places of its own; the laptop (the staff's) has no limit.
    QCOMPARE(checkIn(phoneCookie(phoneAddress(2)), 4, phoneAddress(2)).status, 200);
    // Five more from kLoopback, the laptop here, all pass.
    for (int k = 5; k <= 9; ++k)
        QCOMPARE(checkIn(phoneCookie(), k, kLoopback).status, 200);
    // Across a stop and a start of check-in, the phone's places stay taken.
    const quint16 before = p;
    // The same Server object is stopped and restarted on the same port.
    m_server->stop();
    QVERIFY(m_server->start(kLoopback, before));
    const quint16 again = port();
    // A cookie the server never issued, sent from the full address, is refused 429: the address's
    // three places still count after the restart.
    const Reply afterRestart = offMainThread([again, phone] {
        return postForm(again, "/checkin", {{"id", "P0008"}, {"name", "名字8"}},
                        "lumora_phone=" + QByteArray(32, 'a'), phone);
    });
    QCOMPARE(afterRestart.status, 429);
}

void TestHallServer::aBusyUiThreadIsAnsweredPleaseRetry()
{
    // The UI thread is held (a long journal write, a modal loop gone wrong) beyond the wait.
    m_event->decide = [](const FakeEvent::CheckIn &) {
        // Sleeps 500 ms past kBridgeWaitMs, so the server gives up waiting and answers 503 first.
        QThread::msleep(Hall::Server::kBridgeWaitMs + 500);
        return Hall::CheckInResult{Kind::CheckedIn, QStringLiteral("P0001 张三"), {}};
    };
    const QByteArray cookie = phoneCookie();
    const quint16 p = port();
    const Reply reply = offMainThread([p, cookie] {
        return postForm(p, "/checkin", {{"id", "P0001"}, {"name", "张三"}}, cookie);
    });
    QCOMPARE(reply.status, 503);
    QVERIFY(reply.text().contains("请稍后再按一次"));
    // The event goes on to return CheckedIn, yet the guest is never told of success.
    QVERIFY(!reply.text().contains("签到成功"));
}

void TestHallServer::stopReturnsWithRequestsInFlight()
{
    const quint16 p = port();
    const QByteArray cookie = phoneCookie();
    std::atomic<int> finished{0};
    std::vector<std::thread> clients;
    // Joined however the test ends: a failed check returns early.
    const std::unique_ptr<void, std::function<void(void *)>> joinAll(&clients, [&clients](void *) {
        for (auto &client : clients) {
            if (client.joinable())
                client.join();
        }
    });
    // Connections that never finish their request …
    for (int i = 0; i < 6; ++i) {
        clients.emplace_back([p, &finished] {
            // 100 bytes are promised and only 3 sent, so these stay open until the client's 8000
            // ms limit or until the server closes them.
            exchange(p, "POST /checkin HTTP/1.1\r\nContent-Length: 100\r\n\r\nid=", 8000);
            ++finished;
        });
    }
    // … and check-ins waiting for the UI thread, which stops the server at the first of them.
    QElapsedTimer stopping;
    qint64 stopTook = -1;
    // The first check-in to reach the event stops the server from inside the event's call, timing
    // how long stop() takes.
    m_event->decide = [&](const FakeEvent::CheckIn &) {
        if (stopTook < 0) {
            stopping.start();
            m_server->stop();
            stopTook = stopping.elapsed();
        }
        // Every check-in, including those after the stop, is answered CheckedIn.
        return Hall::CheckInResult{Kind::CheckedIn, QStringLiteral("P0001 张三"), {}};
    };
    for (int i = 0; i < 6; ++i) {
        clients.emplace_back([p, cookie, &finished] {
            postForm(p, "/checkin", {{"id", "P0001"}, {"name", "张三"}}, cookie);
            ++finished;
        });
    }
    QTRY_VERIFY_WITH_TIMEOUT(stopTook >= 0, 10000);
    // The stop has taken effect by the time stopTook is set.
    QVERIFY(!m_server->isRunning());
    // Well within the time a slow request is given, which stop() does not wait out.
    QVERIFY2(stopTook < 4000, qPrintable(QString::number(stopTook)));
    // All 12 clients return: the six stalled ones and the six waiting on the event.
    QTRY_COMPARE_WITH_TIMEOUT(finished.load(), 12, 15000);
    // The port is free again at once.
    QVERIFY(m_server->start(kLoopback, p));
    QCOMPARE(m_server->port(), p);
}

void TestHallServer::aTakenPortIsReplacedByTheNextFree()
{
    QTcpServer squatter;
    // Port 0 lets the system pick a free port for the squatter.
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    const quint16 taken = squatter.serverPort();
    QVERIFY(m_server->start(kLoopback, taken));
    QVERIFY(m_server->port() != taken);
    // portReplaced reports the port that was asked for, and url() carries the port actually used.
    QCOMPARE(m_server->portReplaced(), taken);
    QVERIFY(m_server->url().endsWith(QStringLiteral(":%1/").arg(m_server->port())));
    const quint16 p = m_server->port();
    // The replacement port serves the page.
    QCOMPARE(offMainThread([p] { return get(p, "/"); }).status, 200);
}

void TestHallServer::anAddressTheMachineLacksIsRefused()
{
    QSignalSpy errors(m_server.get(), &Hall::Server::errorOccurred);
    // A documentation address (TEST-NET-1): never one of this machine's.
    QVERIFY(!m_server->start(QStringLiteral("192.0.2.1")));
    QVERIFY(!m_server->isRunning());
    // A failed start emits exactly one errorOccurred.
    QCOMPARE(errors.size(), 1);
    QVERIFY(m_server->lastError().contains(QStringLiteral("本机没有地址 192.0.2.1")));
    // A string that is no address at all is refused too.
    QVERIFY(!m_server->start(QStringLiteral("not an address")));
}

QTEST_GUILESS_MAIN(TestHallServer)
#include "tst_hall_server.moc"
