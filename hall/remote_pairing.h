#pragma once

#include <QByteArray>
#include <QString>

#include "hall/failure_limit.h"

namespace Hall {

// Both the same bytes, found in a time that depends on their lengths only.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// The operator's phone as a remote: paired by a six-digit PIN, one phone at a time; each tap
// carries a rising sequence number and the phone's clock, and a repeated or late tap is dropped.
// Times are milliseconds of the server's monotonic clock. Not thread-safe: its owner locks.
class RemotePairing
{
public:
    static constexpr qint64 kTapMaxAgeMs = 2000;
    static constexpr int kWrongPerAddress = 5; // per minute
    static constexpr int kWrongOverall = 20;   // per minute, from every address together

    explicit RemotePairing(const QByteArray &pin);
    // Six digits from the system's random source.
    static QByteArray makePin();

    enum class PairOutcome { Paired, WrongPin, TooManyTries };
    // On Paired, `token` is the new phone's secret (for its cookie); the phone paired before
    // is no longer.
    PairOutcome pair(const QByteArray &pin, const QString &address, qint64 phoneClockMs,
                     qint64 nowMs, QByteArray *token);

    enum class TapOutcome { Accepted, NotPaired, Repeated, Late };
    TapOutcome tap(const QByteArray &token, qint64 seq, qint64 phoneClockMs, qint64 nowMs);

    bool isPaired(const QByteArray &token) const;
    bool hasPhone() const { return !m_tokenHash.isEmpty(); }
    QString phoneAddress() const { return m_address; }
    qint64 lastSeq() const { return m_lastSeq; }
    void unpair();

private:
    QByteArray m_pin;
    QByteArray m_tokenHash; // SHA-256 of the paired phone's token
    QString m_address;
    qint64 m_clockOffsetMs = 0; // server clock minus the phone's, measured at pairing
    qint64 m_lastSeq = 0;
    FailureLimit m_wrongByAddress{kWrongPerAddress, 60'000};
    FailureLimit m_wrongOverall{kWrongOverall, 60'000};
};

} // namespace Hall
