/*
 * Supplies the draw's random numbers from one shared 64-bit Mersenne Twister and picks distinct
 * integers through KeyedDraw::distinctValues; each pickDistinct call reseeds first unless a fixed
 * seed is set.
 */
#include "event/random_pick.h"

#include <algorithm>
#include <chrono>

#include "record/keyed_draw.h"

RandomSource &RandomSource::shared()
{
    static RandomSource source;
    return source;
}

double RandomSource::next()
{
    // The top 53 bits of a 64-bit draw, scaled into [0, 1).
    return double(m_engine() >> 11) * 0x1.0p-53;
}

void RandomSource::reseedFromClock()
{
    // Reseeding here would break the fixed sequence that setFixedSeed promises.
    if (m_fixed)
        return;
    std::random_device entropy;
    const auto clock =
        std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seed{entropy(),
                       entropy(),
                       entropy(),
                       entropy(),
                       std::uint32_t(clock),
                       std::uint32_t(clock >> 32)};
    m_engine.seed(seed);
}

void RandomSource::setFixedSeed(std::uint64_t seed)
{
    m_engine.seed(seed);
    m_fixed = true;
}

void RandomSource::clearFixedSeed()
{
    m_fixed = false;
    reseedFromClock();
}

std::vector<std::int32_t> pickDistinct(std::int32_t NumMin, std::int32_t NumMax, std::int32_t n,
                                       RandomSource &random, std::int32_t &counter)
{
    // Computed in 64 bits so NumMax - NumMin cannot overflow; for 1..10 the size is 10, and n = 11
    // returns {0}.
    const std::int64_t size = std::int64_t(NumMax) - std::int64_t(NumMin) + 1;
    if (n < 0 || n > size)
        return {0};
    random.reseedFromClock();
    return KeyedDraw::distinctValues(
        NumMin, NumMax, n, [&random] { return random.next(); }, counter);
}

QStringList deleteFirstEqual(QStringList &X, const QString &s)
{
    const qsizetype found = X.indexOf(s);
    if (found >= 0)
        X.removeAt(found);
    return X;
}
