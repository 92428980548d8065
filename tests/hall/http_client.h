#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// A small HTTP/1.1 client for the hall's tests, to 127.0.0.1 only. It blocks, so the tests run it
// off the main thread (`offMainThread`) while the main thread's event loop serves the server's
// calls into the event.
namespace HallTest {

struct Reply
{
    int status = 0;                              // 0: no answer
    QMap<QByteArray, QList<QByteArray>> headers; // lower-case names
    QByteArray body;

    QString text() const { return QString::fromUtf8(body); }
    // "name=value" of the first Set-Cookie for `name`, without its attributes.
    QByteArray cookie(const QByteArray &name) const;
};

// Sends `raw` as it is and reads the answer until the server closes.
Reply exchange(quint16 port, const QByteArray &raw, int timeoutMs = 10000);
// A well-formed request; `cookies` is a Cookie header's value, a form body is sent as such.
Reply get(quint16 port, const QByteArray &path, const QByteArray &cookies = {});
Reply postForm(quint16 port, const QByteArray &path, const QList<QPair<QString, QString>> &fields,
               const QByteArray &cookies = {});

// Runs `work` on a thread of its own while the main thread's event loop keeps running.
Reply offMainThread(const std::function<Reply()> &work, int timeoutMs = 20000);
void runOffMainThread(const std::function<void()> &work, int timeoutMs = 60000);

} // namespace HallTest
