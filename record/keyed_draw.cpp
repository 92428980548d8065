#include "record/keyed_draw.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>

namespace KeyedDraw {

namespace {

void addField(QCryptographicHash &hash, const QByteArray &bytes)
{
    const quint32 length = qToBigEndian(quint32(bytes.size()));
    hash.addData(QByteArray(reinterpret_cast<const char *>(&length), 4));
    hash.addData(bytes);
}

} // namespace

QByteArray eventSeed(const SeedInputs &in)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addField(hash, QByteArray(kSeedTag));
    addField(hash, in.rosterSha256.toUtf8());
    addField(hash, in.rulesSha256.toUtf8());
    for (const SeedInputs::Level &level : in.plan) {
        addField(hash, QByteArray::number(level.rounds));
        addField(hash, QByteArray::number(level.winners));
        addField(hash, level.prize.toUtf8());
    }
    addField(hash, in.secret);
    addField(hash, in.publicNumbers.toUtf8());
    return hash.result();
}

QByteArray newSecret()
{
    QByteArray secret(kSecretBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(secret.data()),
                                         reinterpret_cast<quint32 *>(secret.data() + kSecretBytes));
    return secret;
}

QString commitmentOf(const QByteArray &secret)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex());
}

TickStream::TickStream(const QByteArray &seed, qint64 roll, qint64 tick)
    : m_mac(QCryptographicHash::Sha256, seed),
      m_prefix("lumora/1 roll " + QByteArray::number(roll) + " tick " + QByteArray::number(tick) +
               " block ")
{
}

void TickStream::addBlock()
{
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
    const quint64 value = (window << (m_bitPos % 8)) >> 11;
    m_bitPos += 53;
    return double(value) * 0x1.0p-53;
}

std::vector<std::int32_t> tickPicks(const QByteArray &seed, qint64 roll, qint64 tick,
                                    std::int32_t size, std::int32_t n)
{
    TickStream stream(seed, roll, tick);
    std::int32_t counter = 0;
    std::vector<std::int32_t> values = distinctValues(
        0, size - 1, n, [&stream] { return stream.next(); }, counter);
    if (values[0] != 1)
        return {};
    values.erase(values.begin());
    return values;
}

} // namespace KeyedDraw
