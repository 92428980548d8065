#pragma once

#include <QByteArrayView>

// Looks at the bytes of a request as they arrive, before the HTTP library reads them, so that
// a request is handed on only when it is whole and small: its head at most kMaxHead bytes, its
// body at most kMaxBody bytes and announced by Content-Length.
namespace Hall::RequestGuard {

inline constexpr qsizetype kMaxHead = 8 * 1024;
inline constexpr qsizetype kMaxBody = 4 * 1024;

enum class Verdict {
    NeedMore,       // not whole yet
    Whole,          // the head and the body have arrived; `length` says how long they are
    HeadTooLarge,   // 431
    BodyTooLarge,   // 413
    Malformed,      // 400
    LengthRequired, // 411: a chunked body
};

struct Inspection
{
    Verdict verdict = Verdict::NeedMore;
    qsizetype length = 0;
};

Inspection inspect(QByteArrayView received);

// The status code that answers a verdict other than NeedMore and Whole.
int statusFor(Verdict verdict);

} // namespace Hall::RequestGuard
