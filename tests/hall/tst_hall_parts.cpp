/*
 * Checks the hall's socket-free pieces one at a time with Qt Test: the request guard and parsers,
 * the failure limits and the growing lockout, the remote pairing and its PIN, the per-address
 * check-in quota, the guest page text, the QR image, the address helpers and the operator's status
 * lines. Each slot builds its object or calls its free function directly and compares the result,
 * and each _data slot feeds table rows to the slot of the same name. Times are passed in as plain
 * millisecond numbers, so every window and hold can be traced without waiting on a clock. Only the
 * address tests touch the machine itself: its interfaces and, through ProgramDir, the program
 * directory.
 */
#include <QFile>
#include <QImage>
#include <QTest>

#include "hall/check_in_quota.h"
#include "hall/failure_limit.h"
#include "hall/hall_routes.h"
#include "hall/hall_status.h"
#include "hall/http_front.h"
#include "hall/http_message.h"
#include "hall/network_addresses.h"
#include "hall/pages.h"
#include "hall/qr_image.h"
#include "hall/remote_pairing.h"
#include "hall/request_guard.h"
#include "support/program_dir.h"

using Hall::RequestGuard::Verdict;
namespace Addresses = Hall::NetworkAddresses;

// The hall's rules that need no socket: what a request may be, the limits, the pairing, the
// QR code, the addresses offered and remembered, the operator's warnings.
class TestHallParts : public QObject
{
    Q_OBJECT

private slots:
    void requestGuard_data();
    void requestGuard();
    void formFields();
    void theHostMustBeTheServers_data();
    void theHostMustBeTheServers();
    void failuresAreHeldForTheirWindow();
    void aTapIsTimedByThePhonesClockAsMeasuredAtPairing();
    void aNewPairingEndsTheOldOne();
    void wrongPinsHoldBackTheirAddressLongerEachTime();
    void anExposedPinIsStillTakenFromAnAddressThatNeverFailed();
    void onePhoneAddressHasThreePlaces();
    void thePageShowsTheIdAndTheNameAlone_data();
    void thePageShowsTheIdAndTheNameAlone();
    void aWholeRequestIsReadAsThePagesSeeIt();
    void constantTimeEquals_data();
    void constantTimeEquals();
    void qrImageKeepsItsQuietZoneDarkOnLight();
    void theDefaultRoutesInterface_data();
    void theDefaultRoutesInterface();
    void addressesOffered();
    void theMachinesAddresses();
    void theChoiceIsRememberedInTheProgramDirectory();
    void theQuietWarningComesAfterTwoMinutesWithoutAPhone();
};

// Each row gives the bytes received so far, the verdict the guard must reach, and, for a Whole
// verdict, how many bytes make up the one request. The length is compared only for Whole, so every
// other row carries 0.
void TestHallParts::requestGuard_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("length");

    // A GET ends at its blank line, so its whole length is the head alone. The POST head promises
    // five body bytes, which the rows below either add or withhold.
    const QByteArray get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    const QByteArray post = "POST /checkin HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
    QTest::newRow("a whole GET") << get << int(Verdict::Whole) << int(get.size());
    // Bytes of a pipelined request behind the first are left for later: the expected length stays
    // get.size(), not the size of the buffer.
    QTest::newRow("a GET and the next request behind it") << get + "GET /remote HTTP/1.1\r\n\r\n"
                                                          << int(Verdict::Whole) << int(get.size());
    QTest::newRow("half a head") << QByteArray("GET / HTTP/1.1\r\nHo") << int(Verdict::NeedMore)
                                 << 0;
    QTest::newRow("nothing yet") << QByteArray() << int(Verdict::NeedMore) << 0;
    QTest::newRow("a head, the body to come") << post + "id=" << int(Verdict::NeedMore) << 0;
    // The length counts head and body together: post.size() plus the five bytes of id=P1.
    QTest::newRow("a head and its body")
        << post + "id=P1" << int(Verdict::Whole) << int(post.size() + 5);
    // At 9000 bytes with no blank line yet, the head is refused before its end arrives, instead of
    // waiting for more.
    QTest::newRow("a head of 9 KB, unfinished")
        << "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'x') << int(Verdict::HeadTooLarge) << 0;
    QTest::newRow("garbage before the head ends")
        << QByteArray("\x01\x02\x03\r\nmore") << int(Verdict::Malformed) << 0;
    QTest::newRow("a method in lower case")
        << QByteArray("get / HTTP/1.1\r\n\r\n") << int(Verdict::Malformed) << 0;
    QTest::newRow("a target that is no path")
        << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << int(Verdict::Malformed) << 0;
    QTest::newRow("HTTP/2 spoken as text")
        << QByteArray("GET / HTTP/2.0\r\n\r\n") << int(Verdict::Malformed) << 0;
    // The verdict comes from the declared length alone, before any body byte has arrived.
    QTest::newRow("a body of 4 KB and one byte")
        << QByteArray("POST /checkin HTTP/1.1\r\nContent-Length: 4097\r\n\r\n")
        << int(Verdict::BodyTooLarge) << 0;
    QTest::newRow("a negative length")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << int(Verdict::Malformed)
        << 0;
    // Without Content-Length the body's end is unknown, so a chunked body gets a verdict of its
    // own rather than Malformed.
    QTest::newRow("a chunked body") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: "
                                                  "chunked\r\n\r\n")
                                    << int(Verdict::LengthRequired) << 0;
    // Refused at the first bytes that no request line begins with, not at a line end that a
    // binary client may never send.
    QTest::newRow("a TLS handshake's first bytes")
        << QByteArray("\x16\x03\x01\x02\x00", 5) << int(Verdict::Malformed) << 0;
    // A run of capitals with no space after it is refused as it stands, with no line end in sight.
    QTest::newRow("a method without its blank")
        << QByteArray("GETTINGLONGER") << int(Verdict::Malformed) << 0;
    // The target must begin with '/', so an 'x' after the space is already enough to refuse.
    QTest::newRow("a target that is no path, unfinished")
        << QByteArray("GET x") << int(Verdict::Malformed) << 0;
    // A prefix that could still become a valid request line is NeedMore, not Malformed; the rows
    // above can never become one.
    QTest::newRow("the first bytes of a GET") << QByteArray("GE") << int(Verdict::NeedMore) << 0;
    QTest::newRow("a request line unfinished")
        << QByteArray("POST /checkin HT") << int(Verdict::NeedMore) << 0;
}

// The verdict is compared as an int, so the enum needs no QTest printing. The length matters only
// once the guard says Whole.
void TestHallParts::requestGuard()
{
    QFETCH(QByteArray, received);
    QFETCH(int, verdict);
    QFETCH(int, length);
    const auto seen = Hall::RequestGuard::inspect(received);
    QCOMPARE(int(seen.verdict), verdict);
    if (seen.verdict == Verdict::Whole)
        QCOMPARE(seen.length, qsizetype(length));
}

// '+' decodes to a space and percent escapes decode as UTF-8 bytes; the spaces in the value are
// kept. For a repeated name the lookup gives the first value. A key without '=' is still present,
// and a lone '%' that begins no escape stays as it is.
void TestHallParts::formFields()
{
    const auto form = Hall::parseForm("id=+P0001+&name=%E5%BC%A0%E4%B8%89&name=second&empty&x=%");
    QCOMPARE(form.value("id"), QStringLiteral(" P0001 "));
    QCOMPARE(form.value("name"), QStringLiteral("张三"));
    QVERIFY(form.contains("empty"));
    QCOMPARE(form.value("x"), QStringLiteral("%"));
    // cookieValue matches whole cookie names and trims the space before ';'. A name that merely
    // ends with the wanted one yields an empty array.
    QCOMPARE(Hall::cookieValue("a=1; lumora_phone=abc ; b=2", "lumora_phone"), QByteArray("abc"));
    QCOMPARE(Hall::cookieValue("xlumora_phone=abc", "lumora_phone"), QByteArray());
    // The apostrophe becomes a numeric reference and the ampersand is escaped too, so both text
    // and quoted attributes are covered.
    QCOMPARE(Hall::htmlEscaped("<a href=\"x\">'&"),
             QStringLiteral("&lt;a href=&quot;x&quot;&gt;&#39;&amp;"));
}

// The Host header must name the server's own address, with an optional port made of digits. An
// address that merely starts with it, a name, a lettered port or an empty port is refused.
void TestHallParts::theHostMustBeTheServers_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("address and port") << QByteArray("192.168.8.20:8080") << true;
    QTest::newRow("address alone") << QByteArray("192.168.8.20") << true;
    QTest::newRow("another address") << QByteArray("192.168.8.21:8080") << false;
    QTest::newRow("a name") << QByteArray("lumora.example:8080") << false;
    QTest::newRow("a longer address") << QByteArray("192.168.8.200") << false;
    QTest::newRow("a port of letters") << QByteArray("192.168.8.20:http") << false;
    QTest::newRow("an empty port") << QByteArray("192.168.8.20:") << false;
    QTest::newRow("none") << QByteArray() << false;
}

void TestHallParts::theHostMustBeTheServers()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, allowed);
    QCOMPARE(Hall::namesHost(host, QStringLiteral("192.168.8.20")), allowed);
}

void TestHallParts::failuresAreHeldForTheirWindow()
{
    // At most 3 failures per key within a 60,000 ms window.
    Hall::FailureLimit limit(3, 60'000);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!limit.blocked("phone", 1000 + i));
        limit.addFailure("phone", 1000 + i);
    }
    QVERIFY(limit.blocked("phone", 1003));
    QVERIFY(!limit.blocked("another phone", 1003));
    // The failures sit at 1000, 1001 and 1002. The oldest leaves at 1000 + 60,000 = 61,000, so
    // from 31,000 the wait is 30,000.
    QCOMPARE(limit.waitFor("phone", 31'000), qint64(30'000));
    // 60,999 is still inside the oldest failure's window.
    QVERIFY(limit.blocked("phone", 60'999));
    QVERIFY(!limit.blocked("phone", 61'000)); // the oldest failure has left the window
    // A flood of made-up keys does not grow it without end, nor hold back a real key.
    for (int i = 0; i < 20'000; ++i)
        limit.addFailure(QString::number(i), 70'000);
    // Three failures of a fresh key after the flood still block that key.
    for (int i = 0; i < 3; ++i)
        limit.addFailure("late phone", 200'000);
    QVERIFY(limit.blocked("late phone", 200'001));
}

void TestHallParts::aTapIsTimedByThePhonesClockAsMeasuredAtPairing()
{
    Hall::RemotePairing pairing("123456");
    QByteArray token;
    // The phone's clock is an hour behind the server's; what counts is the offset.
    const qint64 server = 10'000'000, phoneBehind = server - 3'600'000;
    // Pairing records the offset between the phone's clock and the server's, 3,600,000 ms here.
    // Each tap's phone time plus that offset gives the moment it was sent, measured by the
    // server's clock.
    QCOMPARE(pairing.pair("123456", "10.0.0.5", phoneBehind, server, &token),
             Hall::RemotePairing::PairOutcome::Paired);
    using Tap = Hall::RemotePairing::TapOutcome;
    // Sent at server + 5000 and arriving at + 5100, the tap was 100 ms on the way: accepted.
    QCOMPARE(pairing.tap(token, 1, phoneBehind + 5000, server + 5100), Tap::Accepted);
    // Sent at + 6000 and arriving at + 8100, the tap was 2100 ms on the way: late.
    QCOMPARE(pairing.tap(token, 2, phoneBehind + 6000, server + 8100), Tap::Late);
    // At 1900 ms on the way the tap is still in time, so the limit lies between 1900 and 2100 ms.
    QCOMPARE(pairing.tap(token, 3, phoneBehind + 9000, server + 10'900), Tap::Accepted);
    // The same sequence number again is Repeated, however fresh its times.
    QCOMPARE(pairing.tap(token, 3, phoneBehind + 9000, server + 10'900), Tap::Repeated);
    // Any token other than the one pair() wrote is NotPaired.
    QCOMPARE(pairing.tap("not the token", 4, phoneBehind + 9000, server + 9000), Tap::NotPaired);
    QCOMPARE(pairing.lastSeq(), qint64(3));
}

// A right PIN from a second address pairs it, and the first token stops counting. "42" is not
// "000042", because the PIN is compared as text with its leading zeros. A wrong PIN leaves the
// current pairing alone.
void TestHallParts::aNewPairingEndsTheOldOne()
{
    Hall::RemotePairing pairing("000042");
    QByteArray first, second;
    using Pair = Hall::RemotePairing::PairOutcome;
    QCOMPARE(pairing.pair("000042", "10.0.0.5", 0, 0, &first), Pair::Paired);
    QCOMPARE(pairing.pair("000042", "10.0.0.6", 0, 0, &second), Pair::Paired);
    QVERIFY(!pairing.isPaired(first));
    QVERIFY(pairing.isPaired(second));
    QCOMPARE(pairing.phoneAddress(), QStringLiteral("10.0.0.6"));
    QCOMPARE(pairing.pair("42", "10.0.0.7", 0, 0, &first), Pair::WrongPin);
    QVERIFY(pairing.isPaired(second));
    // An empty token is never paired, even while a pairing is live.
    QVERIFY(!pairing.isPaired(QByteArray()));
    // PINs are six digits from the system's source.
    const QByteArray pin = Hall::RemotePairing::makePin();
    QCOMPARE(pin.size(), 6);
    for (char c : pin)
        QVERIFY(c >= '0' && c <= '9');
}

void TestHallParts::wrongPinsHoldBackTheirAddressLongerEachTime()
{
    // Five failures within 60,000 ms hold an address. Each new hold doubles the last one, up to
    // 600,000 ms.
    Hall::GrowingLockout lockout(5, 60'000, 600'000);
    const auto fail = [&](qint64 at) {
        for (int i = 0; i < 5; ++i)
            lockout.addFailure("10.0.0.5", at + i);
    };
    fail(0);
    // The fifth failure is at 4, so the hold runs 60,000 ms from there, until 60,004.
    QCOMPARE(lockout.waitFor("10.0.0.5", 4), qint64(60'000));
    QCOMPARE(lockout.waitFor("10.0.0.6", 4), qint64(0));
    QVERIFY(lockout.hasFailed("10.0.0.5") && !lockout.hasFailed("10.0.0.6"));
    // Failures while held are not counted; after the hold, the next five hold twice as long.
    lockout.addFailure("10.0.0.5", 30'000);
    // The hold has ended by 64,004, and the failure at 30,000, made while held, started no new
    // count.
    QCOMPARE(lockout.waitFor("10.0.0.5", 64'004), qint64(0));
    fail(70'000);
    // Second hold: twice 60,000.
    QCOMPARE(lockout.waitFor("10.0.0.5", 70'004), qint64(120'000));
    fail(200'000);
    // Third hold: 240,000. The hold from 70,004 had ended at 190,004, before these failures.
    QCOMPARE(lockout.waitFor("10.0.0.5", 200'004), qint64(240'000));
    fail(500'000);
    // The failures at 500,000 come after the third hold ended at 440,004, so they make a fourth
    // hold of 480,000 ending at 980,004. The fifth hold would be 960,000 and is cut to 600,000.
    fail(1'200'000);
    QCOMPARE(lockout.waitFor("10.0.0.5", 1'200'004), qint64(600'000)); // no longer than the longest
    // Failures spread beyond the window never add up to a hold.
    for (int i = 0; i < 20; ++i)
        lockout.addFailure("10.0.0.7", i * 20'000);
    // Failures 20,000 ms apart: no more than four can fall inside any 60,000 ms window, never
    // five.
    QCOMPARE(lockout.waitFor("10.0.0.7", 400'000), qint64(0));
}

void TestHallParts::anExposedPinIsStillTakenFromAnAddressThatNeverFailed()
{
    using Pair = Hall::RemotePairing::PairOutcome;
    Hall::RemotePairing pairing("314159");
    QByteArray token;
    // Each address gives one wrong PIN. pinExposed stays false until the last of the kWrongOverall
    // wrong PINs.
    for (int i = 0; i < Hall::RemotePairing::kWrongOverall; ++i) {
        QVERIFY(!pairing.pinExposed());
        const QString address = QStringLiteral("10.0.1.%1").arg(i);
        QCOMPARE(pairing.pair("000000", address, 0, 1000 + i, &token), Pair::WrongPin);
    }
    QVERIFY(pairing.pinExposed());
    // One wrong PIN each, so none is held by its own count: the exposed PIN holds them.
    QCOMPARE(pairing.pair("314159", "10.0.1.0", 0, 2000, &token), Pair::TooManyTries);
    // The exposed PIN gives the address a positive wait, not just a refusal.
    QVERIFY(pairing.waitFor("10.0.1.0", 2000) > 0);
    QCOMPARE(pairing.pair("314159", "10.0.2.1", 0, 2000, &token), Pair::Paired);
    QVERIFY(pairing.isPaired(token));
    // A new PIN: everyone may try again; the old PIN is no longer taken, the phone stays paired.
    pairing.setPin("271828");
    QVERIFY(!pairing.pinExposed());
    QCOMPARE(pairing.waitFor("10.0.1.0", 2000), qint64(0));
    QVERIFY(pairing.isPaired(token));
    QCOMPARE(pairing.pair("314159", "10.0.1.0", 0, 3000, &token), Pair::WrongPin);
}

void TestHallParts::onePhoneAddressHasThreePlaces()
{
    using Place = Hall::CheckInQuota::Place;
    Hall::CheckInQuota quota;
    // Staff addresses have no limit: reserve answers Free for them.
    quota.setStaffAddresses({QStringLiteral("192.168.8.20")});
    // Two asked at once for new people: both places held until their answers.
    QCOMPARE(quota.reserve("10.0.0.5", "p1"), Place::Held);
    QCOMPARE(quota.reserve("10.0.0.5", "p2"), Place::Held);
    QCOMPARE(quota.reserve("10.0.0.5", "p3"), Place::Held);
    // Each phone address has three places, held or taken, so a fourth request asks in vain.
    QCOMPARE(quota.reserve("10.0.0.5", "p4"), Place::Refused);
    quota.settle("10.0.0.5", "p1", true);
    quota.settle("10.0.0.5", "p2", false); // not found: the place is free again
    quota.settle("10.0.0.5", "p3", true);
    // Only the two settled with true take places.
    QCOMPARE(quota.count("10.0.0.5"), 2);
    // Free: a person already checked in from this address costs no new place.
    QCOMPARE(quota.reserve("10.0.0.5", "p1"), Place::Free); // checked in already
    QCOMPARE(quota.reserve("10.0.0.5", "p4"), Place::Held);
    quota.settle("10.0.0.5", "p4", true);
    // p1, p3 and p4 now fill the three places.
    QCOMPARE(quota.reserve("10.0.0.5", "p5"), Place::Refused);
    QCOMPARE(quota.count("10.0.0.5"), 3);
    // Another phone, and the laptop, which has no limit.
    QCOMPARE(quota.reserve("10.0.0.6", "p5"), Place::Held);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(quota.reserve("192.168.8.20", QString::number(i)), Place::Free);
}

void TestHallParts::thePageShowsTheIdAndTheNameAlone_data()
{
    // Columns: the roster entry, the ID and name as typed, and the text the page must show.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a .vok line with a department and a phone") << "HL0401 钱多多 销售部 13800138000"
                                                               << "HL0401"
                                                               << "钱多多"
                                                               << "HL0401 钱多多";
    // A full-width, lower-case ID and a name with a leading space still match. The shown text
    // takes the roster's spelling.
    QTest::newRow("typed on a Chinese keyboard: the roster's spelling")
        << "HL0401 钱多多 销售部" << QStringLiteral("ｈｌ０４０１") << QStringLiteral(" 钱多多")
        << "HL0401 钱多多";
    QTest::newRow("a name of two words") << "E003 Li Ming 研发部"
                                         << "e003"
                                         << "li ming"
                                         << "E003 Li Ming";
    // The ID need not come first: it is found among the entry's words.
    QTest::newRow("a sheet's entry, the ID among its columns") << "销售部 HL0401 钱多多 13800138000"
                                                               << "HL0401"
                                                               << "钱多多"
                                                               << "HL0401 钱多多";
    // When the entry has no ID, the typed one is shown beside the roster's name.
    QTest::newRow("a sheet's entry without the ID") << "钱多多 销售部"
                                                    << "A-8"
                                                    << "钱多多"
                                                    << "A-8 钱多多";
    // When nothing matches, only what the guest typed is shown, so nothing else from the line
    // reaches the page.
    QTest::newRow("nothing of the entry matches: what was typed, never the line")
        << "HL0401 钱多多 13800138000"
        << "X1"
        << "谁"
        << "X1 谁";
}

// personShown and the page built from a CheckedIn result must agree. The page is the success
// prefix followed by the shown text, with the entry's phone number and department left out.
void TestHallParts::thePageShowsTheIdAndTheNameAlone()
{
    QFETCH(QString, entry);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(Hall::Pages::personShown(entry, id, name), shown);
    const QString page =
        Hall::Pages::guestAnswerFor({Hall::CheckInResult::Kind::CheckedIn, entry, {}}, id, name);
    QCOMPARE(page, QStringLiteral("签到成功：") + shown);
    QVERIFY(!page.contains("13800138000") && !page.contains("部"));
}

void TestHallParts::aWholeRequestIsReadAsThePagesSeeIt()
{
    // The header name matches in any case (HOST), the query is cut from the path, and the phone
    // cookie on a second, lower-case Cookie line is still found through cookieHeader.
    const Hall::HttpRequest request = Hall::parseRequest(
        "POST /checkin?x=1 HTTP/1.1\r\nHOST: 127.0.0.1:8080\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nCookie: a=1\r\ncookie: lumora_phone=p\r\n"
        "Content-Length: 5\r\n\r\nid=P1",
        "10.0.0.5");
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/checkin"));
    QCOMPARE(request.host, QByteArray("127.0.0.1:8080"));
    QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(Hall::cookieValue(request.cookieHeader, "lumora_phone"), QByteArray("p"));
    QCOMPARE(request.body, QByteArray("id=P1"));
    // The peer address comes from the second argument, not from the bytes.
    QCOMPARE(request.remoteAddress, QStringLiteral("10.0.0.5"));

    Hall::HttpAnswer answer;
    answer.body = "<p>页</p>";
    answer.setCookies = {"a=1; Path=/", "b=2"};
    // false means a GET, so the body follows the head.
    const QByteArray get = Hall::formatAnswer(answer, false);
    QVERIFY(get.startsWith("HTTP/1.1 200 OK\r\n"));
    // Content-Length matches the size of the body.
    QVERIFY(get.contains("\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n"));
    // Each cookie gets its own Set-Cookie line, in the given order.
    QVERIFY(get.contains("\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n"));
    QVERIFY(get.contains("\r\nConnection: close\r\n\r\n"));
    QVERIFY(get.endsWith(answer.body));
    // HEAD: the same head, no body.
    const QByteArray head = Hall::formatAnswer(answer, true);
    QVERIFY(head.endsWith("\r\n\r\n"));
    // A HEAD answer keeps the same head as GET, Content-Length included, and drops only the body.
    QCOMPARE(head.size(), get.size() - answer.body.size());
}

void TestHallParts::constantTimeEquals_data()
{
    // Two arrays are equal only when their lengths and every byte agree, so a prefix differs and
    // two empty arrays are equal.
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << QByteArray("123456") << QByteArray("123456") << true;
    QTest::newRow("last digit") << QByteArray("123456") << QByteArray("123457") << false;
    QTest::newRow("first digit") << QByteArray("023456") << QByteArray("123456") << false;
    QTest::newRow("a prefix") << QByteArray("12345") << QByteArray("123456") << false;
    QTest::newRow("empty and empty") << QByteArray() << QByteArray() << true;
    QTest::newRow("empty and a PIN") << QByteArray() << QByteArray("123456") << false;
}

void TestHallParts::constantTimeEquals()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(Hall::constantTimeEquals(a, b), equal);
}

void TestHallParts::qrImageKeepsItsQuietZoneDarkOnLight()
{
    const QImage code = Hall::qrImage(QStringLiteral("http://192.168.8.20:8080/"));
    QVERIFY(!code.isNull());
    QCOMPARE(code.width(), code.height());
    // One pixel per module, with a quiet zone of 4 on each side, so the modules across are the
    // width less 8.
    const int modules = code.width() - 8;
    // Version v has 17 + 4v modules.
    QCOMPARE((modules - 17) % 4, 0); // 21, 25, 29 … modules: a QR version's size
    const auto dark = [&code](int x, int y) { return qGray(code.pixel(x, y)) < 128; };
    QCOMPARE(qGray(code.pixel(0, 0)), 255); // light, not transparent or grey
    // Four pixels in from every edge are light.
    for (int i = 0; i < code.width(); ++i) {
        for (int q = 0; q < 4; ++q) {
            QVERIFY(!dark(i, q) && !dark(q, i));
            QVERIFY(!dark(i, code.height() - 1 - q) && !dark(code.width() - 1 - q, i));
        }
    }
    // The three finder patterns, one module inside the quiet zone: dark ring, light ring, dark
    // core.
    for (const QPoint corner :
         {QPoint(4, 4), QPoint(4 + modules - 7, 4), QPoint(4, 4 + modules - 7)}) {
        // In each finder pattern, the outer corners at offsets 0 and 6 are dark, the ring at 1 is
        // light and the centre at 3 is dark.
        QVERIFY(dark(corner.x(), corner.y()) && dark(corner.x() + 6, corner.y() + 6));
        QVERIFY(!dark(corner.x() + 1, corner.y() + 1));
        QVERIFY(dark(corner.x() + 3, corner.y() + 3));
    }
    // The bottom-right corner holds no finder pattern: of its first two diagonal modules, at least
    // one is light.
    QVERIFY(!dark(4 + modules - 7, 4 + modules - 7) || !dark(4 + modules - 6, 4 + modules - 6));
    // A longer address, a larger code; beyond what a QR code holds, none.
    QVERIFY(Hall::qrImage(QStringLiteral("http://192.168.8.20:8080/") + QString(100, 'x')).width() >
            code.width());
    // 5000 characters exceed what any QR version holds, so the image is null.
    QVERIFY(Hall::qrImage(QString(5000, QLatin1Char('x'))).isNull());
}

void TestHallParts::theDefaultRoutesInterface_data()
{
    // Rows follow the kernel's route table format. A default route has destination 00000000, and
    // flag bit 0001 marks a route as up.
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("interface");
    const QByteArray header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // wlan0 has destination 00000000 with flags 0003 (up, through a gateway). eth0's route is not
    // a default one.
    QTest::newRow("wifi holds the default route")
        << header + "eth0\t0010A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                    "wlan0\t00000000\t0108A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        << "wlan0";
    QTest::newRow("no default route")
        << header + "eth0\t0010A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        << "";
    // Flags 0002 lack the up bit, so this route is passed over.
    QTest::newRow("a default route that is down")
        << header + "eth1\t00000000\t0108A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
        << "";
    // With no usable default route, or no table at all, the answer is an empty string.
    QTest::newRow("empty") << QByteArray() << "";
}

void TestHallParts::theDefaultRoutesInterface()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, interface);
    QCOMPARE(Addresses::defaultRouteInterface(table), interface);
}

void TestHallParts::addressesOffered()
{
    // Each Choice holds an address, its label and whether it is present.
    const QList<Addresses::Choice> machine{{"192.168.1.9", "192.168.1.9（eth0）", true},
                                           {"10.0.0.3", "10.0.0.3（wlan0）", true},
                                           {"127.0.0.1", "127.0.0.1 本机（测试）", true}};
    const auto addresses = [](const QList<Addresses::Choice> &list) {
        QStringList out;
        for (const auto &choice : list)
            out << choice.address;
        return out;
    };
    // With nothing remembered, the default route's address goes first. The others keep their
    // order, with loopback last.
    QCOMPARE(addresses(Addresses::offered(machine, {}, "10.0.0.3")),
             QStringList({"10.0.0.3", "192.168.1.9", "127.0.0.1"}));
    // A remembered address goes first, ahead of the default route's.
    QCOMPARE(addresses(Addresses::offered(machine, "192.168.1.9", "10.0.0.3")),
             QStringList({"192.168.1.9", "10.0.0.3", "127.0.0.1"}));
    // Remembered from another evening on another network: still offered first, marked.
    const auto gone = Addresses::offered(machine, "172.16.4.4", "10.0.0.3");
    QCOMPARE(addresses(gone), QStringList({"172.16.4.4", "192.168.1.9", "10.0.0.3", "127.0.0.1"}));
    // A remembered address the machine lacks is added with present false and a label saying so.
    QVERIFY(!gone.first().present);
    QCOMPARE(gone.first().label, QStringLiteral("172.16.4.4（本机已没有这个地址）"));
}

// The real interfaces: loopback is listed last, and link-local 169.254 addresses and IPv6 ones
// (any with a colon) are left out.
void TestHallParts::theMachinesAddresses()
{
    const QList<Addresses::Choice> choices = Addresses::available();
    QVERIFY(!choices.isEmpty());
    QCOMPARE(choices.last().address, QStringLiteral("127.0.0.1"));
    QVERIFY(choices.last().label.contains(QStringLiteral("本机（测试）")));
    for (const auto &choice : choices) {
        QVERIFY(!choice.address.startsWith(QStringLiteral("169.254.")));
        QVERIFY(!choice.address.contains(QLatin1Char(':')));
    }
    const QString fallback = Addresses::defaultAddress();
    // On this machine the fallback address is not loopback.
    QVERIFY(fallback != QStringLiteral("127.0.0.1"));
}

void TestHallParts::theChoiceIsRememberedInTheProgramDirectory()
{
    ProgramDir dir;
    // Before any save, load() gives an empty address.
    QCOMPARE(Addresses::load().address, QString());
    // save writes the JSON settings file into the program directory.
    QVERIFY(Addresses::save({QStringLiteral("192.168.8.20"), 8081}));
    QVERIFY(QFile::exists(dir.file(QStringLiteral("签到设置.json"))));
    const Addresses::Saved back = Addresses::load();
    QCOMPARE(back.address, QStringLiteral("192.168.8.20"));
    QCOMPARE(back.port, 8081);
    // parseSaved reads the same bytes that load() reads.
    QCOMPARE(Addresses::parseSaved(dir.read(QStringLiteral("签到设置.json"))).port, 8081);

    // A non-address and a port above 65535 are both rejected: load() then gives an empty address
    // and port 0.
    dir.write(QStringLiteral("签到设置.json"), "{\"address\": \"<script>\", \"port\": 70000}");
    QCOMPARE(Addresses::load().address, QString());
    QCOMPARE(Addresses::load().port, 0);
    // Bytes that are not JSON also load as nothing.
    dir.write(QStringLiteral("签到设置.json"), "not json");
    QCOMPARE(Addresses::load().address, QString());
}

void TestHallParts::theQuietWarningComesAfterTwoMinutesWithoutAPhone()
{
    using namespace Hall::Status;
    // No warning just under kQuietMs, none once any phone has connected, and none when the first
    // argument is false, however long the quiet lasts.
    QVERIFY(quiet(true, kQuietMs - 1, 0, 8080).isEmpty());
    QVERIFY(quiet(true, kQuietMs, 3, 8080).isEmpty());
    QVERIFY(quiet(false, kQuietMs * 5, 0, 8080).isEmpty());
    // The warning names the port it was given, 8081, beside the usual causes.
    const QString warning = quiet(true, kQuietMs, 0, 8081);
    QVERIFY(warning.startsWith(QStringLiteral("2 分钟内没有手机连上：")));
    for (const char *cause : {"访客 Wi-Fi", "移动数据", "防火墙", "8081"})
        QVERIFY2(warning.contains(QString::fromUtf8(cause)), cause);
    // remote(true, address) gives the connected status line.
    QVERIFY(remote(true, "10.0.0.6").startsWith(QStringLiteral("手机遥控：已连接")));
}

QTEST_GUILESS_MAIN(TestHallParts)
#include "tst_hall_parts.moc"
