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
//
// Wrong PINs hold back only the address that typed them: 5 a minute, then a wait that doubles
// at each new hold. Once kWrongOverall wrong PINs have come from everyone together, the PIN
// counts as exposed: an address that has typed a wrong one is no longer heard until a new PIN,
// which the console offers, while an address that never failed still pairs with the right PIN.
class RemotePairing
{
public:
    static constexpr qint64 kTapMaxAgeMs = 2000;
    static constexpr int kWrongPerAddress = 5;          // per minute, then a growing wait
    static constexpr qint64 kLongestHoldMs = 3'600'000; // the wait grows up to an hour
    static constexpr int kWrongOverall = 20;            // with one PIN, from every address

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

    // A new PIN: the wrong ones counted so far are forgotten; the paired phone stays paired.
    void setPin(const QByteArray &pin);
    // So many wrong PINs that the console should offer a new one.
    bool pinExposed() const { return m_wrongOverall >= kWrongOverall; }
    // How long `address` is held back, in milliseconds; 0 when it may try now.
    qint64 waitFor(const QString &address, qint64 nowMs) const;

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
    GrowingLockout m_wrongByAddress{kWrongPerAddress, 60'000, kLongestHoldMs};
    int m_wrongOverall = 0;
};

} // namespace Hall
