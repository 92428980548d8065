#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "hall/http_message.h"

namespace Hall {

// The HTTP server's threads, on one IPv4 address and port. Each connection carries one request:
// it is read whole (head and body bounded, see RequestGuard) before the HTTP library parses it,
// so no worker waits on a slow or endless client; then `handler` answers it on that worker.
// This is the only part of the program that sees the HTTP library.
class HttpFront
{
public:
    using Handler = std::function<HttpAnswer(const HttpRequest &)>;

    explicit HttpFront(Handler handler);
    ~HttpFront();

    enum class Bind { Listening, PortTaken };
    Bind listen(const QString &address, quint16 port);
    // Closes the port, ends every connection and returns once every thread has ended. A handler
    // that waits for something watches `stopping()` and gives up when it is set.
    void stop();
    bool isListening() const;
    const std::atomic<bool> &stopping() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Hall
