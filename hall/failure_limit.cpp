#include "hall/failure_limit.h"

namespace Hall {

namespace {
// Beyond this many keys the expired ones are dropped; a flood of fresh keys beyond twice as many
// is not tracked key by key (the per-address and global limits still hold it).
constexpr qsizetype kTrackedKeys = 4096;
} // namespace

FailureLimit::FailureLimit(int allowed, qint64 windowMs) : m_allowed(allowed), m_windowMs(windowMs)
{
}

qint64 FailureLimit::waitFor(const QString &key, qint64 nowMs)
{
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return 0;
    QList<qint64> &times = it.value();
    while (!times.isEmpty() && nowMs - times.first() >= m_windowMs)
        times.removeFirst();
    if (times.isEmpty()) {
        m_failures.erase(it);
        return 0;
    }
    if (times.size() < m_allowed)
        return 0;
    return m_windowMs - (nowMs - times.first());
}

bool FailureLimit::blocked(const QString &key, qint64 nowMs)
{
    return waitFor(key, nowMs) > 0;
}

void FailureLimit::addFailure(const QString &key, qint64 nowMs)
{
    if (!m_failures.contains(key) && m_failures.size() >= kTrackedKeys) {
        // A sweep costs a pass over every key: at most one a second under a flood.
        if (nowMs - m_lastSweepMs >= 1000 || nowMs < m_lastSweepMs) {
            m_lastSweepMs = nowMs;
            forgetExpired(nowMs);
        }
        if (m_failures.size() >= 2 * kTrackedKeys)
            return;
    }
    QList<qint64> &times = m_failures[key];
    times.append(nowMs);
    while (times.size() > m_allowed)
        times.removeFirst();
}

void FailureLimit::forgetExpired(qint64 nowMs)
{
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (it.value().isEmpty() || nowMs - it.value().last() >= m_windowMs)
            it = m_failures.erase(it);
        else
            ++it;
    }
}

} // namespace Hall

namespace Hall {

GrowingLockout::GrowingLockout(int allowed, qint64 windowMs, qint64 longestMs)
    : m_allowed(allowed), m_windowMs(windowMs), m_longestMs(longestMs)
{
}

qint64 GrowingLockout::waitFor(const QString &key, qint64 nowMs) const
{
    const auto it = m_keys.constFind(key);
    if (it == m_keys.constEnd())
        return 0;
    return qMax<qint64>(0, it->heldUntilMs - nowMs);
}

void GrowingLockout::addFailure(const QString &key, qint64 nowMs)
{
    if (!m_keys.contains(key) && m_keys.size() >= kTrackedKeys) {
        // Keys neither held nor failing lately are forgotten; a flood beyond is not tracked
        // key by key (the ceiling over all keys holds it).
        for (auto it = m_keys.begin(); it != m_keys.end();) {
            const bool quiet = it->heldUntilMs <= nowMs &&
                               (it->recent.isEmpty() || nowMs - it->recent.last() >= m_windowMs);
            it = quiet ? m_keys.erase(it) : std::next(it);
        }
        if (m_keys.size() >= kTrackedKeys)
            return;
    }
    Record &record = m_keys[key];
    if (record.heldUntilMs > nowMs)
        return;
    while (!record.recent.isEmpty() && nowMs - record.recent.first() >= m_windowMs)
        record.recent.removeFirst();
    record.recent.append(nowMs);
    if (record.recent.size() < m_allowed)
        return;
    record.recent.clear();
    ++record.holds;
    qint64 hold = m_windowMs;
    for (int i = 1; i < record.holds && hold < m_longestMs; ++i)
        hold *= 2;
    record.heldUntilMs = nowMs + qMin(hold, m_longestMs);
}

} // namespace Hall
