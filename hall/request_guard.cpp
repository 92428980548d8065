/*
 * Judges the bytes received so far on a connection each time it is called. It returns NeedMore
 * until the head and body are complete, or otherwise a verdict saying why to refuse. A bad request
 * line is refused before the head ends, and a non-HTTP start at its first bytes. Only
 * Content-Length and Transfer-Encoding are read from the headers. statusFor maps each refusing
 * verdict to the status code sent back.
 */
#include "hall/request_guard.h"

#include <QByteArray>
#include <QList>

namespace Hall::RequestGuard {

namespace {

bool isToken(char c)
{
    // A method may contain only uppercase ASCII letters.
    return c >= 'A' && c <= 'Z';
}

// "METHOD /target HTTP/1.x", nothing else.
bool validRequestLine(QByteArrayView line)
{
    const qsizetype firstBlank = line.indexOf(' ');
    // The method is 1 to 10 characters long, so a line starting with a blank is refused.
    if (firstBlank <= 0 || firstBlank > 10)
        return false;
    for (qsizetype i = 0; i < firstBlank; ++i) {
        if (!isToken(line[i]))
            return false;
    }
    const qsizetype lastBlank = line.lastIndexOf(' ');
    // At least one character must lie between the method's blank and the version's blank.
    if (lastBlank <= firstBlank + 1)
        return false;
    const QByteArrayView target = line.sliced(firstBlank + 1, lastBlank - firstBlank - 1);
    if (target.isEmpty() || target[0] != '/')
        return false;
    for (char c : target) {
        // Spaces, control bytes and DEL are refused in the target; bytes above 0x7F pass.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    }
    const QByteArrayView version = line.sliced(lastBlank + 1);
    return version == "HTTP/1.1" || version == "HTTP/1.0";
}

// Whether the first bytes of a request line, its end yet to come, may still make one: a TLS
// handshake or other binary is refused at its first bytes rather than waited for.
bool plausibleStart(QByteArrayView received)
{
    qsizetype i = 0;
    // Example: "GET /" stops at i = 3 on a blank that is followed by '/', which is plausible.
    // "POS" ends within the letters, which is plausible. A first byte that is not a letter gives i
    // = 0, which is refused.
    while (i < received.size() && i <= 10 && isToken(received[i]))
        ++i;
    if (i == received.size())
        return i <= 10;
    if (i == 0 || i > 10 || received[i] != ' ')
        return false;
    return i + 1 == received.size() || received[i + 1] == '/';
}

} // namespace

Inspection inspect(QByteArrayView received)
{
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0) {
        // A request line of garbage is answered at once rather than waited for.
        const qsizetype firstLineEnd = received.indexOf('\n');
        // chopped(bool) drops one trailing CR when the line has one.
        if (firstLineEnd >= 0 &&
            !validRequestLine(received.first(firstLineEnd)
                                  .chopped(firstLineEnd > 0 && received[firstLineEnd - 1] == '\r')))
            return {Verdict::Malformed};
        if (firstLineEnd < 0 && !plausibleStart(received))
            return {Verdict::Malformed};
        // A request whose start is plausible still may not grow past kMaxHead while no blank line
        // has come.
        if (received.size() > kMaxHead)
            return {Verdict::HeadTooLarge};
        return {Verdict::NeedMore};
    }
    const qsizetype headLength = end + 4;
    if (headLength > kMaxHead)
        return {Verdict::HeadTooLarge};

    // Each line with its CR LF: the head up to the blank line.
    QList<QByteArray> lines = received.first(end + 2).toByteArray().split('\n');
    lines.removeLast();
    if (!validRequestLine(QByteArray(lines.first()).chopped(lines.first().endsWith('\r'))))
        return {Verdict::Malformed};
    qsizetype bodyLength = 0;
    bool lengthSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (!line.endsWith('\r'))
            return {Verdict::Malformed};
        line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return {Verdict::Malformed};
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Any Transfer-Encoding is refused, even when a Content-Length is also given.
        if (name == "transfer-encoding")
            return {Verdict::LengthRequired};
        if (name != "content-length")
            continue;
        // Ten or more digits is at least a billion bytes, far over kMaxBody, so it counts as too
        // large; it also keeps toLongLong in range.
        if (value.isEmpty() || value.size() > 9)
            return value.size() > 9 ? Inspection{Verdict::BodyTooLarge}
                                    : Inspection{Verdict::Malformed};
        for (char c : value) {
            if (c < '0' || c > '9')
                return {Verdict::Malformed};
        }
        const qsizetype length = value.toLongLong();
        // A repeated Content-Length must give the same value.
        if (lengthSeen && length != bodyLength)
            return {Verdict::Malformed};
        lengthSeen = true;
        bodyLength = length;
    }
    if (bodyLength > kMaxBody)
        return {Verdict::BodyTooLarge};
    if (received.size() < headLength + bodyLength)
        return {Verdict::NeedMore};
    // The request ends at `length`; any bytes received past it are not part of it.
    return {Verdict::Whole, headLength + bodyLength};
}

int statusFor(Verdict verdict)
{
    switch (verdict) {
    case Verdict::HeadTooLarge:
        return 431;
    case Verdict::BodyTooLarge:
        return 413;
    case Verdict::LengthRequired:
        return 411;
    case Verdict::Malformed:
    case Verdict::NeedMore:
    case Verdict::Whole:
        break;
    }
    // Malformed answers 400, as do NeedMore and Whole, which are not meant to be passed here.
    return 400;
}

} // namespace Hall::RequestGuard
