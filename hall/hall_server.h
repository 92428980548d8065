#pragma once

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

#include "hall/check_in_quota.h"
#include "hall/hall_bridge.h"

namespace Hall {

class HttpFront;
class Routes;

// The server the guests' phones talk to, on one IPv4 address of the venue's network. Its own
// threads answer the requests; whatever concerns the event is handed to `Bridge` on this
// object's (the UI) thread and waited for a few seconds at most. Lives on the UI thread.
class Server : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 8080;
    static constexpr int kPortsTried = 20; // the port asked for and the next ones
    static constexpr int kBridgeWaitMs = 3000;

    explicit Server(Bridge bridge, QObject *parent = nullptr);
    ~Server() override;

    // Listens on `address` (IPv4, one of this machine's) at `port`, or at the next free port
    // when it is taken; false, with `lastError()` and errorOccurred(), when it cannot.
    bool start(const QString &address, quint16 port = kDefaultPort);
    // Returns at once with requests in flight: they are answered "please retry" or dropped.
    void stop();

    bool isRunning() const;
    QString address() const { return m_address; }
    quint16 port() const { return m_port; }
    // The port asked for at the last start, when another had to be used; 0 otherwise.
    quint16 portReplaced() const { return m_portReplaced; }
    QString url() const;
    // The remote's PIN, new at each start: for the console only, never on a page or the stage.
    QString pin() const { return m_pin; }
    // A new PIN while running (the paired phone stays paired); the wrong ones counted go.
    void renewPin();
    // So many wrong PINs that the operator should make a new one.
    bool pinExposed() const;
    // The people a phone address has checked in (kept across starts of the server).
    int checkInsFrom(const QString &address) const { return m_quota.count(address); }
    QString lastError() const { return m_lastError; }

    // Phones (client addresses other than the server's own) that have asked for anything since
    // the start.
    int phonesSeen() const { return int(m_phones.size()); }
    QDateTime lastRequestAt() const { return m_lastRequestAt; }
    QDateTime startedAt() const { return m_startedAt; }
    bool remoteConnected() const;
    QString remoteAddress() const;

signals:
    void runningChanged(bool running);
    // A guest was told "签到成功" (entryText is the roster entry's text).
    void checkedIn(const QString &entryText);
    void remotePaired(const QString &address);
    void remoteUnpaired();
    // Someone is guessing the PIN: the console offers a new one.
    void pinExposedChanged(bool exposed);
    // At most about once a second while phones are asking: the time and the phones seen.
    void requestSeen(const QDateTime &at, int phonesSeen);
    void errorOccurred(const QString &message);

private:
    void noteRequest(const QString &address);
    void notePaired(const QString &address);

    Bridge m_bridge;
    std::unique_ptr<Routes> m_routes;
    std::unique_ptr<HttpFront> m_front;
    QString m_address;
    quint16 m_port = 0;
    quint16 m_portReplaced = 0;
    QString m_pin;
    QString m_lastError;
    CheckInQuota m_quota;
    QSet<QString> m_phones;
    QDateTime m_lastRequestAt;
    QDateTime m_startedAt;
    qint64 m_lastRequestSignalMs = 0;
    bool m_requestPosted = false;
};

} // namespace Hall
