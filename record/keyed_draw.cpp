/*
 * Turns an event's inputs into reproducible draws. eventSeed hashes the event's inputs into one
 * seed. From that seed, TickStream gives a repeatable stream of fractions for each roll and tick,
 * and slotKey gives a key for each level, round and redraw. Each pool position gets a 64-bit
 * ticket, the first eight bytes of SHA-256 over the slot key and the position. smallestTickets
 * then picks the positions with the smallest tickets, using TicketHasher to compute the same
 * tickets as ticket() with the key's rounds done once. newSecret and commitmentOf make the event's
 * secret and its published hash.
 */
#include "record/keyed_draw.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>
#include <queue>
#include <thread>

namespace KeyedDraw {

namespace {

// Each field is hashed after its length as four big-endian bytes, so field boundaries cannot
// shift: "ab" then "c" hashes differently from "a" then "bc".
void addField(QCryptographicHash &hash, const QByteArray &bytes)
{
    const quint32 length = qToBigEndian(quint32(bytes.size()));
    hash.addData(QByteArray(reinterpret_cast<const char *>(&length), 4));
    hash.addData(bytes);
}

} // namespace

// The order of the fields is part of the seed: the plan's levels (rounds, winners, prize) come
// before the extras, and the secret and public numbers come last. Reordering or adding a field
// changes every draw made from an event.
QByteArray eventSeed(const SeedInputs &in)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addField(hash, in.tag);
    addField(hash, in.rosterSha256.toUtf8());
    addField(hash, in.rulesSha256.toUtf8());
    for (const SeedInputs::Level &level : in.plan) {
        addField(hash, QByteArray::number(level.rounds));
        addField(hash, QByteArray::number(level.winners));
        addField(hash, level.prize.toUtf8());
    }
    for (const SeedInputs::Extra &extra : in.extras) {
        addField(hash, extra.name.toUtf8());
        addField(hash, QByteArray::number(extra.level.rounds));
        addField(hash, QByteArray::number(extra.level.winners));
        addField(hash, extra.level.prize.toUtf8());
    }
    addField(hash, in.secret);
    addField(hash, in.publicNumbers.toUtf8());
    return hash.result();
}

QByteArray newSecret()
{
    QByteArray secret(kSecretBytes, Qt::Uninitialized);
    // The bytes come from the system's random source, not from a seeded generator.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(secret.data()),
                                         reinterpret_cast<quint32 *>(secret.data() + kSecretBytes));
    return secret;
}

QString commitmentOf(const QByteArray &secret)
{
    // Lower-case hex of the secret's SHA-256, 64 characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex());
}

// The stream is an HMAC-SHA256 keyed by the seed, and the roll and tick are in every block's
// message, so each pair has its own stream, e.g. "lumora/1 roll 4 tick 17 block 0".
TickStream::TickStream(const QByteArray &seed, qint64 roll, qint64 tick)
    : m_mac(QCryptographicHash::Sha256, seed),
      m_prefix("lumora/1 roll " + QByteArray::number(roll) + " tick " + QByteArray::number(tick) +
               " block ")
{
}

void TickStream::addBlock()
{
    // reset clears the message but keeps the key, so each block is the MAC of its own counter and
    // appends 32 bytes.
    m_mac.reset();
    m_mac.addData(m_prefix + QByteArray::number(m_block++));
    m_bits += m_mac.result();
}

double TickStream::next()
{
    // The 53 bits start at m_bitPos; the 8 bytes from its byte hold them whatever the offset.
    const qint64 byte = m_bitPos / 8;
    while (m_bits.size() < byte + 8)
        addBlock();
    const quint64 window = qFromBigEndian<quint64>(m_bits.constData() + byte);
    // Example: m_bitPos 53 gives byte 6 and offset 5. The left shift drops the five bits already
    // used, and the right shift by 11 keeps the next 53. The offset is at most 7, so 7 + 53 bits
    // fit in the 64-bit window.
    const quint64 value = (window << (m_bitPos % 8)) >> 11;
    m_bitPos += 53;
    // Scaling by 2^-53 gives a double in [0, 1) that holds the 53 bits exactly.
    return double(value) * 0x1.0p-53;
}

std::vector<std::int32_t> tickPicks(const QByteArray &seed, qint64 roll, qint64 tick,
                                    std::int32_t size, std::int32_t n)
{
    TickStream stream(seed, roll, tick);
    std::int32_t counter = 0;
    std::vector<std::int32_t> values = distinctValues(
        0, size - 1, n, [&stream] { return stream.next(); }, counter);
    // A tick gives picks only when its first drawn value is 1; otherwise it gives none. That first
    // value is then dropped, so the picks are the values after it.
    if (values[0] != 1)
        return {};
    values.erase(values.begin());
    return values;
}

QByteArray slotLabel(int level, int round, int redraw)
{
    // Example: level 2 round 3 gives "level 2 round 3", and its first redraw gives "level 2 round
    // 3 redraw 1". A redraw of 0 labels the round itself.
    QByteArray label = "level " + QByteArray::number(level) + " round " + QByteArray::number(round);
    if (redraw > 0)
        label += " redraw " + QByteArray::number(redraw);
    return label;
}

QByteArray slotKey(const QByteArray &seed, const QByteArray &label)
{
    // HMAC-SHA256 of the label under the seed, 32 bytes; the "lumora/2 " prefix keeps these
    // messages apart from TickStream's "lumora/1 " ones.
    return QMessageAuthenticationCode::hash("lumora/2 " + label, seed, QCryptographicHash::Sha256);
}

namespace {

struct Ranked
{
    quint64 ticket;
    std::int32_t position;
    // The entry's index in the positions vector; smallestTickets returns these.
    std::int32_t index;
    bool operator<(const Ranked &o) const
    {
        // Equal tickets are ordered by position, so the result does not depend on how the pool was
        // split or on heap order.
        return ticket != o.ticket ? ticket < o.ticket : position < o.position;
    }
};

// The tickets of one slot, a million a roll: SHA-256 of slot key || u32be(p) is one block of
// the compression (36 bytes and the padding), whose first eight rounds depend on the key only.
// ticket() computes the same with QCryptographicHash; the tests hold the two together.
class TicketHasher
{
public:
    // Reads the key's first 32 bytes as the message's first eight big-endian words.
    explicit TicketHasher(const QByteArray &slotKey)
    {
        for (int t = 0; t < 8; ++t)
            m_w[t] = qFromBigEndian<quint32>(slotKey.constData() + 4 * t);
        quint32 v[8];
        std::copy(std::begin(kInit), std::end(kInit), v);
        // Rounds 0 to 7 read only w[0..7], the key's words, so this state is computed once per
        // slot and reused for every position.
        for (int t = 0; t < 8; ++t)
            round(v, t, m_w[t]);
        std::copy(std::begin(v), std::end(v), m_afterKey);
    }

    quint64 ticket(quint32 position) const
    {
        quint32 w[64];
        std::copy(m_w, m_w + 8, w);
        // The position as word 8 equals its four big-endian bytes in ticket().
        w[8] = position;
        w[9] = 0x80000000u; // the padding's first bit
        for (int t = 10; t < 15; ++t)
            w[t] = 0;
        w[15] = 36 * 8; // the message's length in bits
        // The message schedule: words 16 to 63 derived from the block's first sixteen.
        for (int t = 16; t < 64; ++t)
            w[t] = sigma1(w[t - 2]) + w[t - 7] + sigma0(w[t - 15]) + w[t - 16];
        quint32 v[8];
        std::copy(std::begin(m_afterKey), std::end(m_afterKey), v);
        for (int t = 8; t < 64; ++t)
            round(v, t, w[t]);
        // Adding the initial values finishes the compression; the digest's first two words are the
        // 64 bits ticket() reads from its first eight bytes.
        return (quint64(v[0] + kInit[0]) << 32) | quint32(v[1] + kInit[1]);
    }

private:
    static quint32 rotr(quint32 x, int n) { return (x >> n) | (x << (32 - n)); }
    static quint32 sigma0(quint32 x) { return rotr(x, 7) ^ rotr(x, 18) ^ (x >> 3); }
    static quint32 sigma1(quint32 x) { return rotr(x, 17) ^ rotr(x, 19) ^ (x >> 10); }
    // One compression round on the working variables held in v[0..7].
    static void round(quint32 *v, int t, quint32 w)
    {
        const quint32 s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
        const quint32 ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const quint32 t1 = v[7] + s1 + ch + kRound[t] + w;
        const quint32 s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
        const quint32 maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        v[7] = v[6];
        v[6] = v[5];
        v[5] = v[4];
        v[4] = v[3] + t1;
        v[3] = v[2];
        v[2] = v[1];
        v[1] = v[0];
        v[0] = t1 + s0 + maj;
    }

    // The standard's initial state and round constants; any changed value breaks agreement with
    // ticket().
    static constexpr quint32 kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    static constexpr quint32 kRound[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};

    quint32 m_w[8];
    quint32 m_afterKey[8];
};

// The `n` smallest of positions[from, to), in no particular order.
std::vector<Ranked> smallestOf(const QByteArray &key, const std::vector<std::int32_t> &positions,
                               size_t from, size_t to, size_t n)
{
    // A max-heap of at most n entries. With n of 0 the else branch would read top() of an empty
    // queue, so callers pass n > 0.
    std::priority_queue<Ranked> largestKept; // its top is the one to drop
    const TicketHasher hasher(key);
    for (size_t k = from; k < to; ++k) {
        const Ranked r{hasher.ticket(quint32(positions[k])), positions[k], std::int32_t(k)};
        if (largestKept.size() < n) {
            largestKept.push(r);
        } else if (r < largestKept.top()) {
            largestKept.pop();
            largestKept.push(r);
        }
    }
    std::vector<Ranked> out;
    // Pops come out largest first.
    for (; !largestKept.empty(); largestKept.pop())
        out.push_back(largestKept.top());
    return out;
}

} // namespace

quint64 ticket(const QByteArray &slotKey, quint32 position)
{
    char bytes[4];
    qToBigEndian(position, bytes);
    const QByteArray digest =
        QCryptographicHash::hash(slotKey + QByteArray(bytes, 4), QCryptographicHash::Sha256);
    // The digest's first eight bytes, read big-endian.
    return qFromBigEndian<quint64>(digest.constData());
}

std::vector<std::int32_t> smallestTickets(const QByteArray &slotKey,
                                          const std::vector<std::int32_t> &positions,
                                          std::int32_t n)
{
    // TicketHasher reads a 32-byte key; any other size, or n of 0 or less, gives no picks.
    if (n <= 0 || slotKey.size() != 32)
        return {};
    const size_t kept = size_t(n);
    // A pool of thousands is ranked in two halves at once: a second core halves the wait, at
    // the cost of one thread started.
    constexpr size_t kSplitAbove = 4096;
    std::vector<Ranked> all;
    // Each half keeps its own n smallest, and the overall n smallest lie among them, so merging at
    // most 2n and sorting is enough. Example: 10000 positions and n = 3 give halves of 5000, six
    // candidates, and three kept.
    if (positions.size() > kSplitAbove) {
        const size_t middle = positions.size() / 2;
        std::vector<Ranked> second;
        std::thread other(
            [&] { second = smallestOf(slotKey, positions, middle, positions.size(), kept); });
        all = smallestOf(slotKey, positions, 0, middle, kept);
        // The lambda writes `second` by reference, so it is read only after join.
        other.join();
        all.insert(all.end(), second.begin(), second.end());
    } else {
        all = smallestOf(slotKey, positions, 0, positions.size(), kept);
    }
    std::sort(all.begin(), all.end());
    // A pool smaller than n returns every index.
    all.resize(std::min(all.size(), kept));
    std::vector<std::int32_t> indices;
    for (const Ranked &r : all)
        indices.push_back(r.index);
    return indices;
}

} // namespace KeyedDraw
