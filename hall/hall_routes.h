#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "hall/check_in_quota.h"
#include "hall/failure_limit.h"
#include "hall/hall_bridge.h"
#include "hall/http_message.h"
#include "hall/remote_pairing.h"

namespace Hall {

// What the pages do with a request: the check-in form and its limits, the remote's pairing and
// taps. Called on the server's threads, several at once; what reaches the event goes through
// `Calls`, which answer nothing (nullopt) when the event did not answer in time.
class Routes
{
public:
    struct Calls
    {
        std::function<std::optional<CheckInResult>(const QString &id, const QString &name,
                                                   const QByteArray &phone)>
            checkIn;
        std::function<std::optional<RemoteState>()> remoteState;
        // Presses unless the monotonic clock has passed `notAfterMs` by the time it would.
        std::function<std::optional<bool>(qint64 notAfterMs)> remotePress;
        std::function<void(const QString &address)> remotePaired;
        std::function<void(const QString &address)> requestSeen;
        // So many wrong PINs that the console should offer a new one (once per PIN).
        std::function<void()> pinExposed;
    };

    static constexpr int kFailuresPerPhone = 5;    // per minute
    static constexpr int kFailuresPerAddress = 20; // per minute: a few guests may share one
    static constexpr qsizetype kMaxFieldLength = 64;

    // `host`: the server's address; a request naming another host is refused (a page elsewhere
    // that renamed itself to this address must not reach the event). `quota`: how many each
    // phone address may check in, kept by the server across its starts; none for no limit.
    Routes(Calls calls, const QByteArray &pin, const QString &host, CheckInQuota *quota = nullptr);

    HttpAnswer answer(const HttpRequest &request);

    bool remoteConnected();
    QString remoteAddress();
    // A new PIN for the pairings to come; the paired phone stays.
    void setPin(const QByteArray &pin);
    bool pinExposed();

private:
    HttpAnswer checkInPage(const HttpRequest &request);
    HttpAnswer checkIn(const HttpRequest &request);
    HttpAnswer pair(const HttpRequest &request);
    HttpAnswer remoteState(const HttpRequest &request);
    HttpAnswer press(const HttpRequest &request);

    Calls m_calls;
    QString m_host;
    CheckInQuota *m_quota = nullptr;
    QMutex m_mutex; // guards what follows
    RemotePairing m_pairing;
    FailureLimit m_failuresByPhone{kFailuresPerPhone, 60'000};
    FailureLimit m_failuresByAddress{kFailuresPerAddress, 60'000};
};

// The phone's cookie: a fresh random one, and whether a value is one of ours.
QByteArray newPhoneCookie();
bool isPhoneCookie(const QByteArray &value);
// Whether a Host header names `address`, with or without a port.
bool namesHost(const QByteArray &hostHeader, const QString &address);
// What the event is told about a phone: the SHA-256 of its cookie, in hex.
QByteArray phoneHash(const QByteArray &cookie);

} // namespace Hall
