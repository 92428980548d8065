/*
 * Checks the keyed draw against the shared known answers in tools/replay/vectors.json, and checks
 * a few properties of it directly. The file is parsed once in initTestCase into m_vectors. Each
 * `_data` function then turns one array of that file into one row per vector. Qt Test runs
 * initTestCase before any `_data` function, so that order is required. Each test rebuilds its
 * inputs from its JSON object through hex, inputsOf and intsOf, and compares the result of seeds,
 * tick streams, picks, slot tickets or a whole replayed journal with the recorded answer. The last
 * three tests need no vectors: pool ranking, seed sensitivity and the secret's commitment.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>
#include <set>

#include "record/draw_replay.h"
#include "record/event_journal.h"
#include "record/keyed_draw.h"
#include "roster/roster_choices.h"

// The keyed draw against the known answers that tools/replay/lumora_replay.py checks too.
class TestKeyedDraw : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void seeds_data();
    void seeds();
    void streams_data();
    void streams();
    void picks_data();
    void picks();
    void slotTickets_data();
    void slotTickets();
    void events_data();
    void events();
    void largePoolRanksAsOneByOne();
    void seedInputsEachCount();
    void commitmentIsTheSecretsSha256();

private:
    // Parsed top-level object of vectors.json, filled in initTestCase and only read afterwards.
    QJsonObject m_vectors;
};

namespace {

// A value that is not a string gives an empty QByteArray.
QByteArray hex(const QJsonValue &v)
{
    return QByteArray::fromHex(v.toString().toLatin1());
}

// Rebuilds the seed inputs that a vector recorded; the JSON layout has to match what the replay
// tool writes, or every seed row fails.
KeyedDraw::SeedInputs inputsOf(const QJsonObject &i)
{
    KeyedDraw::SeedInputs in;
    in.rosterSha256 = i.value("roster_sha256").toString();
    const QJsonArray plan = i.value("plan").toArray();
    for (int level = 0; level < 3; ++level) {
        const QJsonArray l = plan[level].toArray();
        // Each level entry is [rounds, winners, prize], in the order the seed tests below change
        // them.
        in.plan[size_t(level)] = {l[0].toInt(), l[1].toInt(), l[2].toString()};
    }
    for (const QJsonValue &extra : i.value("extras").toArray()) {
        const QJsonArray e = extra.toArray();
        // Each extra is [label, rounds, winners, prize], giving a level beyond the fixed three.
        in.extras.push_back({e[0].toString(), {e[1].toInt(), e[2].toInt(), e[3].toString()}});
    }
    in.secret = hex(i.value("secret"));
    in.publicNumbers = i.value("public").toString();
    // Without "tag", the SeedInputs default is kept; seedInputsEachCount shows that the tag takes
    // part in the seed.
    if (i.contains("tag"))
        in.tag = i.value("tag").toString().toLatin1();
    if (i.contains("sheet")) {
        const QJsonObject o = i.value("sheet").toObject();
        Roster::Source source;
        // Any kind other than "csv" is read as Xlsx.
        source.kind = o.value("kind").toString() == "csv" ? Roster::Source::Kind::Csv
                                                          : Roster::Source::Kind::Xlsx;
        source.sheet = o.value("sheet").toInt();
        source.sheetName = o.value("sheet_name").toString();
        for (const QJsonValue &c : o.value("text_columns").toArray())
            source.textColumns.append(c.toInt());
        source.idColumn = o.value("id_column").toInt();
        source.groupColumn = o.value("group_column").toInt();
        const auto rules = RosterChoices::rulesFrom(o.value("not_eligible"));
        // The rules fingerprint covers the sheet's columns and its not-eligible rules together, so
        // the seeds test can check it on its own before the seed.
        in.rulesSha256 = Journal::rulesFingerprint(source, *rules);
    }
    return in;
}

// Baseline for seedInputsEachCount: 32 bytes of 'k' as the secret, no extras, with rules, tag and
// public numbers left at their defaults.
KeyedDraw::SeedInputs plainInputs()
{
    KeyedDraw::SeedInputs in;
    in.rosterSha256 = Journal::sha256Hex("roster");
    in.plan = {{{1, 1, "电脑"}, {2, 3, "平板"}, {3, 5, "红包"}}};
    in.secret = QByteArray(32, 'k');
    return in;
}

} // namespace

void TestKeyedDraw::initTestCase()
{
    // When the variable is unset, the path becomes "/tools/replay/vectors.json", the open fails
    // and the message names that path.
    QFile file(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/replay/vectors.json");
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    m_vectors = QJsonDocument::fromJson(file.readAll()).object();
    // A broken or empty file parses to an empty object; without this check every data-driven test
    // would run zero rows and pass.
    QVERIFY(!m_vectors.value("picks").toArray().isEmpty());
}

void TestKeyedDraw::seeds_data()
{
    QTest::addColumn<QJsonObject>("vector");
    for (const QJsonValue &v : m_vectors.value("seeds").toArray())
        QTest::newRow(qPrintable(v.toObject().value("name").toString())) << v.toObject();
}

void TestKeyedDraw::seeds()
{
    QFETCH(QJsonObject, vector);
    const KeyedDraw::SeedInputs in = inputsOf(vector.value("inputs").toObject());
    // The rules fingerprint is compared first, so a mismatch there is reported before it can only
    // show up as a different seed.
    if (vector.contains("rules_sha256"))
        QCOMPARE(in.rulesSha256, vector.value("rules_sha256").toString());
    QCOMPARE(KeyedDraw::eventSeed(in).toHex(), vector.value("seed").toString().toLatin1());
}

void TestKeyedDraw::streams_data()
{
    QTest::addColumn<QJsonObject>("vector");
    for (const QJsonValue &v : m_vectors.value("streams").toArray())
        QTest::newRow(qPrintable(QString("roll %1 tick %2")
                                     .arg(v.toObject().value("roll").toInt())
                                     .arg(v.toObject().value("tick").toInt())))
            << v.toObject();
}

void TestKeyedDraw::streams()
{
    QFETCH(QJsonObject, vector);
    KeyedDraw::TickStream stream(hex(vector.value("seed")), vector.value("roll").toInt(),
                                 vector.value("tick").toInt());
    for (const QJsonValue &bits : vector.value("bits53").toArray())
        QCOMPARE(stream.next(), bits.toDouble() * 0x1.0p-53);
}

void TestKeyedDraw::picks_data()
{
    QTest::addColumn<QJsonObject>("vector");
    for (const QJsonValue &v : m_vectors.value("picks").toArray())
        QTest::newRow(qPrintable(QString("size %1, %2 picks")
                                     .arg(v.toObject().value("size").toInt())
                                     .arg(v.toObject().value("n").toInt())))
            << v.toObject();
}

void TestKeyedDraw::picks()
{
    QFETCH(QJsonObject, vector);
    const std::vector<std::int32_t> picks = KeyedDraw::tickPicks(
        hex(vector.value("seed")), vector.value("roll").toInt(), vector.value("tick").toInt(),
        vector.value("size").toInt(), vector.value("n").toInt());
    std::vector<std::int32_t> expected;
    for (const QJsonValue &p : vector.value("picks").toArray())
        expected.push_back(p.toInt());
    QCOMPARE(picks, expected);
}

// A value that is not an array gives an empty vector.
static std::vector<std::int32_t> intsOf(const QJsonValue &array)
{
    std::vector<std::int32_t> out;
    for (const QJsonValue &v : array.toArray())
        out.push_back(v.toInt());
    return out;
}

void TestKeyedDraw::slotTickets_data()
{
    QTest::addColumn<QJsonObject>("vector");
    for (const QJsonValue &v : m_vectors.value("slots").toArray())
        QTest::newRow(qPrintable(v.toObject().value("label").toString())) << v.toObject();
    // Fails the run if the vectors file offers fewer than four slot cases.
    QVERIFY(m_vectors.value("slots").toArray().size() >= 4);
}

void TestKeyedDraw::slotTickets()
{
    QFETCH(QJsonObject, vector);
    const std::vector<std::int32_t> slot = intsOf(vector.value("slot"));
    const QByteArray label = KeyedDraw::slotLabel(slot[0], slot[1], slot[2]);
    // The label text is compared byte for byte, since the slot key is derived from it.
    QCOMPARE(label, vector.value("label").toString().toLatin1());
    const QByteArray key = KeyedDraw::slotKey(hex(vector.value("seed")), label);
    QCOMPARE(key.toHex(), vector.value("slot_key").toString().toLatin1());
    const std::vector<std::int32_t> positions = intsOf(vector.value("positions"));
    const QJsonArray tickets = vector.value("tickets").toArray();
    for (size_t k = 0; k < positions.size(); ++k) {
        // The 64-bit ticket is printed in lowercase hex and padded to 16 digits, for example 0xabc
        // as "0000000000000abc", to match the fixed-width strings in the vectors.
        QCOMPARE(QByteArray::number(KeyedDraw::ticket(key, quint32(positions[k])), 16)
                     .rightJustified(16, '0'),
                 tickets[qsizetype(k)].toString().toLatin1());
    }
    const std::vector<std::int32_t> candidates = intsOf(vector.value("candidates"));
    std::vector<std::int32_t> winners;
    for (const std::int32_t k :
         KeyedDraw::smallestTickets(key, candidates, vector.value("n").toInt()))
        winners.push_back(candidates[size_t(k)]);
    QCOMPARE(winners, intsOf(vector.value("winners")));
}

void TestKeyedDraw::events_data()
{
    QTest::addColumn<QJsonObject>("vector");
    for (const QJsonValue &v : m_vectors.value("events").toArray())
        QTest::newRow(qPrintable(v.toObject().value("name").toString())) << v.toObject();
    QVERIFY(m_vectors.value("events").toArray().size() >= 2);
}

void TestKeyedDraw::events()
{
    // A whole journal, with further levels and 临时加奖, read and recomputed as lumora-verify does.
    QFETCH(QJsonObject, vector);
    QByteArray journal;
    QByteArray prev;
    qint64 seq = 0;
    for (const QJsonValue &record : vector.value("journal").toArray())
        journal += Journal::encode(record.toObject(), seq++, prev, &prev);
    const Journal::History h = Journal::read(journal);
    QVERIFY2(h.error.isEmpty(), qPrintable(h.error));
    const QByteArray seed =
        DrawReplay::seedOf(*h.start, hex(vector.value("secret")), h.publicNumbers);
    QCOMPARE(seed.toHex(), vector.value("seed").toString().toLatin1());
    QStringList groups;
    for (const QJsonValue &g : vector.value("groups").toArray())
        groups.append(g.toString());
    const QList<DrawReplay::Recomputed> replayed =
        DrawReplay::replay(seed, h.entries, vector.value("pool").toArray().size(), groups,
                           h.start->rules, h.checkIns, h.start->drawsBySlot(), h.extraLevels());
    const QJsonArray positions = vector.value("positions").toArray();
    const QJsonArray labels = vector.value("slots").toArray();
    QCOMPARE(replayed.size(), positions.size());
    for (qsizetype k = 0; k < replayed.size(); ++k) {
        QVERIFY2(replayed[k].matches, qPrintable(QString::number(k)));
        std::vector<std::int32_t> got(replayed[k].positions.begin(), replayed[k].positions.end());
        QCOMPARE(got, intsOf(positions[k]));
        // Slot labels exist only when the event draws by slot.
        if (h.start->drawsBySlot())
            QCOMPARE(replayed[k].slot, labels[k].toString().toLatin1());
    }
}

void TestKeyedDraw::largePoolRanksAsOneByOne()
{
    // A pool large enough to be ranked in two halves gives the order of its tickets one by one.
    const QByteArray key = KeyedDraw::slotKey(QByteArray(32, 's'), "level 3 round 1");
    std::vector<std::int32_t> positions;
    for (std::int32_t p = 0; p < 240000; p += 1)
        positions.push_back(p * 3 + 1);
    std::vector<std::pair<quint64, std::int32_t>> all;
    for (size_t k = 0; k < positions.size(); ++k)
        all.push_back({KeyedDraw::ticket(key, quint32(positions[k])), std::int32_t(k)});
    // Sorting the (ticket, index) pairs gives the reference order; equal tickets fall back to the
    // smaller index.
    std::sort(all.begin(), all.end());
    std::vector<std::int32_t> expected;
    for (size_t k = 0; k < 12; ++k)
        expected.push_back(all[k].second);
    QCOMPARE(KeyedDraw::smallestTickets(key, positions, 12), expected);
    // Asking for 3 out of 2 candidates returns only the 2 there are.
    QCOMPARE(KeyedDraw::smallestTickets(key, {5, 9}, 3).size(), size_t(2));
}

void TestKeyedDraw::seedInputsEachCount()
{
    // Every input changes the seed, and fields cannot slide into each other.
    std::set<QByteArray> seeds;
    // The base seed goes into the set first, so a change that left the seed equal to it would be
    // caught.
    const KeyedDraw::SeedInputs base = plainInputs();
    seeds.insert(KeyedDraw::eventSeed(base));
    std::vector<std::function<void(KeyedDraw::SeedInputs &)>> changes{
        [](auto &in) { in.publicNumbers = "3 5 1"; },
        [](auto &in) { in.publicNumbers = "3 5 2"; },
        [](auto &in) { in.rulesSha256 = Journal::sha256Hex("rules"); },
        [](auto &in) { in.rosterSha256 = Journal::sha256Hex("roster2"); },
        [](auto &in) { in.secret[0] = 'j'; },
        [](auto &in) { in.plan[2].winners = 6; },
        [](auto &in) { in.plan[0].prize = "电脑1"; },
        [](auto &in) { in.tag = KeyedDraw::kSlotSeedTag; },
        [](auto &in) {
            in.plan[0].prize = "电";
            in.plan[1].rounds = 0; // "电" "0"… is not "电脑" "2"…
        },
    };
    for (const auto &change : changes) {
        KeyedDraw::SeedInputs in = base;
        change(in);
        // Each change is applied to a fresh copy of base; insert() returns false when the seed
        // repeats the base or an earlier change.
        QVERIFY(seeds.insert(KeyedDraw::eventSeed(in)).second);
    }
}

void TestKeyedDraw::commitmentIsTheSecretsSha256()
{
    const QByteArray a = KeyedDraw::newSecret();
    const QByteArray b = KeyedDraw::newSecret();
    QCOMPARE(a.size(), 32);
    QVERIFY(a != b);
    // A 32-byte secret, two calls giving different values, and a commitment equal to the secret's
    // SHA-256 in hex.
    QCOMPARE(KeyedDraw::commitmentOf(a), Journal::sha256Hex(a));
}

QTEST_GUILESS_MAIN(TestKeyedDraw)
#include "tst_keyed_draw.moc"
