#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// A small HTTP/1.1 client for the hall's tests, to 127.0.0.1 only; other loopback addresses
// (127.0.0.2 and up) as its source stand for other phones. It blocks, so the tests run it off the
// main thread (`offMainThread`) while the main thread's event loop serves the server's calls into
// the event.
namespace HallTest {

inline const QString kLaptop = QStringLiteral("127.0.0.1");

struct Reply
{
    int status = 0;                              // 0: no answer
    QMap<QByteArray, QList<QByteArray>> headers; // lower-case names
    QByteArray body;

    QString text() const { return QString::fromUtf8(body); }
    // "name=value" of the first Set-Cookie for `name`, without its attributes.
    QByteArray cookie(const QByteArray &name) const;
};

// Sends `raw` as it is from the address `from` and reads the answer until the server closes.
Reply exchange(quint16 port, const QByteArray &raw, int timeoutMs = 10000,
               const QString &from = kLaptop);
// A well-formed request; `cookies` is a Cookie header's value, a form body is sent as such.
Reply get(quint16 port, const QByteArray &path, const QByteArray &cookies = {},
          const QString &from = kLaptop);
Reply postForm(quint16 port, const QByteArray &path, const QList<QPair<QString, QString>> &fields,
               const QByteArray &cookies = {}, const QString &from = kLaptop);

// Connections held open from one address on a thread of their own, as an attacker holds them:
// Slow ones send a request's head a byte a second and never finish it; Idle ones send nothing.
// Closed when this goes, or at `heldMs` at the latest.
class HeldConnections
{
public:
    enum class Kind { Slow, Idle };
    HeldConnections(quint16 port, const QString &from, int count, Kind kind, int heldMs = 60000);
    ~HeldConnections();
    // How many the server took (still open once all were opened).
    int open() const { return m_open; }
    // Whether every connection has been opened (and the server had its chance to close some).
    bool ready() const { return m_ready; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    std::atomic<int> m_open{0};
    std::thread m_thread;
};

// Runs `work` on a thread of its own while the main thread's event loop keeps running.
Reply offMainThread(const std::function<Reply()> &work, int timeoutMs = 20000);
void runOffMainThread(const std::function<void()> &work, int timeoutMs = 60000);

} // namespace HallTest
