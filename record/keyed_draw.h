#pragma once

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// The draw anyone can recompute: the event's seed, made from what was fixed before the draw (the
// roster, the sheet's columns and rules, the prize plan, a secret committed at the roster's load
// and the hall's public numbers), and from it every tick of every roll. The README's developer
// section states the algorithm byte for byte; tools/replay holds a second implementation.
namespace KeyedDraw {

inline constexpr int kSecretBytes = 32;
inline constexpr char kSeedTag[] = "lumora/1 seed";
// The draw by slots and tickets: every counted draw's winners fixed by its slot in the plan.
// An event's record names it ("draw": "lumora/2"); a record without it drew by the tick.
inline constexpr char kSlotDraw[] = "lumora/2";
inline constexpr char kSlotSeedTag[] = "lumora/2 seed";

struct SeedInputs
{
    QString rosterSha256; // hex, as the event record keeps it
    QString rulesSha256;  // the sheet's 规则指纹 (hex); empty for a .vok roster
    struct Level
    {
        int rounds = 0;
        int winners = 0;
        QString prize;
    };
    std::array<Level, 3> plan; // first, second, third prize
    // The plan's further levels, in the order they are drawn (none: a plan of the three).
    struct Extra
    {
        QString name;
        Level level;
    };
    std::vector<Extra> extras;
    QByteArray secret;         // 32 bytes
    QString publicNumbers;     // the hall's numbers, trimmed; empty when none were given
    QByteArray tag = kSeedTag; // kSlotSeedTag for a lumora/2 event
};

// SHA-256 over the inputs in their fixed order, each as a 4-byte big-endian length and its bytes:
// the tag ("lumora/1 seed" or "lumora/2 seed"), the roster's hex SHA-256, the rules' hex
// fingerprint, for levels 1, 2, 3 the rounds, the winners per round (decimal) and the prize, for
// each further level of the plan in the plan's order its name, rounds, winners per round and
// prize, the secret, the public numbers (UTF-8).
QByteArray eventSeed(const SeedInputs &inputs);

// A fresh secret from the operating system's cryptographic generator.
QByteArray newSecret();
// The 承诺码: the hex SHA-256 of the secret.
QString commitmentOf(const QByteArray &secret);

// The numbers r in [0, 1) of one tick: the next 53 bits, big-endian, of the stream
// HMAC-SHA256(seed, "lumora/1 roll R tick T block B") for B = 0, 1, 2 …, divided by 2^53.
class TickStream
{
public:
    TickStream(const QByteArray &seed, qint64 roll, qint64 tick);
    double next();

private:
    void addBlock();

    QMessageAuthenticationCode m_mac;
    QByteArray m_prefix;
    QByteArray m_bits;
    qint64 m_block = 0;
    qint64 m_bitPos = 0;
};

// Draws `n` different integers from NumMin..NumMax with the numbers `next` gives: k is the whole
// part of r × size (at most size − 1), drawn again while k is taken. Element 0 is 1 on success,
// followed by the values in the order drawn; 0 alone when the range holds fewer than `n` values.
// `counter` counts the picks from 1 to n.
template <typename Next>
std::vector<std::int32_t> distinctValues(std::int32_t NumMin, std::int32_t NumMax, std::int32_t n,
                                         Next &&next, std::int32_t &counter)
{
    const std::int64_t size = std::int64_t(NumMax) - std::int64_t(NumMin) + 1;
    if (n < 0 || n > size)
        return {0};
    std::vector<std::int32_t> result(size_t(n) + 1, 0);
    // One bit per candidate value: bit (k mod 8) of byte (k div 8) for value NumMin + k.
    std::vector<std::uint8_t> used(size_t((std::int64_t(NumMax) - NumMin) / 8 + 1), 0);
    result[0] = 1;
    for (counter = 1; counter <= n; ++counter) {
        std::int64_t k;
        do {
            k = std::min(std::int64_t(next() * double(size)), size - 1);
        } while (used[size_t(k / 8)] & (1u << (k % 8)));
        used[size_t(k / 8)] |= std::uint8_t(1u << (k % 8));
        result[size_t(counter)] = std::int32_t(NumMin + k);
    }
    return result;
}

// One tick's picks: `n` different indices of a pool of `size`, in the order drawn; empty when
// the pool holds fewer than `n`.
std::vector<std::int32_t> tickPicks(const QByteArray &seed, qint64 roll, qint64 tick,
                                    std::int32_t size, std::int32_t n);

// A counted draw's slot, fixed by the plan: "level 1 round 2" for a level's round, "level 1 round
// 2 redraw 1" for its first 补抽 (redraw 0: the round itself).
QByteArray slotLabel(int level, int round, int redraw = 0);
// HMAC-SHA256(key = seed, message = "lumora/2 " + label).
QByteArray slotKey(const QByteArray &seed, const QByteArray &label);
// The candidate at loaded position p: the first 8 bytes of SHA-256(slot key || u32be(p)), read
// as a big-endian integer.
quint64 ticket(const QByteArray &slotKey, quint32 position);

// The slot's winners: the indices into `positions` (loaded positions, ascending) of the `n`
// smallest tickets, smallest first; equal tickets go by the smaller position. All of them when
// fewer than `n` are given.
std::vector<std::int32_t> smallestTickets(const QByteArray &slotKey,
                                          const std::vector<std::int32_t> &positions,
                                          std::int32_t n);

} // namespace KeyedDraw
