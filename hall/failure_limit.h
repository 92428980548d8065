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

namespace Hall {

// Per key (an address): `allowed` failures within a window, then held back; each hold lasts
// twice as long as the one before, from one window up to `longestMs`. Remembers which keys have
// failed at all. Memory stays bounded. Not thread-safe: its owner locks.
class GrowingLockout
{
public:
    GrowingLockout(int allowed, qint64 windowMs, qint64 longestMs);

    // Milliseconds until the key may try again; 0 when it may now.
    qint64 waitFor(const QString &key, qint64 nowMs) const;
    void addFailure(const QString &key, qint64 nowMs);
    bool hasFailed(const QString &key) const { return m_keys.contains(key); }
    void clear() { m_keys.clear(); }

private:
    struct Record
    {
        QList<qint64> recent; // failures within the window, oldest first
        int holds = 0;
        qint64 heldUntilMs = 0;
    };

    int m_allowed;
    qint64 m_windowMs;
    qint64 m_longestMs;
    QHash<QString, Record> m_keys;
};

} // namespace Hall
