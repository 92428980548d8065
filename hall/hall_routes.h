#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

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
    };

    static constexpr int kFailuresPerPhone = 5;    // per minute
    static constexpr int kFailuresPerAddress = 20; // per minute: a few guests may share one
    static constexpr qsizetype kMaxFieldLength = 64;

    // `host`: the server's address; a request naming another host is refused (a page elsewhere
    // that renamed itself to this address must not reach the event).
    Routes(Calls calls, const QByteArray &pin, const QString &host);

    HttpAnswer answer(const HttpRequest &request);

    bool remoteConnected();
    QString remoteAddress();

private:
    HttpAnswer checkInPage(const HttpRequest &request);
    HttpAnswer checkIn(const HttpRequest &request);
    HttpAnswer pair(const HttpRequest &request);
    HttpAnswer remoteState(const HttpRequest &request);
    HttpAnswer press(const HttpRequest &request);

    Calls m_calls;
    QString m_host;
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
