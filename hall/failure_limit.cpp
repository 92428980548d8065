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
