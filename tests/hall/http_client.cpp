#include "http_client.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <memory>
#include <thread>

namespace HallTest {

QByteArray Reply::cookie(const QByteArray &name) const
{
    for (const QByteArray &value : headers.value("set-cookie")) {
        const QByteArray pair = value.split(';').first().trimmed();
        if (pair.startsWith(name + '='))
            return pair;
    }
    return {};
}

Reply exchange(quint16 port, const QByteArray &raw, int timeoutMs)
{
    Reply reply;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(timeoutMs))
        return reply;
    QElapsedTimer clock;
    clock.start();
    // Written in pieces: a server that answers early must still be read.
    for (qsizetype at = 0; at < raw.size() && socket.state() == QAbstractSocket::ConnectedState;) {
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
    while (clock.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100)) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        received += socket.readAll();
    }
    received += socket.readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2)
        return reply;
    reply.status = statusLine[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            reply.headers[lines[i].left(colon).trimmed().toLower()].append(
                lines[i].mid(colon + 1).trimmed());
    }
    reply.body = received.mid(end + 4);
    return reply;
}

Reply get(quint16 port, const QByteArray &path, const QByteArray &cookies)
{
    QByteArray raw = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookies.isEmpty())
        raw += "Cookie: " + cookies + "\r\n";
    return exchange(port, raw + "\r\n");
}

Reply postForm(quint16 port, const QByteArray &path, const QList<QPair<QString, QString>> &fields,
               const QByteArray &cookies)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QByteArray raw = "POST " + path +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                     "application/x-www-form-urlencoded\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n";
    if (!cookies.isEmpty())
        raw += "Cookie: " + cookies + "\r\n";
    return exchange(port, raw + "\r\n" + body);
}

void runOffMainThread(const std::function<void()> &work, int timeoutMs)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work, done] {
        work();
        *done = true;
    });
    if (!QTest::qWaitFor([&done] { return done->load(); }, timeoutMs))
        qWarning("a client of the test is still waiting after %d ms", timeoutMs);
    thread.join();
}

Reply offMainThread(const std::function<Reply()> &work, int timeoutMs)
{
    Reply reply;
    runOffMainThread([&reply, &work] { reply = work(); }, timeoutMs);
    return reply;
}

} // namespace HallTest
