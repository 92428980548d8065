#pragma once

#include <QtGlobal>

#include <chrono>

namespace Hall {

// Milliseconds of a clock that never jumps: for limits and the age of a tap.
inline qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Hall
