/*
 * Runs the HTTP server on its own socket thread. HttpFront::listen moves a Connections object
 * there; it accepts sockets, buffers each request until RequestGuard::inspect calls it whole, and
 * hands the parsed request to the handler on a worker pool. The worker formats the answer and
 * queues send() back onto the socket thread, which writes it, half-closes and lingers to drain the
 * client before dropping. A 100 ms sweep enforces each connection's deadline. Connection state is
 * touched only on the socket thread, and stop() must close, wait for the workers, then end the
 * thread, in that order.
 */
#include "hall/http_front.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include "hall/request_guard.h"

namespace Hall {

namespace {

// After the answer, what the client still sends is read and dropped for this long at most, so
// that closing does not reset the connection before the client has read the answer.
constexpr int kLingerMs = 1000;
// 4 << 20 is 4,194,304 bytes: a lingering client that sends more than this after its request is
// aborted before kLingerMs runs out.
constexpr qint64 kLingerBytes = 4 << 20;
// Deadlines are checked only at each sweep, so one can be overrun by up to about this long.
constexpr int kSweepMs = 100;
constexpr int kListenBacklog = 256;

// The reason phrase for the status line; a status not listed still gets a well-formed line, with
// "Unknown".
const char *reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

// The plain-text answer for a refused request: 413, 408 and 500 each get their own message, every
// other status the general "request invalid" one.
HttpAnswer refusal(int status)
{
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = QString(status == 413   ? QStringLiteral("请求太大。")
                          : status == 408 ? QStringLiteral("请求太慢。")
                          : status == 500 ? QStringLiteral("出错了，请再试一次。")
                                          : QStringLiteral("请求无效。"))
                      .toUtf8();
    return answer;
}

// Half-closes: the client reads the answer to its end, then sees the connection end.
void shutdownWrite(QTcpSocket *socket)
{
    // A socket already without a descriptor has nothing left to shut down.
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor == -1)
        return;
#ifdef _WIN32
    ::shutdown(SOCKET(descriptor), SD_SEND);
#else
    ::shutdown(int(descriptor), SHUT_WR);
#endif
}

// Every connection, on the thread of the front's sockets.
class Connections : public QObject
{
public:
    // `stopping` is held by reference: it lives in HttpFront::Impl, which outlives this object,
    // and the workers read it to skip posting answers while stop() runs.
    Connections(HttpFront::Handler handler, QSet<QString> unlimited,
                const std::atomic<bool> &stopping)
        : m_handler(std::move(handler)), m_unlimited(std::move(unlimited)), m_stopping(stopping)
    {
        m_workers.setMaxThreadCount(HttpFront::kWorkers);
        m_clock.start();
    }

    // Runs on the socket thread (HttpFront::listen invokes it there and blocks), so the QTcpServer
    // and every socket it makes belong to that thread. On failure no signal is connected and no
    // sweep runs; the caller reports it as PortTaken.
    bool listen(const QString &address, quint16 port)
    {
        m_server = new QTcpServer(this);
        // A hall's phones come in crowds: a long queue of waiting connections.
        m_server->setListenBacklogSize(kListenBacklog);
        // Caps the connections QTcpServer holds before acceptAll takes them.
        m_server->setMaxPendingConnections(HttpFront::kMaxConnections);
        if (!m_server->listen(QHostAddress(address), port))
            return false;
        // Set before the blocking call returns to the caller's thread, which reads it through
        // isListening().
        m_listening = true;
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        m_sweep = new QTimer(this);
        m_sweep->setInterval(kSweepMs);
        QObject::connect(m_sweep, &QTimer::timeout, this, [this] { sweep(); });
        m_sweep->start();
        return true;
    }

    // Read from any thread.
    bool isListening() const { return m_listening; }

    // Ends every connection; the workers' answers still to come find none.
    void close()
    {
        m_listening = false;
        // The keys are copied first because drop() erases from m_connections.
        const QList<quint64> ids = m_connections.keys();
        for (const quint64 id : ids)
            drop(id, true);
        // The sockets are the server's children: all of them go here, on their own thread.
        delete m_server;
        m_server = nullptr;
        delete m_sweep;
        m_sweep = nullptr;
    }

    // Called from the thread that runs HttpFront::stop, after close(): blocks until every worker
    // task has finished.
    void waitForWorkers() { m_workers.waitForDone(); }

private:
    // Reading: collecting the request; Answering: a worker has it and no deadline applies;
    // Writing: the answer is queued on the socket; Lingering: half-closed, draining until
    // kLingerMs ends.
    enum class State { Reading, Answering, Writing, Lingering };
    struct Connection
    {
        QTcpSocket *socket = nullptr;
        QString address;
        QByteArray received;
        State state = State::Reading;
        // Times are m_clock milliseconds; `drained` counts bytes skipped after the request; `head`
        // keeps whether it was HEAD.
        qint64 deadlineMs = 0;
        qint64 openedMs = 0;
        qint64 drained = 0;
        bool head = false;
    };

    qint64 now() const { return m_clock.elapsed(); }

    void acceptAll()
    {
        // One newConnection signal can stand for several waiting sockets, so all are taken.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    }

    void accept(QTcpSocket *socket)
    {
        // Put through toIPv4Address so the key has the dotted IPv4 form that m_unlimited and
        // m_perAddress use.
        const QString address = QHostAddress(socket->peerAddress().toIPv4Address()).toString();
        const bool limited = !m_unlimited.contains(address);
        // One address's connections beyond its share are closed at once: they cost only it.
        if (limited && m_perAddress.value(address) >= HttpFront::kConnectionsPerAddress) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // All the slots taken: the connection that has waited longest for its request goes.
        if (m_connections.size() >= HttpFront::kMaxConnections)
            dropOldestReading();
        // dropOldestReading finds nothing when every slot is answering, writing or lingering; then
        // the newcomer is refused.
        if (m_connections.size() >= HttpFront::kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // Ids start at 1: dropOldestReading takes 0 to mean "none found".
        const quint64 id = ++m_lastId;
        Connection connection;
        connection.socket = socket;
        // Qt's buffer is bounded too: a client that floods waits on its own connection.
        socket->setReadBufferSize(16 * 1024);
        // The answer goes in one piece: nothing to gain from holding its last bytes back.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connection.address = address;
        connection.openedMs = now();
        connection.deadlineMs = connection.openedMs + HttpFront::kRequestDeadlineMs;
        m_connections.insert(id, connection);
        ++m_perAddress[address];
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, id] { readFrom(id); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { wrote(id); });
        // A peer that closes ends its connection with close(); any other socket error, but not the
        // remote's own close, aborts it.
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id, false); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                         [this, id](QAbstractSocket::SocketError error) {
                             if (error != QAbstractSocket::RemoteHostClosedError)
                                 drop(id, true);
                         });
        // Bytes may have come with the connection itself.
        if (socket->bytesAvailable() > 0)
            readFrom(id);
    }

    void readFrom(quint64 id)
    {
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        Connection &c = it.value();
        if (c.state != State::Reading) {
            // The request is in hand: whatever follows it is dropped, within bounds.
            c.drained += c.socket->skip(c.socket->bytesAvailable());
            if (c.state == State::Lingering && c.drained > kLingerBytes)
                drop(id, true);
            return;
        }
        // At most one byte more than the largest head and body RequestGuard allows, so an
        // oversized request cannot pass as whole.
        c.received += c.socket->read(RequestGuard::kMaxHead + RequestGuard::kMaxBody + 1);
        const RequestGuard::Inspection seen = RequestGuard::inspect(c.received);
        if (seen.verdict == RequestGuard::Verdict::NeedMore) {
            // More may be waiting beyond what one read takes.
            if (c.socket->bytesAvailable() > 0)
                QMetaObject::invokeMethod(
                    this, [this, id] { readFrom(id); }, Qt::QueuedConnection);
            return;
        }
        // Every other verdict is answered at once with RequestGuard's status for it, through the
        // same write and linger path as a real answer.
        if (seen.verdict != RequestGuard::Verdict::Whole) {
            send(id, formatAnswer(refusal(RequestGuard::statusFor(seen.verdict)), false));
            return;
        }
        // Bytes past the request's own length are cut off: each connection carries one request.
        c.received.truncate(seen.length);
        const HttpRequest request = parseRequest(c.received, c.address);
        c.received.clear();
        // Answering exempts the connection from the sweep while the handler runs.
        c.state = State::Answering;
        c.head = request.method == "HEAD";
        // Copied to a local so the worker captures a value, not the Connection, which the socket
        // thread may erase at any moment.
        const bool head = c.head;
        // The worker captures only id, the request and `head`, never m_connections. A throwing
        // handler becomes a 500. During stop() the answer is thrown away; otherwise send() is
        // queued to the socket thread, where it finds nothing if the connection was dropped
        // meanwhile.
        m_workers.start([this, id, request, head] {
            HttpAnswer answer;
            try {
                answer = m_handler(request);
            } catch (...) {
                answer = refusal(500);
            }
            const QByteArray bytes = formatAnswer(answer, head);
            if (!m_stopping)
                QMetaObject::invokeMethod(
                    this, [this, id, bytes] { send(id, bytes); }, Qt::QueuedConnection);
        });
    }

    // Also sends refusals straight from Reading. The deadline restarts so the client has
    // kRequestDeadlineMs to take the answer.
    void send(quint64 id, const QByteArray &bytes)
    {
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        Connection &c = it.value();
        c.state = State::Writing;
        c.deadlineMs = now() + HttpFront::kRequestDeadlineMs;
        c.socket->write(bytes);
        // Covers the case where nothing is left queued after write(); otherwise the bytesWritten
        // signal calls wrote() later.
        wrote(id);
    }

    void wrote(quint64 id)
    {
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        Connection &c = it.value();
        // bytesWritten fires per chunk, so earlier calls return here; the half-close comes only
        // once the last queued byte has gone.
        if (c.state != State::Writing || c.socket->bytesToWrite() > 0)
            return;
        shutdownWrite(c.socket);
        c.state = State::Lingering;
        c.deadlineMs = now() + kLingerMs;
    }

    // Late ids are collected first because send() and drop() change the hash; a slow handler is
    // never cut off here.
    void sweep()
    {
        const qint64 at = now();
        QList<quint64> late;
        for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
            if (it->state != State::Answering && at >= it->deadlineMs)
                late.append(it.key());
        }
        for (const quint64 id : late) {
            const Connection &c = m_connections[id];
            // A request begun but not finished in time is told so; a silent client is not.
            if (c.state == State::Reading && !c.received.isEmpty())
                send(id, formatAnswer(refusal(408), false));
            else
                drop(id, c.state != State::Lingering);
        }
    }

    // Takes the Reading connection with the smallest openedMs; connections in any other state are
    // never evicted.
    void dropOldestReading()
    {
        quint64 oldest = 0;
        qint64 openedMs = 0;
        for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
            if (it->state == State::Reading && (oldest == 0 || it->openedMs < openedMs)) {
                oldest = it.key();
                openedMs = it->openedMs;
            }
        }
        if (oldest != 0)
            drop(oldest, true);
    }

    // The bookkeeping goes before the socket is touched, and disconnect(this) removes the lambdas,
    // so nothing re-enters for this id. abort discards unsent data; close ends in order.
    // deleteLater because this can run inside one of the socket's own signals.
    void drop(quint64 id, bool abort)
    {
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        QTcpSocket *socket = it->socket;
        const QString address = it->address;
        m_connections.erase(it);
        // An address's count is removed at zero so m_perAddress holds only addresses with open
        // connections.
        if (--m_perAddress[address] <= 0)
            m_perAddress.remove(address);
        socket->disconnect(this);
        if (abort)
            socket->abort();
        else
            socket->close();
        socket->deleteLater();
    }

    HttpFront::Handler m_handler;
    QSet<QString> m_unlimited;
    const std::atomic<bool> &m_stopping;
    QThreadPool m_workers;
    QTcpServer *m_server = nullptr;
    QTimer *m_sweep = nullptr;
    QElapsedTimer m_clock;
    QHash<quint64, Connection> m_connections;
    QHash<QString, int> m_perAddress;
    quint64 m_lastId = 0;
    std::atomic<bool> m_listening{false};
};

} // namespace

// Head and body part at the first blank line; without one, everything is head and the body is
// empty. Lines split on '\n' are trimmed, which drops '\r'. "GET /a?x=1 HTTP/1.1" gives method GET
// and path /a. Lines with no name before ':' are skipped; only the first Host and Content-Type
// count, while Cookie headers are joined with "; ".
HttpRequest parseRequest(const QByteArray &whole, const QString &remoteAddress)
{
    HttpRequest request;
    request.remoteAddress = remoteAddress;
    const qsizetype end = whole.indexOf("\r\n\r\n");
    const QByteArray head = end < 0 ? whole : whole.left(end);
    request.body = end < 0 ? QByteArray() : whole.mid(end + 4);
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    QByteArray target = requestLine.value(1);
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    request.path = target;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "host" && request.host.isEmpty())
            request.host = value;
        else if (name == "content-type" && request.contentType.isEmpty())
            request.contentType = value;
        else if (name == "cookie")
            request.cookieHeader += (request.cookieHeader.isEmpty() ? "" : "; ") + value;
    }
    return request;
}

// Content-Length is the body's size even for HEAD, whose body is left out. Every answer carries
// the same protective headers and "Connection: close", one request per connection.
QByteArray formatAnswer(const HttpAnswer &answer, bool head)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonFor(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "X-Frame-Options: DENY\r\n"
           "Referrer-Policy: no-referrer\r\n"
           "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src "
           "'unsafe-inline'; connect-src 'self'; img-src 'self'; form-action 'self'; "
           "frame-ancestors 'none'; base-uri 'none'\r\n";
    for (const QByteArray &cookie : answer.setCookies)
        out += "Set-Cookie: " + cookie + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (!head)
        out += answer.body;
    return out;
}

struct HttpFront::Impl
{
    Handler handler;
    std::atomic<bool> stopping{false};
    QThread *thread = nullptr;
    Connections *connections = nullptr;
};

HttpFront::HttpFront(Handler handler) : d(std::make_unique<Impl>())
{
    d->handler = std::move(handler);
}

HttpFront::~HttpFront()
{
    stop();
}

// stop() first ends any earlier thread. [&] captures are valid because the blocking invocation
// returns only after listen() has run. Any listen failure tears everything down and is reported as
// PortTaken.
HttpFront::Bind HttpFront::listen(const QString &address, quint16 port,
                                  const QSet<QString> &unlimited)
{
    stop();
    d->thread = new QThread;
    d->thread->setObjectName(QStringLiteral("hall sockets"));
    d->connections = new Connections(d->handler, unlimited, d->stopping);
    d->connections->moveToThread(d->thread);
    d->thread->start();
    bool listening = false;
    Connections *connections = d->connections;
    QMetaObject::invokeMethod(
        connections, [&] { listening = connections->listen(address, port); },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        stop();
        return Bind::PortTaken;
    }
    return Bind::Listening;
}

void HttpFront::stop()
{
    if (!d->thread)
        return;
    // Set first so the workers still running post no answers.
    d->stopping = true;
    Connections *connections = d->connections;
    QMetaObject::invokeMethod(
        connections, [connections] { connections->close(); }, Qt::BlockingQueuedConnection);
    // The handlers watch `stopping` and return at once; their answers find no connection.
    connections->waitForWorkers();
    d->thread->quit();
    d->thread->wait();
    delete d->connections; // nothing of it is left on its ended thread but itself
    delete d->thread;
    d->connections = nullptr;
    d->thread = nullptr;
    // Cleared so that the next listen() starts with workers that post answers again.
    d->stopping = false;
}

bool HttpFront::isListening() const
{
    if (!d->connections)
        return false;
    // Read across threads: set once before the thread answers listen(), cleared only by stop().
    return d->connections->isListening();
}

const std::atomic<bool> &HttpFront::stopping() const
{
    return d->stopping;
}

} // namespace Hall
