#include "http_client.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace HallTest {

// Only the part before the first ';' is compared, and `name + '='` stops a longer name from
// matching. For example, "sid=abc; HttpOnly" asked for "sid" gives "sid=abc", while "sidx=1" does
// not match. With no matching header the result is empty.
QByteArray Reply::cookie(const QByteArray &name) const
{
    for (const QByteArray &value : headers.value("set-cookie")) {
        const QByteArray pair = value.split(';').first().trimmed();
        if (pair.startsWith(name + '='))
            return pair;
    }
    return {};
}

Reply exchange(quint16 port, const QByteArray &raw, int timeoutMs, const QString &from)
{
    Reply reply;
    QTcpSocket socket;
    // A different loopback source makes the server see a different peer. A failed bind or connect
    // returns a Reply with status 0.
    if (from != kLaptop && !socket.bind(QHostAddress(from)))
        return reply;
    socket.connectToHost(kLaptop, port);
    if (!socket.waitForConnected(timeoutMs))
        return reply;
    QElapsedTimer clock;
    clock.start();
    // Written in pieces: a server that answers early must still be read.
    for (qsizetype at = 0; at < raw.size() && socket.state() == QAbstractSocket::ConnectedState;) {
        // At most 64 KiB goes out per write, and `at` advances by what was actually taken. A 200
        // KiB request therefore takes at least four rounds, each waiting up to 200 ms for the
        // bytes to leave and checking the overall deadline.
        const qint64 n =
            socket.write(raw.constData() + at, qMin<qsizetype>(64 * 1024, raw.size() - at));
        if (n < 0)
            break;
        at += n;
        socket.waitForBytesWritten(200);
        if (clock.elapsed() > timeoutMs)
            break;
    }
    QByteArray received;
    // Reading goes on until the deadline or until the peer closes. An open but quiet connection
    // just loops on 100 ms waits, so a server that never closes costs the whole timeoutMs.
    while (clock.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100)) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        received += socket.readAll();
    }
    // Picks up whatever arrived during the last wait before the loop ended.
    received += socket.readAll();
    // Without the blank line ending the head, the reply stays at status 0, which tests read as no
    // answer.
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2)
        return reply;
    // For "HTTP/1.1 200 OK" the second word gives 200.
    reply.status = statusLine[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // A line with no name before its colon is skipped. Repeated headers such as Set-Cookie
        // keep every value, in order.
        if (colon > 0)
            reply.headers[lines[i].left(colon).trimmed().toLower()].append(
                lines[i].mid(colon + 1).trimmed());
    }
    // The body is everything after the blank line, as received; Content-Length and chunking are
    // not interpreted.
    reply.body = received.mid(end + 4);
    return reply;
}

Reply get(quint16 port, const QByteArray &path, const QByteArray &cookies, const QString &from)
{
    QByteArray raw = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookies.isEmpty())
        raw += "Cookie: " + cookies + "\r\n";
    return exchange(port, raw + "\r\n", 10000, from);
}

Reply postForm(quint16 port, const QByteArray &path, const QList<QPair<QString, QString>> &fields,
               const QByteArray &cookies, const QString &from)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Percent-encoding lets UTF-8 names like 张三, and any '&' or '=' inside a value, pass
        // unchanged. Fields are joined with '&' in the given order.
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QByteArray raw = "POST " + path +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                     "application/x-www-form-urlencoded\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n";
    if (!cookies.isEmpty())
        raw += "Cookie: " + cookies + "\r\n";
    return exchange(port, raw + "\r\n" + body, 10000, from);
}

HeldConnections::HeldConnections(quint16 port, const QString &from, int count, Kind kind,
                                 int heldMs)
{
    // The sockets are created and used only on this thread, as QTcpSocket requires.
    m_thread = std::thread([=, this] {
        // Each second: a closed connection is opened again, as an attacker does, and each slow
        // one sends its next byte.
        const auto opened = [&] {
            auto socket = std::make_unique<QTcpSocket>();
            if (from != kLaptop)
                socket->bind(QHostAddress(from));
            socket->connectToHost(kLaptop, port);
            // A socket that has not connected within 2 s is kept anyway and counts as closed; the
            // loop below replaces it.
            socket->waitForConnected(2000);
            return socket;
        };
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        std::vector<qsizetype> sent; // each one's bytes of the head so far
        // m_stop is checked while opening, so the destructor does not wait for every remaining 2 s
        // connect.
        for (int i = 0; i < count && !m_stop; ++i) {
            sockets.push_back(opened());
            sent.push_back(0);
        }
        const QByteArray head = "POST /checkin HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        QElapsedTimer clock;
        clock.start();
        qint64 seconds = 0;
        while (!m_stop && clock.elapsed() < heldMs) {
            // One tick per elapsed second (at 0, 1000, 2000 ms and so on). If the loop falls
            // behind, it catches up one tick per 50 ms pass.
            if (clock.elapsed() >= seconds * 1000) {
                for (size_t i = 0; i < sockets.size(); ++i) {
                    auto &socket = sockets[i];
                    // `seconds > 0` spares the sockets just opened on the first tick. After that,
                    // a closed socket is replaced and its head starts again from byte 0.
                    if (socket->state() != QAbstractSocket::ConnectedState && seconds > 0) {
                        socket = opened();
                        sent[i] = 0;
                    }
                    if (kind == Kind::Slow && socket->state() == QAbstractSocket::ConnectedState &&
                        sent[i] < head.size()) {
                        // One byte per tick. Once the whole head has gone, a slow socket sends
                        // nothing more, so the request never ends.
                        socket->write(head.constData() + sent[i]++, 1);
                        socket->flush();
                    }
                }
                ++seconds;
            }
            // A connection the server closed reads its end here.
            int open = 0;
            for (auto &socket : sockets) {
                // A zero wait lets the socket notice that the server closed it, since no event
                // loop runs on this thread.
                socket->waitForReadyRead(0);
                socket->readAll();
                open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
            }
            m_open = open;
            // After 500 ms ready is set, leaving the server time to drop connections it refuses;
            // the line after the loop also sets it when stopped early.
            if (clock.elapsed() > 500)
                m_ready = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_ready = true;
    });
}

HeldConnections::~HeldConnections()
{
    // The loop looks at m_stop about every 50 ms, but a connect in progress can hold the join for
    // up to 2 s.
    m_stop = true;
    m_thread.join();
}

void runOffMainThread(const std::function<void()> &work, int timeoutMs)
{
    // Atomic, because the worker sets it while the calling thread polls it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work, done] {
        work();
        *done = true;
    });
    // qWaitFor processes events while it polls. On timeout it only warns and still joins, so a
    // stuck client blocks here.
    if (!QTest::qWaitFor([&done] { return done->load(); }, timeoutMs))
        qWarning("a client of the test is still waiting after %d ms", timeoutMs);
    thread.join();
}

Reply offMainThread(const std::function<Reply()> &work, int timeoutMs)
{
    Reply reply;
    // reply is captured by reference and read only after runOffMainThread has joined the thread.
    runOffMainThread([&reply, &work] { reply = work(); }, timeoutMs);
    return reply;
}

} // namespace HallTest
