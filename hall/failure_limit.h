#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <limits>

namespace Hall {

// Counts failures per key (a phone, an address, everyone) within a sliding window: once a key
// has `allowed` failures in the window, it is held back until the oldest of them leaves it.
// Memory stays bounded however many keys an attacker makes up. Not thread-safe: its owner locks.
class FailureLimit
{
public:
    FailureLimit(int allowed, qint64 windowMs);

    bool blocked(const QString &key, qint64 nowMs);
    void addFailure(const QString &key, qint64 nowMs);
    // Milliseconds until the key may try again; 0 when it may now.
    qint64 waitFor(const QString &key, qint64 nowMs);

private:
    void forgetExpired(qint64 nowMs);

    int m_allowed;
    qint64 m_windowMs;
    QHash<QString, QList<qint64>> m_failures; // per key, oldest first, at most m_allowed
    qint64 m_lastSweepMs = std::numeric_limits<qint64>::min() / 2;
};

} // namespace Hall
