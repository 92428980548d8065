/*
 * Runs the check-in server on one of this machine's IPv4 addresses. start() checks the address,
 * makes a fresh PIN, and builds Routes whose Calls hop onto this object's thread with a bounded
 * wait. It then tries successive ports until one listens. m_front owns the listening threads and
 * m_routes answers for them; both are set only by a successful start, and stop() drops the front
 * before the routes. Calls that only report something are queued to this thread and ignored once
 * the front is gone. noteRequest collects distinct phone addresses and limits requestSeen to about
 * one signal a second.
 */
#include "hall/hall_server.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>

#include "hall/hall_routes.h"
#include "hall/http_front.h"
#include "hall/monotonic_clock.h"
#include "hall/remote_pairing.h"
#include "hall/ui_call.h"

namespace Hall {

namespace {

// The least gap between two requestSeen signals.
constexpr qint64 kRequestSignalEveryMs = 1000;

bool isOwnAddress(const QHostAddress &address)
{
    if (address == QHostAddress(QHostAddress::LocalHost))
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return own.contains(address);
}

// The laptop's own addresses: its browser is the staff's, not a phone's.
QSet<QString> staffAddresses(const QString &serverAddress)
{
    // Loopback, the server's own address and every IPv4 address of the machine make up the staff
    // set, given both to the quota and to the front.
    QSet<QString> own{QStringLiteral("127.0.0.1"), serverAddress};
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            own.insert(address.toString());
    }
    return own;
}

} // namespace

Server::Server(Bridge bridge, QObject *parent) : QObject(parent), m_bridge(std::move(bridge)) {}

Server::~Server()
{
    // The server's threads end before anything they use goes.
    m_front.reset();
}

bool Server::start(const QString &wanted, quint16 port)
{
    // Starting again first stops any running server, which drops its PIN, pairing and routes.
    stop();
    m_lastError.clear();
    m_portReplaced = 0;
    const QHostAddress host(wanted.trimmed());
    if (host.isNull() || host.protocol() != QAbstractSocket::IPv4Protocol || !isOwnAddress(host)) {
        m_lastError =
            QStringLiteral("本机没有地址 %1（网络也许断开了，或者地址变了），请重新选择地址。")
                .arg(wanted);
        emit errorOccurred(m_lastError);
        return false;
    }
    const QString address = host.toString();
    if (port == 0)
        port = kDefaultPort;

    m_pin = QString::fromLatin1(RemotePairing::makePin());
    // The handler reads m_routes when each request arrives, and m_routes is built before any port
    // listens.
    auto front = std::make_unique<HttpFront>(
        [this](const HttpRequest &request) { return m_routes->answer(request); });
    // Each hop is given the front's stopping flag along with the wait.
    const std::atomic<bool> *stopping = &front->stopping();
    const auto wait = std::chrono::milliseconds(kBridgeWaitMs);

    Routes::Calls calls;
    calls.checkIn = [this, stopping, wait](const QString &id, const QString &name,
                                           const QByteArray &phone) {
        return callOnThreadOf<CheckInResult>(
            this,
            [this, id, name, phone] {
                // Without a bridge check-in function the answer is Closed. checkedIn is emitted on
                // this thread, only for a new check-in.
                CheckInResult result;
                result.kind = CheckInResult::Kind::Closed;
                if (m_bridge.checkIn)
                    result = m_bridge.checkIn(id, name, phone);
                if (result.kind == CheckInResult::Kind::CheckedIn)
                    emit checkedIn(result.entryText);
                return result;
            },
            wait, *stopping);
    };
    calls.remoteState = [this, stopping, wait] {
        return callOnThreadOf<RemoteState>(
            this, [this] { return m_bridge.remoteState ? m_bridge.remoteState() : RemoteState(); },
            wait, *stopping);
    };
    calls.remotePress = [this, stopping, wait](qint64 notAfterMs) {
        return callOnThreadOf<bool>(
            this,
            [this, notAfterMs] {
                // A tap that reaches the UI thread too late is dropped like a late tap.
                if (monotonicMs() > notAfterMs || !m_bridge.remotePress)
                    return false;
                return m_bridge.remotePress();
            },
            wait, *stopping);
    };
    // These reports are queued without waiting, so a server thread never blocks on them.
    calls.remotePaired = [this](const QString &phone) {
        QMetaObject::invokeMethod(
            this, [this, phone] { notePaired(phone); }, Qt::QueuedConnection);
    };
    calls.requestSeen = [this](const QString &phone) {
        QMetaObject::invokeMethod(
            this, [this, phone] { noteRequest(phone); }, Qt::QueuedConnection);
    };
    calls.pinExposed = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A report queued before stop() is dropped if it arrives after it.
                if (m_front)
                    emit pinExposedChanged(true);
            },
            Qt::QueuedConnection);
    };
    const QSet<QString> staff = staffAddresses(address);
    m_quota.setStaffAddresses(staff);
    m_routes = std::make_unique<Routes>(std::move(calls), m_pin.toLatin1(), address, &m_quota);

    // The search starts at the given port and never passes 65535. For example, if 8080 is busy and
    // 8081 listens, m_port is 8081 and m_portReplaced records 8080.
    for (int i = 0; i < kPortsTried && int(port) + i <= 65535; ++i) {
        const quint16 candidate = quint16(port + i);
        if (front->listen(address, candidate, staff) == HttpFront::Bind::Listening) {
            m_front = std::move(front);
            m_address = address;
            m_port = candidate;
            m_portReplaced = candidate == port ? 0 : port;
            m_phones.clear();
            m_lastRequestAt = {};
            m_startedAt = QDateTime::currentDateTime();
            emit runningChanged(true);
            return true;
        }
    }
    // When no port listens, the routes and PIN are dropped, so remoteConnected and pinExposed
    // report nothing.
    m_routes.reset();
    m_pin.clear();
    m_lastError = QStringLiteral("端口 %1 和其后的端口都被占用，请换一个端口。").arg(port);
    emit errorOccurred(m_lastError);
    return false;
}

void Server::stop()
{
    if (!m_front)
        return;
    // This is read before the routes go, since remoteConnected() needs them.
    const bool hadRemote = remoteConnected();
    m_front.reset(); // ends every thread of the server, quickly
    m_routes.reset();
    m_pin.clear();
    emit runningChanged(false);
    if (hadRemote) {
        emit remoteUnpaired();
        if (m_bridge.changed)
            m_bridge.changed();
    }
}

// Has no effect while stopped. The new PIN clears the exposed state shown on the console.
void Server::renewPin()
{
    if (!m_routes)
        return;
    m_pin = QString::fromLatin1(RemotePairing::makePin());
    m_routes->setPin(m_pin.toLatin1());
    emit pinExposedChanged(false);
}

bool Server::pinExposed() const
{
    return m_routes && m_routes->pinExposed();
}

bool Server::isRunning() const
{
    return m_front && m_front->isListening();
}

QString Server::url() const
{
    if (!m_front)
        return {};
    // Port 80 is left out of the URL that the QR code shows.
    if (m_port == 80)
        return QStringLiteral("http://%1/").arg(m_address);
    return QStringLiteral("http://%1:%2/").arg(m_address).arg(m_port);
}

bool Server::remoteConnected() const
{
    return m_routes && m_routes->remoteConnected();
}

QString Server::remoteAddress() const
{
    return m_routes ? m_routes->remoteAddress() : QString();
}

void Server::noteRequest(const QString &address)
{
    if (!m_front)
        return;
    // The laptop's own browser is no phone (unless the server is on 127.0.0.1, for a test).
    if (address == m_address && !QHostAddress(address).isLoopback())
        return;
    // The set of distinct addresses stops growing at 100000.
    if (m_phones.size() < 100'000)
        m_phones.insert(address);
    m_lastRequestAt = QDateTime::currentDateTime();
    // While a signal is pending, later requests only update the set and the time, and the pending
    // signal carries the latest values. For example, with the last signal at 10000 ms and a
    // request at 10300 ms, due is 700 and one signal follows at about 11000 ms.
    if (m_requestPosted)
        return;
    const qint64 now = monotonicMs();
    const qint64 due = m_lastRequestSignalMs + kRequestSignalEveryMs - now;
    const auto tell = [this] {
        m_requestPosted = false;
        m_lastRequestSignalMs = monotonicMs();
        emit requestSeen(m_lastRequestAt, phonesSeen());
    };
    if (due <= 0) {
        tell();
        return;
    }
    m_requestPosted = true;
    QTimer::singleShot(due, this, tell);
}

void Server::notePaired(const QString &address)
{
    // A pairing queued before stop() is not reported afterwards.
    if (!m_front)
        return;
    emit remotePaired(address);
    if (m_bridge.changed)
        m_bridge.changed();
}

} // namespace Hall
