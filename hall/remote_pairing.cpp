/*
 * Holds the pairing of one operator phone and judges its taps. pair compares the PIN in constant
 * time and counts wrong PINs, both per address and overall. On success it makes a random token and
 * keeps only the token's SHA-256, the phone's address and the clock offset. tap checks the token
 * against that hash, requires a rising sequence number, and judges the tap's age through the
 * offset. setPin resets the wrong-PIN counts, and unpair forgets the phone.
 */
#include "hall/remote_pairing.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace Hall {

namespace {

QByteArray hashOf(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

} // namespace

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Only the length can show in the timing. Every byte pair is XORed into `difference`, so the
    // loop always runs the full length.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

RemotePairing::RemotePairing(const QByteArray &pin) : m_pin(pin) {}

QByteArray RemotePairing::makePin()
{
    // Gives 0 to 999,999, zero-padded to six digits: 42 becomes "000042".
    const quint32 value = QRandomGenerator::system()->bounded(1'000'000u);
    return QByteArray::number(value).rightJustified(6, '0');
}

RemotePairing::PairOutcome RemotePairing::pair(const QByteArray &pin, const QString &address,
                                               qint64 phoneClockMs, qint64 nowMs, QByteArray *token)
{
    // Held back before the comparison: a guesser learns nothing while held.
    if (waitFor(address, nowMs) > 0)
        return PairOutcome::TooManyTries;
    if (!constantTimeEquals(pin, m_pin)) {
        // Capped at kWrongOverall, so the count cannot grow without bound; pinExposed stays true
        // until setPin.
        if (m_wrongOverall < kWrongOverall)
            ++m_wrongOverall;
        m_wrongByAddress.addFailure(address, nowMs);
        return PairOutcome::WrongPin;
    }
    // Fills 16 random bytes as four quint32 words; hex makes the token 32 characters.
    QByteArray secret(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()),
                                          secret.size() / int(sizeof(quint32)));
    *token = secret.toHex();
    // Replacing the hash is what unpairs the previous phone: its token no longer matches.
    m_tokenHash = hashOf(*token);
    m_address = address;
    // For example, a server time of 10,000 and a phone time of 9,000 give an offset of 1,000.
    m_clockOffsetMs = nowMs - phoneClockMs;
    m_lastSeq = 0;
    return PairOutcome::Paired;
}

void RemotePairing::setPin(const QByteArray &pin)
{
    m_pin = pin;
    m_wrongOverall = 0;
    m_wrongByAddress.clear();
}

qint64 RemotePairing::waitFor(const QString &address, qint64 nowMs) const
{
    const qint64 wait = m_wrongByAddress.waitFor(address, nowMs);
    if (wait > 0)
        return wait;
    // An exposed PIN is no longer guessed at by those who guessed wrong: until a new one.
    if (pinExposed() && m_wrongByAddress.hasFailed(address))
        return kLongestHoldMs;
    return 0;
}

bool RemotePairing::isPaired(const QByteArray &token) const
{
    // hasPhone keeps a token from being matched against an empty hash after unpair or before any
    // pairing.
    return hasPhone() && !token.isEmpty() && constantTimeEquals(hashOf(token), m_tokenHash);
}

RemotePairing::TapOutcome RemotePairing::tap(const QByteArray &token, qint64 seq,
                                             qint64 phoneClockMs, qint64 nowMs)
{
    if (!isPaired(token))
        return TapOutcome::NotPaired;
    if (seq <= m_lastSeq)
        return TapOutcome::Repeated;
    // The sequence number is taken before the age check, so a late tap still uses up its number.
    m_lastSeq = seq;
    // The tap's moment on the server's clock, by the offset measured at pairing.
    const qint64 age = nowMs - (phoneClockMs + m_clockOffsetMs);
    // With offset 1,000, a phone time of 20,000 maps to a server time of 21,000. At server time
    // 23,500 the age is 2,500, above kTapMaxAgeMs, so the tap is Late.
    if (age > kTapMaxAgeMs || age < -kTapMaxAgeMs)
        return TapOutcome::Late;
    return TapOutcome::Accepted;
}

void RemotePairing::unpair()
{
    // The wrong-PIN counts and the clock offset are left as they are; the next pair sets the
    // offset anew.
    m_tokenHash.clear();
    m_address.clear();
    m_lastSeq = 0;
}

} // namespace Hall
