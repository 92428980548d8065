#pragma once

#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "hall/http_message.h"

namespace Hall {

// The HTTP server's threads, on one IPv4 address and port. One thread reads and writes every
// connection as its bytes come and go, so a slow or silent client costs only its own connection:
// a request is handed on only when it has arrived whole (head and body bounded, see
// RequestGuard), and `handler` answers it on one of a few workers, which never wait on a client.
// Each connection carries one request. One address holds at most kConnectionsPerAddress open
// connections (the laptop's own excepted), and all of them together at most kMaxConnections.
class HttpFront
{
public:
    using Handler = std::function<HttpAnswer(const HttpRequest &)>;

    static constexpr int kConnectionsPerAddress = 8;
    static constexpr int kMaxConnections = 512;
    static constexpr int kWorkers = 16;
    // A whole request must arrive within this, and an answer be taken within it.
    static constexpr int kRequestDeadlineMs = 5000;

    explicit HttpFront(Handler handler);
    ~HttpFront();

    enum class Bind { Listening, PortTaken };
    // `unlimited`: client addresses without the per-address limit (the laptop's own).
    Bind listen(const QString &address, quint16 port, const QSet<QString> &unlimited = {});
    // Closes the port, ends every connection and returns once every thread has ended. A handler
    // that waits for something watches `stopping()` and gives up when it is set.
    void stop();
    bool isListening() const;
    const std::atomic<bool> &stopping() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The bytes of a whole request that RequestGuard has passed, as the pages see it; the answer as
// the bytes sent back (`head`: HEAD, the body left out).
HttpRequest parseRequest(const QByteArray &whole, const QString &remoteAddress);
QByteArray formatAnswer(const HttpAnswer &answer, bool head);

} // namespace Hall
