#include "hall/http_front.h"

// A hall's phones come in crowds: the library's default queue of 5 waiting connections makes
// the rest wait a second for their first retry. (Debian's compiled library keeps its own 5; the
// listening socket is widened after the bind below, which Linux allows.)
#define CPPHTTPLIB_LISTEN_BACKLOG 256
#include <httplib.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "hall/request_guard.h"

// The connection handling below feeds the library's request parser through its protected
// process_request(Stream&, …), whose form is that of the 0.11 series.
static_assert(CPPHTTPLIB_VERSION[0] == '0' && CPPHTTPLIB_VERSION[2] == '1' &&
                  CPPHTTPLIB_VERSION[3] == '1',
              "the hall's server is written against cpp-httplib 0.11");

namespace Hall {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A whole request must arrive within this, and an answer be taken within it.
constexpr auto kRequestDeadline = 5s;
// How often a waiting worker looks whether the server is stopping.
constexpr int kPollMs = 50;
constexpr size_t kWorkers = 16;

#ifdef _WIN32
constexpr int kSendFlags = 0;
int pollOne(socket_t sock, short events, int timeoutMs)
{
    WSAPOLLFD fd{};
    fd.fd = sock;
    fd.events = events;
    return WSAPoll(&fd, 1, timeoutMs);
}
void closeSocket(socket_t sock)
{
    shutdown(sock, SD_BOTH);
    closesocket(sock);
}
void shutdownWrite(socket_t sock)
{
    shutdown(sock, SD_SEND);
}
#else
constexpr int kSendFlags = MSG_NOSIGNAL;
int pollOne(socket_t sock, short events, int timeoutMs)
{
    pollfd fd{};
    fd.fd = sock;
    fd.events = events;
    return ::poll(&fd, 1, timeoutMs);
}
void closeSocket(socket_t sock)
{
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}
void shutdownWrite(socket_t sock)
{
    ::shutdown(sock, SHUT_WR);
}
#endif

void addressOf(socket_t sock, bool peer, std::string &ip, int &port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int result = peer ? getpeername(sock, reinterpret_cast<sockaddr *>(&address), &length)
                            : getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length);
    ip.clear();
    port = 0;
    if (result != 0 || address.ss_family != AF_INET)
        return;
    const auto *in = reinterpret_cast<const sockaddr_in *>(&address);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)))
        ip = text;
    port = ntohs(in->sin_port);
}

// Sends all of `bytes` unless the peer stops taking them, the deadline passes or the server stops.
bool sendAll(socket_t sock, const char *bytes, size_t size, Clock::time_point deadline,
             const std::atomic<bool> &stopping)
{
    while (size > 0) {
        if (stopping || Clock::now() > deadline)
            return false;
        const int ready = pollOne(sock, POLLOUT, kPollMs);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const auto sent =
            send(sock, bytes, static_cast<int>(std::min<size_t>(size, 1 << 20)), kSendFlags);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// The request as received, read by the library's parser; answers go to the socket.
class ReceivedStream : public httplib::Stream
{
public:
    ReceivedStream(socket_t sock, std::string request, const std::atomic<bool> &stopping)
        : m_sock(sock), m_request(std::move(request)), m_stopping(stopping)
    {
    }

    bool is_readable() const override { return m_read < m_request.size(); }
    bool is_writable() const override { return !m_failed; }
    ssize_t read(char *ptr, size_t size) override
    {
        const size_t count = std::min(size, m_request.size() - m_read);
        std::copy_n(m_request.data() + m_read, count, ptr);
        m_read += count;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        if (m_failed || !sendAll(m_sock, ptr, size, Clock::now() + kRequestDeadline, m_stopping)) {
            m_failed = true;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        addressOf(m_sock, true, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        addressOf(m_sock, false, ip, port);
    }
    socket_t socket() const override { return m_sock; }

private:
    socket_t m_sock;
    std::string m_request;
    size_t m_read = 0;
    bool m_failed = false;
    const std::atomic<bool> &m_stopping;
};

const char *reasonFor(int status)
{
    switch (status) {
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Bad Request";
    }
}

class GuardedServer : public httplib::Server
{
public:
    explicit GuardedServer(const std::atomic<bool> &stopping) : m_stopping(stopping) {}

private:
    bool process_and_close_socket(socket_t sock) override
    {
        std::string request;
        const int refusal = receiveWhole(sock, request);
        bool answered = false;
        if (refusal == 0) {
            ReceivedStream stream(sock, std::move(request), m_stopping);
            bool closed = true;
            answered = process_request(stream, true, closed, nullptr);
            shutdownWrite(sock);
        } else if (refusal > 0) {
            refuse(sock, refusal);
        }
        closeSocket(sock);
        return answered;
    }

    // 0 when the request has arrived whole, a status code to refuse it with, or -1 when the
    // client went away or the server is stopping.
    int receiveWhole(socket_t sock, std::string &request)
    {
        const auto deadline = Clock::now() + kRequestDeadline;
        char buffer[4096];
        for (;;) {
            const auto seen = RequestGuard::inspect(
                QByteArrayView(request.data(), static_cast<qsizetype>(request.size())));
            if (seen.verdict == RequestGuard::Verdict::Whole) {
                request.resize(static_cast<size_t>(seen.length));
                return 0;
            }
            if (seen.verdict != RequestGuard::Verdict::NeedMore)
                return RequestGuard::statusFor(seen.verdict);
            if (m_stopping)
                return -1;
            if (Clock::now() > deadline)
                return request.empty() ? -1 : 408;
            const int ready = pollOne(sock, POLLIN, kPollMs);
            if (ready < 0)
                return -1;
            if (ready == 0)
                continue;
            const auto got = recv(sock, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return -1;
            request.append(buffer, static_cast<size_t>(got));
        }
    }

    // A short answer, then what the client still sends is read and dropped for a moment, so
    // that closing does not reset the connection before the client has read the answer.
    void refuse(socket_t sock, int status)
    {
        const std::string body = status == 413   ? "请求太大。"
                                 : status == 408 ? "请求太慢。"
                                                 : "请求无效。";
        const std::string answer =
            "HTTP/1.1 " + std::to_string(status) + " " + reasonFor(status) +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
            std::to_string(body.size()) +
            "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: "
            "close\r\n\r\n" +
            body;
        const auto deadline = Clock::now() + 1s;
        if (!sendAll(sock, answer.data(), answer.size(), deadline, m_stopping))
            return;
        shutdownWrite(sock);
        char buffer[4096];
        size_t drained = 0;
        while (!m_stopping && Clock::now() < deadline && drained < (4u << 20)) {
            const int ready = pollOne(sock, POLLIN, kPollMs);
            if (ready < 0)
                return;
            if (ready == 0)
                continue;
            const auto got = recv(sock, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            drained += static_cast<size_t>(got);
        }
    }

    const std::atomic<bool> &m_stopping;
};

QByteArray bytesOf(const std::string &text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string stringOf(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

struct HttpFront::Impl
{
    Handler handler;
    std::atomic<bool> stopping{false};
    std::unique_ptr<GuardedServer> server;
    std::thread thread;

    void answer(const httplib::Request &req, httplib::Response &res)
    {
        HttpRequest request;
        request.method = bytesOf(req.method);
        request.path = bytesOf(req.path);
        request.contentType = bytesOf(req.get_header_value("Content-Type"));
        request.cookieHeader = bytesOf(req.get_header_value("Cookie"));
        request.host = bytesOf(req.get_header_value("Host"));
        request.body = bytesOf(req.body);
        request.remoteAddress = QString::fromStdString(req.remote_addr);
        const HttpAnswer answer = handler(request);
        res.status = answer.status;
        for (const QByteArray &cookie : answer.setCookies)
            res.set_header("Set-Cookie", stringOf(cookie));
        res.set_content(stringOf(answer.body), stringOf(answer.contentType).c_str());
    }
};

HttpFront::HttpFront(Handler handler) : d(std::make_unique<Impl>())
{
    d->handler = std::move(handler);
}

HttpFront::~HttpFront()
{
    stop();
}

HttpFront::Bind HttpFront::listen(const QString &address, quint16 port)
{
    stop();
    auto server = std::make_unique<GuardedServer>(d->stopping);
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    server->set_address_family(AF_INET);
    auto listeningSocket = std::make_shared<socket_t>(INVALID_SOCKET);
    server->set_socket_options([listeningSocket](socket_t sock) {
        *listeningSocket = sock;
        int yes = 1;
#ifdef _WIN32
        // Without it another program could bind the same port over ours.
        setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes),
                   sizeof(yes));
#else
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
#endif
    });
    server->set_keep_alive_max_count(1);
    server->set_payload_max_length(static_cast<size_t>(RequestGuard::kMaxBody));
    server->set_default_headers({
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; connect-src 'self'; "
         "img-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
    });
    Impl *impl = d.get();
    const auto route = [impl](const httplib::Request &req, httplib::Response &res) {
        impl->answer(req, res);
    };
    server->Get(".*", route);
    server->Post(".*", route);
    server->set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty())
            res.set_content(res.status == 404 ? "没有这个页面。" : "请求无效。",
                            "text/plain; charset=utf-8");
    });
    server->set_exception_handler(
        [](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
            res.status = 500;
            res.set_content("出错了，请再试一次。", "text/plain; charset=utf-8");
        });

    if (!server->bind_to_port(address.toStdString(), port))
        return Bind::PortTaken;
#ifndef _WIN32
    // Listening again only changes the queue's length.
    if (*listeningSocket != INVALID_SOCKET)
        ::listen(*listeningSocket, CPPHTTPLIB_LISTEN_BACKLOG);
#endif
    GuardedServer *listening = server.get();
    d->server = std::move(server);
    d->thread = std::thread([listening] { listening->listen_after_bind(); });
    // Until the accept loop runs, the library's stop() would not end it.
    const auto deadline = Clock::now() + 5s;
    while (!listening->is_running() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return Bind::Listening;
}

void HttpFront::stop()
{
    if (!d->server)
        return;
    d->stopping = true;
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
    d->stopping = false;
}

bool HttpFront::isListening() const
{
    return d->server && d->server->is_running();
}

const std::atomic<bool> &HttpFront::stopping() const
{
    return d->stopping;
}

} // namespace Hall
