/*
 * Turns each HTTP request from a guest's phone into an answer. answer() first checks the Host
 * header and reports the caller's address, then dispatches by path and method to the check-in
 * form, the remote's pairing, its state poll or its press. A check-in passes the per-phone and
 * per-address failure limits and the optional per-address quota before reaching the event through
 * Calls. Only a NotFound answer counts as a failure. The remote pairs with a PIN and gets a token
 * both as a cookie and in the JSON body, and each press must carry both. m_mutex guards the
 * pairing and both failure limits, and every call that waits on the event is made after the lock
 * is released.
 */
#include "hall/hall_routes.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "hall/monotonic_clock.h"
#include "hall/pages.h"
#include "roster/check_in_identity.h"

namespace Hall {

namespace {

const QByteArray kPhoneCookie = "lumora_phone";
const QByteArray kRemoteCookie = "lumora_remote";

// With 16 bytes, four 32-bit words from the system generator fill the buffer. toHex then gives 32
// lowercase hex digits, the exact shape isPhoneCookie accepts.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()),
                                          bytes / int(sizeof(quint32)));
    return raw.toHex();
}

HttpAnswer json(int status, const QJsonObject &object)
{
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "application/json; charset=utf-8";
    answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return answer;
}

// The content type is not set here, so it stays whatever HttpAnswer starts with.
HttpAnswer page(int status, const QByteArray &body)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

HttpAnswer plain(int status, const QString &text)
{
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = text.toUtf8();
    return answer;
}

QByteArray phoneCookieHeader(const QByteArray &value)
{
    // A day: the event is one evening; the phone is remembered across reloads, not beyond.
    return kPhoneCookie + '=' + value + "; Path=/; Max-Age=86400; HttpOnly; SameSite=Lax";
}

// Trimming, lowercasing and a prefix test let a header such as "Application/X-WWW-Form-Urlencoded;
// charset=UTF-8" through.
bool isFormPost(const HttpRequest &request)
{
    return request.contentType.trimmed().toLower().startsWith("application/x-www-form-urlencoded");
}

// A whole number of at most 15 digits (a clock in milliseconds fits).
std::optional<qint64> wholeNumber(const QString &text)
{
    // Sixteen or more characters are refused before parsing, so the value stays far below the
    // qint64 limit. For example, "123456789012345" passes, while a leading minus parses but is
    // refused by the sign check.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// Shared by the state poll and the press whenever the token no longer matches the pairing.
QString unpairedText()
{
    return QStringLiteral("这台手机的遥控已断开（也许另一台手机已经连接）。请重新输入 PIN。");
}

} // namespace

QByteArray newPhoneCookie()
{
    return randomHex(16);
}

// Only the shape newPhoneCookie makes is accepted: exactly 32 characters of 0-9 and a-f. An
// uppercase or shorter value counts as no cookie, and the phone is given a new one.
bool isPhoneCookie(const QByteArray &value)
{
    if (value.size() != 32)
        return false;
    for (char c : value) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool namesHost(const QByteArray &hostHeader, const QString &address)
{
    QByteArray host = hostHeader.trimmed();
    const qsizetype colon = host.indexOf(':');
    if (colon >= 0) {
        const QByteArray port = host.mid(colon + 1);
        if (port.isEmpty() || port.size() > 5)
            return false;
        for (char c : port) {
            if (c < '0' || c > '9')
                return false;
        }
        host.truncate(colon);
    }
    return !host.isEmpty() && QString::fromLatin1(host) == address;
}

// The event stores and compares only this 64-digit digest, so one cookie always maps to the same
// phone key.
QByteArray phoneHash(const QByteArray &cookie)
{
    return QCryptographicHash::hash(cookie, QCryptographicHash::Sha256).toHex();
}

Routes::Routes(Calls calls, const QByteArray &pin, const QString &host, CheckInQuota *quota)
    : m_calls(std::move(calls)), m_host(host), m_quota(quota), m_pairing(pin)
{
}

// The host is checked before requestSeen, so a request naming another host is not counted as a
// phone.
HttpAnswer Routes::answer(const HttpRequest &request)
{
    if (!namesHost(request.host, m_host))
        return plain(400, QStringLiteral("请用二维码上的网址打开本页。"));
    if (m_calls.requestSeen)
        m_calls.requestSeen(request.remoteAddress);
    const QByteArray &path = request.path;
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    if (path == "/" && get)
        return checkInPage(request);
    if (path == "/checkin" && post)
        return checkIn(request);
    if (path == "/remote" && get)
        return page(200, Pages::remote());
    if (path == "/remote.js" && get) {
        HttpAnswer script = page(200, Pages::remoteScript());
        script.contentType = "application/javascript; charset=utf-8";
        return script;
    }
    if (path == "/remote/pair" && post)
        return pair(request);
    if (path == "/remote/state" && get)
        return remoteState(request);
    if (path == "/remote/press" && post)
        return press(request);
    if (path == "/favicon.ico" && get) {
        // Asked for by every browser at every page: nothing to show, and no error to log.
        HttpAnswer none = page(204, {});
        none.contentType.clear();
        return none;
    }
    // A known path with the wrong method gets 405, and so does any unknown path under "/remote/",
    // because of the prefix test. For example, GET /checkin answers 405 and GET /other answers
    // 404.
    const bool known = path == "/" || path == "/checkin" || path == "/remote" ||
                       path == "/remote.js" || path.startsWith("/remote/");
    if (known)
        return plain(405, QStringLiteral("不支持这种请求。"));
    return plain(404, QStringLiteral("没有这个页面。"));
}

// A cookie is set only when the current one is missing or malformed, so reloads keep the same
// phone identity.
HttpAnswer Routes::checkInPage(const HttpRequest &request)
{
    HttpAnswer answer = page(200, Pages::checkIn({}, false));
    if (!isPhoneCookie(cookieValue(request.cookieHeader, kPhoneCookie)))
        answer.setCookies.append(phoneCookieHeader(newPhoneCookie()));
    return answer;
}

HttpAnswer Routes::checkIn(const HttpRequest &request)
{
    if (!isFormPost(request))
        return plain(400, QStringLiteral("请求无效。"));
    const QHash<QString, QString> form = parseForm(request.body);
    const QString id = form.value(QStringLiteral("id")).trimmed();
    const QString name = form.value(QStringLiteral("name")).trimmed();
    const QByteArray cookie = cookieValue(request.cookieHeader, kPhoneCookie);
    // Without a valid cookie the phone cannot be told apart from others. The form comes back with
    // what was typed and a fresh cookie, which the guest's next press sends.
    if (!isPhoneCookie(cookie)) {
        HttpAnswer answer =
            page(200, Pages::checkIn(Pages::pressAgainForCookie(), false, id, name));
        answer.setCookies.append(phoneCookieHeader(newPhoneCookie()));
        return answer;
    }
    if (id.isEmpty() || name.isEmpty())
        return page(200, Pages::checkIn(Pages::fillInBoth(), false, id, name));
    // An overlong field clears the form instead of echoing it back.
    if (id.size() > kMaxFieldLength || name.size() > kMaxFieldLength)
        return page(200, Pages::checkIn(Pages::tooLong(), false));

    const QString phoneKey = QString::fromLatin1(cookie);
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = monotonicMs();
        // The larger wait of the two limits wins. For example, 0 ms for the phone and 12000 ms for
        // the address answers 429 with 12000 ms.
        const qint64 wait = qMax(m_failuresByPhone.waitFor(phoneKey, now),
                                 m_failuresByAddress.waitFor(request.remoteAddress, now));
        if (wait > 0)
            return page(429, Pages::checkIn(Pages::tooManyFailures(wait), false, id, name));
    }
    // One phone address checks in a few people at most, whatever cookies it shows.
    const QString person = CheckInIdentity::fold(id);
    // The place is reserved before the event is asked. Held means it is taken provisionally and
    // must be settled afterwards, with true only for CheckedIn. Free, which is also the value when
    // there is no quota, needs no settling.
    const CheckInQuota::Place place =
        m_quota ? m_quota->reserve(request.remoteAddress, person) : CheckInQuota::Place::Free;
    if (place == CheckInQuota::Place::Refused)
        return page(429, Pages::checkIn(Pages::addressFull(), false));
    const std::optional<CheckInResult> result = m_calls.checkIn(id, name, phoneHash(cookie));
    // The place is settled even when the event gave no answer, as not checked in.
    if (place == CheckInQuota::Place::Held)
        m_quota->settle(request.remoteAddress, person,
                        result && result->kind == CheckInResult::Kind::CheckedIn);
    // No answer means the event did not reply in time. The typed fields are kept so the guest can
    // press again.
    if (!result)
        return page(503, Pages::checkIn(Pages::busy(), false, id, name));
    // Only an unknown id and name counts toward the limits; PhoneUsed, Closed and the other kinds
    // do not. The lock is taken again because the event was asked without it.
    if (result->kind == CheckInResult::Kind::NotFound) {
        QMutexLocker lock(&m_mutex);
        const qint64 now = monotonicMs();
        m_failuresByPhone.addFailure(phoneKey, now);
        m_failuresByAddress.addFailure(request.remoteAddress, now);
    }
    const bool good = Pages::isGood(result->kind);
    // After a good answer the form is left empty; otherwise the guest corrects what was typed.
    return page(200, Pages::checkIn(Pages::guestAnswerFor(*result, id, name), good,
                                    good ? QString() : id, good ? QString() : name));
}

HttpAnswer Routes::pair(const HttpRequest &request)
{
    if (!isFormPost(request))
        return plain(400, QStringLiteral("请求无效。"));
    const QHash<QString, QString> form = parseForm(request.body);
    const std::optional<qint64> clock = wholeNumber(form.value(QStringLiteral("clock")));
    if (!clock)
        return json(400, {{QStringLiteral("message"), QStringLiteral("请求无效。")}});
    // The PIN is cut to 16 bytes before it reaches the pairing.
    const QByteArray pin = form.value(QStringLiteral("pin")).trimmed().toUtf8().left(16);

    QByteArray token;
    RemotePairing::PairOutcome outcome;
    qint64 wait = 0;
    bool exposed = false, newlyExposed = false;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = monotonicMs();
        // Reading the exposed state before and after pair() under one lock means pinExposed is
        // reported only on the change from not exposed to exposed. It is reported after the lock
        // is released.
        const bool before = m_pairing.pinExposed();
        outcome = m_pairing.pair(pin, request.remoteAddress, *clock, now, &token);
        // The wait is read after this attempt, so the 429 message includes it.
        wait = m_pairing.waitFor(request.remoteAddress, now);
        exposed = m_pairing.pinExposed();
        newlyExposed = exposed && !before;
    }
    if (newlyExposed && m_calls.pinExposed)
        m_calls.pinExposed();
    switch (outcome) {
    case RemotePairing::PairOutcome::TooManyTries:
        return json(429, {{QStringLiteral("message"), Pages::pinHeld(wait, exposed)}});
    case RemotePairing::PairOutcome::WrongPin:
        return json(403, {{QStringLiteral("message"),
                           QStringLiteral("PIN 不对，请核对控制台上显示的六位 PIN。")}});
    case RemotePairing::PairOutcome::Paired:
        break;
    }
    if (m_calls.remotePaired)
        m_calls.remotePaired(request.remoteAddress);
    // The token comes back with every press: a form posted from another page cannot know it.
    HttpAnswer answer = json(200, {{QStringLiteral("paired"), true},
                                   {QStringLiteral("token"), QString::fromLatin1(token)}});
    // The cookie path limits it to the remote's routes, and SameSite=Strict keeps other sites'
    // pages from sending it.
    answer.setCookies.append(kRemoteCookie + '=' + token +
                             "; Path=/remote; HttpOnly; SameSite=Strict");
    return answer;
}

HttpAnswer Routes::remoteState(const HttpRequest &request)
{
    const QByteArray token = cookieValue(request.cookieHeader, kRemoteCookie);
    qint64 seq = 0;
    {
        QMutexLocker lock(&m_mutex);
        // Only the cookie is checked here, because a GET carries no form token.
        if (!m_pairing.isPaired(token))
            return json(403, {{QStringLiteral("paired"), false},
                              {QStringLiteral("message"), unpairedText()}});
        // The pairing's lastSeq goes to the page along with the state.
        seq = m_pairing.lastSeq();
    }
    const std::optional<RemoteState> state = m_calls.remoteState();
    if (!state)
        return json(503,
                    {{QStringLiteral("paired"), true}, {QStringLiteral("message"), Pages::busy()}});
    return json(200, {{QStringLiteral("paired"), true},
                      {QStringLiteral("nextPress"), state->nextPress},
                      {QStringLiteral("rolling"), state->rolling},
                      {QStringLiteral("pressable"), state->pressable},
                      {QStringLiteral("seq"), seq}});
}

HttpAnswer Routes::press(const HttpRequest &request)
{
    if (!isFormPost(request))
        return plain(400, QStringLiteral("请求无效。"));
    const QHash<QString, QString> form = parseForm(request.body);
    const std::optional<qint64> seq = wholeNumber(form.value(QStringLiteral("seq")));
    const std::optional<qint64> clock = wholeNumber(form.value(QStringLiteral("clock")));
    if (!seq || !clock)
        return json(400, {{QStringLiteral("message"), QStringLiteral("请求无效。")}});
    const QByteArray token = cookieValue(request.cookieHeader, kRemoteCookie);
    // The cookie goes with any form the browser posts here, whichever page made it; the token
    // in the form only with the remote's own page, which read it from the pairing's answer.
    const QByteArray formToken = form.value(QStringLiteral("token")).toLatin1();
    const qint64 now = monotonicMs();
    RemotePairing::TapOutcome outcome = RemotePairing::TapOutcome::NotPaired;
    // Both the cookie and the form token are required, and they must be equal. The empty-cookie
    // test keeps two empty values from counting as a match.
    if (!token.isEmpty() && constantTimeEquals(formToken, token)) {
        QMutexLocker lock(&m_mutex);
        // The clock is read before the lock. The tap is judged at that moment, and that same
        // moment bounds how late the press may run.
        outcome = m_pairing.tap(token, *seq, *clock, now);
    }
    switch (outcome) {
    case RemotePairing::TapOutcome::NotPaired:
        return json(403,
                    {{QStringLiteral("done"), false}, {QStringLiteral("message"), unpairedText()}});
    // A repeated tap gets 200 with done false and no message.
    case RemotePairing::TapOutcome::Repeated:
        return json(200, {{QStringLiteral("done"), false}});
    case RemotePairing::TapOutcome::Late:
        return json(200, {{QStringLiteral("done"), false},
                          {QStringLiteral("message"),
                           QStringLiteral("这次按下到得太晚，没有执行。请再按一次。")}});
    case RemotePairing::TapOutcome::Accepted:
        break;
    }
    // notAfterMs is now plus kTapMaxAgeMs, so a press that waits too long for the UI thread is
    // dropped there rather than run late.
    const std::optional<bool> done = m_calls.remotePress(now + RemotePairing::kTapMaxAgeMs);
    if (!done)
        return json(503,
                    {{QStringLiteral("done"), false}, {QStringLiteral("message"), Pages::busy()}});
    if (!*done) {
        // Refused: the phone is told why, in the words the console's presenter line uses.
        const std::optional<RemoteState> state = m_calls.remoteState();
        // If the state is unavailable or has nothing to say, the plain refusal below is sent.
        if (state && !state->nextPress.isEmpty())
            return json(200, {{QStringLiteral("done"), false},
                              {QStringLiteral("message"), state->nextPress}});
    }
    return json(200, {{QStringLiteral("done"), *done}});
}

// These accessors take the same mutex as the request threads, because they are read from outside
// those threads while requests run.
bool Routes::remoteConnected()
{
    QMutexLocker lock(&m_mutex);
    return m_pairing.hasPhone();
}

QString Routes::remoteAddress()
{
    QMutexLocker lock(&m_mutex);
    return m_pairing.phoneAddress();
}

void Routes::setPin(const QByteArray &pin)
{
    QMutexLocker lock(&m_mutex);
    m_pairing.setPin(pin);
}

bool Routes::pinExposed()
{
    QMutexLocker lock(&m_mutex);
    return m_pairing.pinExposed();
}

} // namespace Hall
