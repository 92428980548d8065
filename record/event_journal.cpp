/*
 * Keeps an event's draw as an append-only journal of one-line JSON records. Each record is sealed
 * with the SHA-256 of its own compact text and chained to the record before it through "seq" and
 * "prev". The record builders produce bodies, and Writer::append seals each one with encode,
 * moving the chain on only after the write succeeds. read walks the bytes back line by line,
 * checking seal, link and sequence before it dispatches on "kind". The first record must describe
 * the event; a Tally built from it replays every round and redraw, while History gathers entries,
 * check-ins, level changes and other state.
 */
#include "record/event_journal.h"

#include <cmath>

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include "record/level_names.h"
#include "record/results_file.h"
#include "roster/roster_choices.h"

namespace Journal {

namespace {

// read finds the hash by position rather than by parsing: every sealed line ends with this 9-byte
// member text, 64 hex digits and a closing quote and brace, so the suffix is 9 + 64 + 2 = 75
// bytes.
const QByteArray kHashMember = QByteArrayLiteral(",\"hash\":\"");
constexpr qsizetype kHexLength = 64;
// `,"hash":"` + 64 hex digits + `"}`
const qsizetype kHashSuffixLength = kHashMember.size() + kHexLength + 2;

// Keys of the event record's counters, kept in EventStart::counters at the same index;
// configuredRounds reads indices 0–2 for levels 1–3 and winnersPerRound reads indices 6–8.
const char *const kCounterNames[9] = {"c1", "c2", "c3", "g1", "g2", "g3", "n1", "n2", "n3"};

// Accepts exactly 64 lowercase hex digits, the form sha256Hex and QByteArray::toHex produce; an
// uppercase digit fails.
bool isHex64(const QString &text)
{
    if (text.size() != kHexLength)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// Writes each winner as an object of text and index, the shape readWinners reads back.
QJsonArray winnersArray(const QList<Winner> &winners)
{
    QJsonArray array;
    for (const Winner &w : winners)
        array.append(
            QJsonObject{{QStringLiteral("text"), w.text}, {QStringLiteral("index"), w.index}});
    return array;
}

// A JSON number that is a whole number a qint64 holds (converting any other is undefined).
std::optional<qint64> wholeNumber(double d)
{
    constexpr double kLimit = 9007199254740992.0; // 2^53: every whole number below is exact
    // NaN fails the range test because every comparison with it is false, and a fraction such as
    // 2.5 differs from its truncation 2, so both give nullopt.
    if (!(d >= -kLimit && d <= kLimit) || d != std::trunc(d))
        return std::nullopt;
    return qint64(d);
}

// Every item must be an object with a string text and a whole-number index, and one bad item
// rejects the whole list. An empty array gives an empty list. A non-object item reads as an empty
// object and fails the type test.
std::optional<QList<Winner>> readWinners(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Winner> winners;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject o = item.toObject();
        const QJsonValue text = o.value(QStringLiteral("text"));
        const QJsonValue index = o.value(QStringLiteral("index"));
        if (!text.isString() || !index.isDouble())
            return std::nullopt;
        const std::optional<qint64> at = wholeNumber(index.toDouble());
        if (!at)
            return std::nullopt;
        winners.append(Winner{text.toString(), *at});
    }
    return winners;
}

// Reads a named member as a whole number within low..high inclusive. A missing member, a string, a
// fraction or an out-of-range value all give nullopt, e.g. 70000 for "sheet" with high 65535.
std::optional<qint64> readWhole(const QJsonObject &o, const char *name, qint64 low, qint64 high)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isDouble())
        return std::nullopt;
    const std::optional<qint64> d = wholeNumber(v.toDouble());
    if (!d || *d < low || *d > high)
        return std::nullopt;
    return d;
}

// A sheet's columns and rules, as the event record keeps them.
QJsonObject sheetObject(const Roster::Source &source, const Roster::PrizeRules &rules)
{
    QJsonArray text;
    for (int c : source.textColumns)
        text.append(c);
    QJsonObject sheet{{QStringLiteral("kind"), Roster::kindName(source.kind)},
                      {QStringLiteral("sheet"), source.sheet},
                      {QStringLiteral("sheet_name"), source.sheetName},
                      {QStringLiteral("header_row"), source.headerRow},
                      {QStringLiteral("text_columns"), text},
                      {QStringLiteral("id_column"), source.idColumn},
                      {QStringLiteral("group_column"), source.groupColumn},
                      {QStringLiteral("not_eligible"), RosterChoices::rulesObject(rules)}};
    // Only a sheet that names photos says so: every other record stays as it always was.
    if (source.photoColumn >= 0)
        sheet.insert(QStringLiteral("photo_column"), source.photoColumn);
    return sheet;
}

// Rebuilds a sheet's source and rules from what sheetObject writes and accepts only in-range
// values. Id and group columns may be -1, text and photo columns must lie in 0..16383, and the
// text column list may not be empty. A value that is not an object reads as an empty one and fails
// on its kind.
std::optional<std::pair<Roster::Source, Roster::PrizeRules>> sheetFrom(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    Roster::Source source;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == QStringLiteral("xlsx"))
        source.kind = Roster::Source::Kind::Xlsx;
    else if (kind == QStringLiteral("csv"))
        source.kind = Roster::Source::Kind::Csv;
    else
        return std::nullopt;
    const auto sheet = readWhole(o, "sheet", 0, 65535);
    const auto id = readWhole(o, "id_column", -1, 16383);
    const auto group = readWhole(o, "group_column", -1, 16383);
    // An absent photo_column reads as -1, the value for which sheetObject leaves the key out; a
    // present one must name a real column.
    const auto photo = o.contains(QStringLiteral("photo_column"))
                           ? readWhole(o, "photo_column", 0, 16383)
                           : std::optional<qint64>(-1);
    // A record without a header row takes the sheet's first row with text as its header.
    const auto header = o.contains(QStringLiteral("header_row"))
                            ? readWhole(o, "header_row", 0, 1048576)
                            : std::optional<qint64>(0);
    // Every member is read first so that the single test below can reject the record if any one of
    // them failed.
    const auto rules = RosterChoices::rulesFrom(o.value(QStringLiteral("not_eligible")));
    if (!sheet || !id || !group || !photo || !header || !rules ||
        !o.value(QStringLiteral("sheet_name")).isString())
        return std::nullopt;
    source.sheet = int(*sheet);
    source.headerRow = int(*header);
    source.sheetName = o.value(QStringLiteral("sheet_name")).toString();
    source.idColumn = int(*id);
    source.groupColumn = int(*group);
    source.photoColumn = int(*photo);
    // A missing or non-array text_columns reads as an empty array and is rejected after the loop.
    const QJsonArray text = o.value(QStringLiteral("text_columns")).toArray();
    for (const QJsonValue &v : text) {
        const auto c = v.isDouble() ? wholeNumber(v.toDouble()) : std::nullopt;
        if (!c || *c < 0 || *c > 16383)
            return std::nullopt;
        source.textColumns.append(int(*c));
    }
    if (source.textColumns.isEmpty())
        return std::nullopt;
    return std::pair{source, *rules};
}

// The exclusion list and present-only flag are written only for a level added during the event.
// readLevel sets added exactly when either key is present, so the flag survives a round trip.
QJsonObject levelObject(const Record::ExtraLevel &level)
{
    QJsonObject o{{QStringLiteral("level"), level.number},
                  {QStringLiteral("name"), level.name},
                  {QStringLiteral("rounds"), int(level.rounds)},
                  {QStringLiteral("winners"), int(level.winners)},
                  {QStringLiteral("prize"), level.prize}};
    if (level.added) {
        o.insert(QStringLiteral("not_eligible"), QJsonArray::fromStringList(level.excluded));
        o.insert(QStringLiteral("present_only"), level.presentOnly);
    }
    return o;
}

// A level beyond the three: at most 12 characters of name, counts as 奖项设置 allows them.
std::optional<Record::ExtraLevel> readLevel(const QJsonObject &o)
{
    // Level numbers start at 4 because 1–3 are the classic levels, and rounds and winners must
    // each be at least 1. A name made only of spaces trims to empty and is refused.
    Record::ExtraLevel level;
    const auto number = readWhole(o, "level", 4, 32767);
    const auto rounds = readWhole(o, "rounds", 1, 32767);
    const auto winners = readWhole(o, "winners", 1, 32767);
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue prize = o.value(QStringLiteral("prize"));
    // At most 12 characters, as 奖项设置 and 临时加奖 count them (not UTF-16 units).
    if (!number || !rounds || !winners || !name.isString() || !prize.isString() ||
        name.toString().trimmed().isEmpty() || name.toString().toUcs4().size() > 12)
        return std::nullopt;
    level.number = int(*number);
    level.name = name.toString();
    level.rounds = qint16(*rounds);
    level.winners = qint16(*winners);
    level.prize = prize.toString();
    // A missing present_only reads as false, but not_eligible must then be an array of strings,
    // even an empty one.
    if (o.contains(QStringLiteral("not_eligible")) || o.contains(QStringLiteral("present_only"))) {
        level.added = true;
        const QJsonValue excluded = o.value(QStringLiteral("not_eligible"));
        if (!excluded.isArray())
            return std::nullopt;
        for (const QJsonValue &group : excluded.toArray()) {
            if (!group.isString())
                return std::nullopt;
            level.excluded.append(group.toString());
        }
        level.presentOnly = o.value(QStringLiteral("present_only")).toBool();
    }
    return level;
}

// Parses the first record and rejects it unless every required member is present and well formed.
// Optional blocks (commitment, draw, photos, sheet, levels and order) are checked only when their
// key appears. A non-number format reads as -1 and fails the kFormat test.
std::optional<EventStart> readEventStart(const QJsonObject &o)
{
    EventStart s;
    const QJsonValue format = o.value(QStringLiteral("format"));
    if (format.toInt(-1) != kFormat)
        return std::nullopt;
    s.resultsName = o.value(QStringLiteral("results")).toString();
    const QJsonArray titles = o.value(QStringLiteral("titles")).toArray();
    if (titles.size() != 2 || !titles[0].isString() || !titles[1].isString())
        return std::nullopt;
    s.company = titles[0].toString();
    s.activity = titles[1].toString();
    s.loadTime = o.value(QStringLiteral("load_time")).toString();
    s.headerTime = o.value(QStringLiteral("header_time")).toString();
    s.headerSha256 = o.value(QStringLiteral("header_sha256")).toString();
    // The results name may not be empty and may hold no forward or back slash.
    if (s.resultsName.isEmpty() || s.resultsName.contains(u'/') || s.resultsName.contains(u'\\') ||
        !isHex64(s.headerSha256))
        return std::nullopt;
    const QJsonArray fields = o.value(QStringLiteral("fields")).toArray();
    if (fields.size() != 11)
        return std::nullopt;
    // The eleven strings go to fields[1]..fields[11]; eventRecord writes them back from the same
    // indices, and index 0 is not touched here.
    for (int k = 0; k < 11; ++k) {
        if (!fields[k].isString())
            return std::nullopt;
        s.fields[size_t(k + 1)] = fields[k].toString();
    }
    const QJsonObject counters = o.value(QStringLiteral("counters")).toObject();
    for (int k = 0; k < 9; ++k) {
        const auto value = readWhole(counters, kCounterNames[k], 0, 32767);
        if (!value)
            return std::nullopt;
        s.counters[size_t(k)] = qint16(*value);
    }
    const QJsonObject roster = o.value(QStringLiteral("roster")).toObject();
    s.rosterPath = roster.value(QStringLiteral("path")).toString();
    s.rosterSha256 = roster.value(QStringLiteral("sha256")).toString();
    // Size is capped at half of qint64's range and pool at qint32's maximum; Tally::take later
    // refuses any winner index at or beyond the pool size.
    const auto size = readWhole(roster, "size", 0, std::numeric_limits<qint64>::max() / 2);
    const auto pool = readWhole(o, "pool", 0, std::numeric_limits<qint32>::max());
    if (s.rosterPath.isEmpty() || !isHex64(s.rosterSha256) || !size || !pool)
        return std::nullopt;
    s.rosterSize = *size;
    s.poolSize = *pool;
    if (o.contains(QStringLiteral("commitment"))) {
        s.commitment = o.value(QStringLiteral("commitment")).toString();
        if (!isHex64(s.commitment))
            return std::nullopt;
    }
    if (o.contains(QStringLiteral("draw"))) {
        // Only a draw this program knows: a record of another would be replayed wrongly.
        s.draw = o.value(QStringLiteral("draw")).toString();
        // A draw name also needs a commitment, so a record naming a draw without one is refused.
        if (!s.drawsBySlot() || s.commitment.isEmpty())
            return std::nullopt;
    }
    if (o.contains(QStringLiteral("photos"))) {
        const QJsonObject photos = o.value(QStringLiteral("photos")).toObject();
        s.photoFolder = photos.value(QStringLiteral("path")).toString();
        s.photoSha256 = photos.value(QStringLiteral("sha256")).toString();
        if (s.photoFolder.isEmpty() || !isHex64(s.photoSha256))
            return std::nullopt;
    }
    if (o.contains(QStringLiteral("sheet"))) {
        const auto sheet = sheetFrom(o.value(QStringLiteral("sheet")));
        if (!sheet)
            return std::nullopt;
        s.source = sheet->first;
        s.rules = sheet->second;
    }
    // Extra levels must be numbered 4, 5, 6 … in list order, with names unlike the classic three
    // and unlike each other. The order must then list each of 1..3+n exactly once. With levels but
    // no order, the empty order fails the size test; with order but no levels, it must be a
    // permutation of 1, 2, 3.
    if (o.contains(QStringLiteral("levels")) || o.contains(QStringLiteral("order"))) {
        QSet<QString> names{Record::levelName(1), Record::levelName(2), Record::levelName(3)};
        for (const QJsonValue &value : o.value(QStringLiteral("levels")).toArray()) {
            auto level = readLevel(value.toObject());
            if (!level || level->number != 4 + s.extraLevels.size() || names.contains(level->name))
                return std::nullopt;
            names.insert(level->name);
            s.extraLevels.append(*level);
        }
        // Every level once, in the order they are drawn.
        QSet<int> seen;
        for (const QJsonValue &value : o.value(QStringLiteral("order")).toArray()) {
            // A value that is not an integer reads as 0 and fails the range test.
            const int level = value.toInt(0);
            if (level < 1 || level > 3 + s.extraLevels.size() || seen.contains(level))
                return std::nullopt;
            seen.insert(level);
            s.order.append(level);
        }
        if (s.order.size() != 3 + s.extraLevels.size())
            return std::nullopt;
    }
    return s;
}

// What the entries so far have decided: who won, and who can still be redrawn per round.
class Tally
{
public:
    // Seeds each level from 1 to 3 plus the event's extras with its configured rounds and winners
    // per round. The tally keeps a reference to start, so start must outlive it; read passes the
    // EventStart inside History::start, which it sets only once.
    explicit Tally(const EventStart &start) : m_start(start)
    {
        for (int level = 1; level <= 3 + start.extraLevels.size(); ++level)
            m_levels.insert(level, {start.configuredRounds(level), start.winnersPerRound(level)});
    }

    // 临时加奖: a new level at the next number, or more rounds of one the event has.
    QString change(const LevelChange &c)
    {
        // A new level must take the next number: with the three classic levels and one extra
        // already in m_levels, the next must be 5. Its rounds and winners come from the change as
        // recorded.
        if (c.isNew) {
            if (c.level != m_levels.size() + 1)
                return QStringLiteral("临时加奖的编号不对");
            m_levels.insert(c.level, {c.rounds, c.added.winners});
            return QString();
        }
        // Adding rounds needs a known level and a positive count, and the new total must still fit
        // qint16: 32000 configured plus 800 added is refused.
        if (!m_levels.contains(c.level) || c.rounds < 1)
            return QStringLiteral("临时加奖的奖项不存在");
        Counts &counts = m_levels[c.level];
        if (int(counts.rounds) + c.rounds > 32767)
            return QStringLiteral("临时加奖的次数超出范围");
        counts.rounds = qint16(counts.rounds + c.rounds);
        return QString();
    }
    // Lets read accept a roll only for a level the tally knows, levels added so far included.
    bool has(int level) const { return m_levels.contains(level); }

    // Checks one round or redraw against everything accepted before it and, if it passes, records
    // its effects; a non-empty return is the fault message read reports. A level's rounds must
    // arrive as 1, 2, 3 … up to the configured count, each with exactly the configured number of
    // winners.
    QString add(const Entry &e)
    {
        if (!m_levels.contains(e.level))
            return QStringLiteral("奖项不存在");
        if (!isHex64(e.blockSha256))
            return QStringLiteral("缺少结果段校验值");
        if (e.kind == Entry::Kind::Round) {
            const Counts counts = m_levels.value(e.level);
            if (m_rounds.value(e.level) >= counts.rounds)
                return QStringLiteral("轮次多于设置的次数");
            if (e.round != m_rounds.value(e.level) + 1)
                return QStringLiteral("轮次编号不连续");
            if (e.winners.size() != counts.winners)
                return QStringLiteral("中奖人数与设置不符");
            if (const QString fault = take(e.winners); !fault.isEmpty())
                return fault;
            ++m_rounds[e.level];
            // The round's winners become its present set, which a later redraw of this round may
            // swap, and this round becomes the only one a redraw may target.
            QSet<qint64> &present = m_present[key(e)];
            for (const Winner &w : e.winners)
                present.insert(w.index);
            m_lastStop = key(e);
            return QString();
        }
        // A redraw must name a round already drawn, and that round must be the one from the last
        // accepted Round entry. A redraw does not move m_lastStop, so several redraws of the same
        // round may follow one another.
        if (e.round < 1 || e.round > m_rounds.value(e.level))
            return QStringLiteral("补抽的轮次尚未抽取");
        if (key(e) != m_lastStop)
            return QStringLiteral("补抽的不是最后一次停止的轮次");
        // Each absent winner must appear once and must be in the round's present set, which
        // includes replacements brought in by an earlier redraw of that round.
        if (e.absent.isEmpty() || e.absent.size() != e.winners.size())
            return QStringLiteral("补抽人数与未到场人数不符");
        QSet<qint64> &present = m_present[key(e)];
        QSet<qint64> absent;
        for (const Winner &w : e.absent) {
            if (!present.contains(w.index) || absent.contains(w.index))
                return QStringLiteral("未到场者不是该轮的中奖者");
            absent.insert(w.index);
        }
        // Replacements go through take, so they must be new winners. Absent winners stay in m_won,
        // so nobody marked absent can win again later.
        if (const QString fault = take(e.winners); !fault.isEmpty())
            return fault;
        for (qint64 index : absent)
            present.remove(index);
        for (const Winner &w : e.winners)
            present.insert(w.index);
        return QString();
    }

    // Takes back the last entry added, which `add` accepted; `before` is the entry before it.
    void undo(const Entry &e, const Entry *before)
    {
        // Reverses add for the last entry. Its winners leave m_won. A round's count drops and its
        // present set is dropped; for a redraw, the absent winners take back the places of its
        // replacements.
        for (const Winner &w : e.winners)
            m_won.remove(w.index);
        if (e.kind == Entry::Kind::Round) {
            --m_rounds[e.level];
            m_present.remove(key(e));
        } else {
            QSet<qint64> &present = m_present[key(e)];
            for (const Winner &w : e.winners)
                present.remove(w.index);
            for (const Winner &w : e.absent)
                present.insert(w.index);
        }
        // The previous entry's round becomes the redraw target again, or there is none when the
        // undone entry was the first.
        m_lastStop = before ? key(*before) : -1;
    }

private:
    // Packs level and round into one key. A round is at most 32767, which is below 100000, so keys
    // never collide: level 2 round 3 gives 200003.
    static qint64 key(const Entry &e) { return qint64(e.level) * 100000 + e.round; }

    // Claims each winner index for the whole event: it must lie in 0..poolSize-1 and must not have
    // won before in any level or round.
    QString take(const QList<Winner> &winners)
    {
        for (const Winner &w : winners) {
            if (w.index < 0 || w.index >= m_start.poolSize)
                return QStringLiteral("中奖者不在抽奖名单范围内");
            if (m_won.contains(w.index))
                return QStringLiteral("有人重复中奖");
            m_won.insert(w.index);
        }
        return QString();
    }

    struct Counts
    {
        qint16 rounds = 0;
        qint16 winners = 0;
    };
    // Held by reference to the EventStart the constructor was given, not copied.
    const EventStart &m_start;
    QHash<int, Counts> m_levels; // every level's configured rounds and winners per round
    QHash<int, int> m_rounds;    // the rounds drawn of each
    // Every index that has won in an accepted entry, absent winners of redraws included.
    QSet<qint64> m_won;
    // For each round key, the indices that currently count as that round's winners.
    QHash<qint64, QSet<qint64>> m_present;
    qint64 m_lastStop = -1; // the level and round of the last entry: the only one a redraw may take
};

// Reads a round or redraw body in the shape entryRecord writes. Level and round must be 1..32767.
// roll and tick are both required if either appears, each at least 1; present is optional but
// non-negative. When these keys are absent the fields keep Entry's defaults. A round reads its
// winners from winners, a redraw from replacements, and only a redraw reads absent.
std::optional<Entry> readEntry(const QJsonObject &o, Entry::Kind kind)
{
    Entry e;
    e.kind = kind;
    const auto level = readWhole(o, "level", 1, 32767);
    const auto round = readWhole(o, "round", 1, 32767);
    if (!level || !round)
        return std::nullopt;
    e.level = int(*level);
    e.round = int(*round);
    e.time = o.value(QStringLiteral("time")).toString();
    e.blockSha256 = o.value(QStringLiteral("block_sha256")).toString();
    if (o.contains(QStringLiteral("roll")) || o.contains(QStringLiteral("tick"))) {
        const auto roll = readWhole(o, "roll", 1, std::numeric_limits<qint32>::max());
        const auto tick = readWhole(o, "tick", 1, std::numeric_limits<qint32>::max());
        if (!roll || !tick)
            return std::nullopt;
        e.roll = *roll;
        e.tick = *tick;
    }
    if (o.contains(QStringLiteral("present"))) {
        const auto present = readWhole(o, "present", 0, std::numeric_limits<qint32>::max());
        if (!present)
            return std::nullopt;
        e.present = *present;
    }
    const auto winners = readWinners(o.value(
        kind == Entry::Kind::Round ? QStringLiteral("winners") : QStringLiteral("replacements")));
    if (!winners)
        return std::nullopt;
    e.winners = *winners;
    if (kind == Entry::Kind::Redraw) {
        const auto absent = readWinners(o.value(QStringLiteral("absent")));
        if (!absent)
            return std::nullopt;
        e.absent = *absent;
    }
    return e;
}

// A roll that drew among those checked in: it counted no more check-ins than had come, and
// each of its winners was among them.
QString presenceFault(const Entry &e, const QHash<qint64, qsizetype> &checkInOrder,
                      const Record::LevelNames &names)
{
    // A negative present means the entry recorded no check-in count, so there is nothing to check.
    if (e.present < 0)
        return QString();
    if (e.present > checkInOrder.size())
        return describe(e, names) + QStringLiteral("记录的签到人数多于已签到的人数");
    for (const Winner &w : e.winners) {
        // checkInOrder gives each checked-in position its 0-based place among check-ins, and a
        // winner never checked in falls back to e.present and fails. Example: with present 5, a
        // winner who checked in third (place 2) passes; one who checked in sixth (place 5) fails.
        if (checkInOrder.value(w.index, e.present) >= e.present)
            return describe(e, names) +
                   QStringLiteral("的中奖者 %1 在滚动开始时没有签到").arg(w.text);
    }
    return QString();
}

// Builds the one-line text read stores for each record. It runs after read has applied the record,
// so for a round or redraw h.entries.last() is the entry just added. A check-in position is shown
// counting from 1, and a kind with no case here is shown by its own name.
QString summaryOf(const QString &kind, const QJsonObject &o, const History &h)
{
    const QString joiner = QStringLiteral("、");
    const Record::LevelNames names = h.levelNames();
    if (kind == QStringLiteral("event"))
        return QStringLiteral("抽奖信息");
    if (kind == QStringLiteral("round"))
        return describe(h.entries.last(), names) + QStringLiteral("：") +
               textsOf(h.entries.last().winners).join(joiner);
    if (kind == QStringLiteral("redraw"))
        return describe(h.entries.last(), names) + QStringLiteral("：未到场 ") +
               textsOf(h.entries.last().absent).join(joiner) + QStringLiteral("；补抽 ") +
               textsOf(h.entries.last().winners).join(joiner);
    if (kind == QStringLiteral("continued"))
        return QStringLiteral("继续抽奖");
    if (kind == QStringLiteral("roll"))
        return QStringLiteral("开始滚动：") + names.name(o.value(QStringLiteral("level")).toInt());
    if (kind == QStringLiteral("redraw_roll"))
        return QStringLiteral("开始补抽：") + names.name(o.value(QStringLiteral("level")).toInt());
    if (kind == QStringLiteral("level_added"))
        return QStringLiteral("临时加奖：") + o.value(QStringLiteral("name")).toString() +
               QStringLiteral("（%1 次，每次 %2 人）")
                   .arg(o.value(QStringLiteral("rounds")).toInt())
                   .arg(o.value(QStringLiteral("winners")).toInt());
    if (kind == QStringLiteral("rounds_added"))
        return QStringLiteral("临时加奖：") + names.name(o.value(QStringLiteral("level")).toInt()) +
               QStringLiteral("加 %1 次").arg(o.value(QStringLiteral("rounds")).toInt());
    if (kind == QStringLiteral("checkin"))
        return QStringLiteral("签到：名单第 %1 条")
            .arg(o.value(QStringLiteral("position")).toInteger() + 1);
    if (kind == QStringLiteral("public"))
        return QStringLiteral("现场公证数字：") + o.value(QStringLiteral("text")).toString();
    if (kind == QStringLiteral("reveal"))
        return QStringLiteral("公开抽奖密钥");
    if (kind == QStringLiteral("workbook"))
        return QStringLiteral("表格重写（%1 行）").arg(h.workbookRows);
    if (kind == QStringLiteral("set_aside"))
        return QStringLiteral("放弃这次抽奖（重新开始）");
    if (kind == QStringLiteral("repaired"))
        return QStringLiteral("中奖名单文件按抽奖记录修复");
    return kind;
}

} // namespace

// Names an entry by its level's name, its round number and whether it was a round or a redraw;
// presenceFault puts this in front of its messages.
QString describe(const Entry &e, const Record::LevelNames &names)
{
    return names.name(e.level) + QStringLiteral("第 %1 次").arg(e.round) +
           (e.kind == Entry::Kind::Round ? QStringLiteral("抽奖结果") : QStringLiteral("补抽结果"));
}

// Counts only Round entries of the level, because a redraw replaces winners without using up a
// round.
int History::roundsDrawn(int level) const
{
    int count = 0;
    for (const Entry &e : entries)
        count += e.kind == Entry::Kind::Round && e.level == level;
    return count;
}

int History::roundsDrawn() const
{
    int count = 0;
    for (const Entry &e : entries)
        count += e.kind == Entry::Kind::Round;
    return count;
}

// Starts from the event's extra levels, appends the levels added during the event in the order
// they were added, and applies rounds added to any of them. Rounds added to classic levels leave
// this list alone; configuredRounds adds those itself. Tally refuses rounds for an unknown level,
// so a rounds change for an added level always follows that level's own change and the loop finds
// it.
QList<Record::ExtraLevel> History::extraLevels() const
{
    QList<Record::ExtraLevel> levels = start ? start->extraLevels : QList<Record::ExtraLevel>();
    for (const LevelChange &c : levelChanges) {
        if (c.isNew) {
            levels.append(c.added);
            continue;
        }
        for (Record::ExtraLevel &level : levels) {
            if (level.number == c.level)
                level.rounds = qint16(level.rounds + c.rounds);
        }
    }
    return levels;
}

qint16 History::configuredRounds(int level) const
{
    if (!start)
        return 0;
    // A classic level's rounds are the event's counter plus every rounds_added for it, e.g. 2
    // configured with changes of +1 and +2 gives 5.
    if (Record::isClassicLevel(level)) {
        qint16 rounds = start->configuredRounds(level);
        for (const LevelChange &c : levelChanges)
            rounds = qint16(rounds + (c.level == level ? c.rounds : 0));
        return rounds;
    }
    for (const Record::ExtraLevel &extra : extraLevels()) {
        if (extra.number == level)
            return extra.rounds;
    }
    return 0;
}

// rounds_added changes no winner count, so classic levels read straight from the event.
qint16 History::winnersPerRound(int level) const
{
    if (!start)
        return 0;
    if (Record::isClassicLevel(level))
        return start->winnersPerRound(level);
    for (const Record::ExtraLevel &extra : extraLevels()) {
        if (extra.number == level)
            return extra.winners;
    }
    return 0;
}

// The last level of the event's own draw order, which levels added later do not change. With the
// default order 3, 2, 1 it is level 1, and it is also 1 when there is no event.
int History::endingLevel() const
{
    const QList<int> order = start ? start->drawOrder() : QList<int>();
    return order.isEmpty() ? 1 : order.last();
}

// Replays the entries to find whether the ending level has drawn all its rounds, counting each
// added round only from the point at which it took effect.
bool History::hasEnded() const
{
    if (!start)
        return false;
    const int ending = endingLevel();
    int configured = start->configuredRounds(ending);
    int drawn = 0;
    qsizetype change = 0;
    // The rounds added to the ending level, up to the moment each took effect.
    auto changesUpTo = [&](qsizetype entriesSoFar) {
        for (; change < levelChanges.size(); ++change) {
            const LevelChange &c = levelChanges[change];
            // A change made after n entries counts from n entries on, or from n+1 when a roll was
            // running, because that roll's stop comes first. Example: ending level 1 has 2 rounds
            // and +1 is added during its second round's roll; the second round reaches 2 of 2 and
            // returns true before the change counts.
            if (c.entriesBefore + (c.duringRoll ? 1 : 0) > entriesSoFar)
                break;
            if (!c.isNew && c.level == ending)
                configured += c.rounds;
        }
    };
    // Changes made before any entry count at once, and a ending level with no rounds has ended
    // from the start.
    changesUpTo(0);
    if (drawn >= configured)
        return true;
    // Redraws move the entry count that changesUpTo uses but not drawn.
    for (qsizetype k = 0; k < entries.size(); ++k) {
        if (entries[k].kind == Entry::Kind::Round && entries[k].level == ending &&
            ++drawn >= configured)
            return true;
        changesUpTo(k + 1);
    }
    return false;
}

// The event's order followed by each level added during the event, in the order added.
QList<int> History::drawOrder() const
{
    QList<int> order = start ? start->drawOrder() : QList<int>();
    for (const LevelChange &c : levelChanges) {
        if (c.isNew)
            order.append(c.level);
    }
    return order;
}

// Classic levels read rounds from counters[0..2], an extra level from its own entry, and an
// unknown level gives 0.
qint16 EventStart::configuredRounds(int level) const
{
    if (Record::isClassicLevel(level))
        return counters[size_t(level - 1)];
    for (const Record::ExtraLevel &extra : extraLevels) {
        if (extra.number == level)
            return extra.rounds;
    }
    return 0;
}

// Winners per round come from counters[6..8] for classic levels, so level 2 reads index 7.
qint16 EventStart::winnersPerRound(int level) const
{
    if (Record::isClassicLevel(level))
        return counters[size_t(6 + level - 1)];
    for (const Record::ExtraLevel &extra : extraLevels) {
        if (extra.number == level)
            return extra.winners;
    }
    return 0;
}

// An event record without an order draws 3, 2, 1 and then its extra levels in list order.
QList<int> EventStart::drawOrder() const
{
    if (!order.isEmpty())
        return order;
    QList<int> levels{3, 2, 1};
    for (const Record::ExtraLevel &extra : extraLevels)
        levels.append(extra.number);
    return levels;
}

// Counts the winners of every entry, where a redraw's winners are its replacements; absent winners
// of earlier rounds are not subtracted.
qsizetype History::winnersCount() const
{
    qsizetype count = 0;
    for (const Entry &e : entries)
        count += e.winners.size();
    return count;
}

// Lists every winner index in entry order, including round winners later marked absent.
QList<qint64> History::wonIndices() const
{
    QList<qint64> indices;
    for (const Entry &e : entries) {
        for (const Winner &w : e.winners)
            indices.append(w.index);
    }
    return indices;
}

// True once every level in the draw order, added levels included, has drawn its configured rounds;
// a level configured with 0 rounds counts as done.
bool History::isFinished() const
{
    if (!start)
        return false;
    for (const int level : drawOrder()) {
        if (roundsDrawn(level) < configuredRounds(level))
            return false;
    }
    return true;
}

// Delegates to Results::besideResults with the .jsonl suffix.
QString journalPathFor(const QString &resultsPath)
{
    return Results::besideResults(resultsPath, QStringLiteral(".jsonl"));
}

QStringList textsOf(const QList<Winner> &winners)
{
    QStringList texts;
    texts.reserve(winners.size());
    for (const Winner &w : winners)
        texts.append(w.text);
    return texts;
}

// Hashes a sheet's columns and rules so that equivalent setups give the same value. Each exclusion
// list is sorted, header rows 0 and 1 compare equal, and the photo column is cleared so
// sheetObject leaves it out. QJsonObject keeps its keys sorted, so the compact text depends only
// on the values.
QString rulesFingerprint(const Roster::Source &source, const Roster::PrizeRules &rules)
{
    Roster::PrizeRules sorted = rules;
    for (QStringList &excluded : sorted.excluded)
        excluded.sort();
    // Row 0 and row 1 both name the sheet's first row as the header.
    Roster::Source canonical = source;
    canonical.headerRow = std::max(1, source.headerRow);
    canonical.photoColumn = -1; // the photos shown decide nobody's prize
    return sha256Hex(QJsonDocument(sheetObject(canonical, sorted)).toJson(QJsonDocument::Compact));
}

// Lowercase hex of the SHA-256 digest, 64 characters, the form isHex64 accepts.
QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Seals one record. seq and prev are set on the body, replacing any the body had. The compact JSON
// is hashed, and the hash member is spliced in before its closing brace. Because the body always
// holds seq and prev, the leading comma of the hash member always follows another member.
QByteArray encode(QJsonObject body, qint64 seq, const QByteArray &prevHash, QByteArray *hash)
{
    body.insert(QStringLiteral("seq"), seq);
    body.insert(QStringLiteral("prev"), QString::fromLatin1(prevHash));
    const QByteArray content = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const QByteArray digest = sha256Hex(content).toLatin1();
    if (hash)
        *hash = digest;
    // Compact output ends with the object's brace, so chopped(1) drops only that brace. The hash
    // covers the bytes without the hash member, and read gets those bytes back by cutting off the
    // 75-byte suffix and putting the brace back.
    return content.chopped(1) + kHashMember + digest + "\"}\n";
}

// Replays a journal from its bytes. Each complete line is checked for seal, chain link and
// sequence and then applied by kind. The first failure stops reading and records its message and
// line number in the returned History, leaving wholeBytes, lastHash and lastSeq at the last
// accepted line. Empty bytes, or bytes holding only a torn line, end with the no-event error.
History read(const QByteArray &bytes)
{
    History h;
    std::optional<Tally> tally;
    QHash<qint64, qsizetype> checkInOrder; // a checked-in position's place among the check-ins
    bool rollRunning = false; // a level's roll started and neither stopped nor interrupted
    qsizetype pos = 0;
    qint64 lineNumber = 0;
    // Every failure returns a copy of h as it stands, with the message and the number of the line
    // that failed.
    auto fail = [&](const QString &why) {
        h.error = why;
        h.errorLine = lineNumber;
        return h;
    };
    while (pos < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', pos);
        ++lineNumber;
        // Bytes after the last newline are skipped and wholeBytes still ends at the last complete
        // line, so Writer::openToContinue cuts them off.
        if (end < 0) {
            h.tornTail = true; // a record cut short by a crash: it never happened
            break;
        }
        const QByteArray line = bytes.mid(pos, end - pos);
        pos = end + 1;

        // A line must be longer than the 75-byte suffix and end with its closing quote and brace
        // before the hash can be sliced out by position.
        if (line.size() <= kHashSuffixLength || !line.endsWith("\"}"))
            return fail(QStringLiteral("不是抽奖记录"));
        const qsizetype hashAt = line.size() - kHashSuffixLength;
        if (line.mid(hashAt, kHashMember.size()) != kHashMember)
            return fail(QStringLiteral("记录缺少校验值"));
        const QByteArray hash = line.mid(hashAt + kHashMember.size(), kHexLength);
        // The hash is checked over the raw bytes as written, not over a fresh serialization, so
        // the check does not depend on how Qt orders or formats JSON.
        const QByteArray content = line.left(hashAt) + '}';
        if (sha256Hex(content).toLatin1() != hash)
            return fail(QStringLiteral("记录内容与校验值不符（记录被改动）"));
        QJsonParseError parseError;
        // The whole line, hash member included, is then parsed as JSON.
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return fail(QStringLiteral("记录格式无法读取"));
        const QJsonObject o = document.object();
        // prev must equal the hash of the last accepted line, so dropping, adding or swapping any
        // line breaks the link at the first line after the change.
        if (o.value(QStringLiteral("prev")).toString().toLatin1() != h.lastHash)
            return fail(QStringLiteral("记录链断裂（记录被删除、插入或调换）"));
        // A missing or non-number seq reads as nullopt, which never equals a number, so it fails
        // just as a gap does. Writer::create starts a journal at seq 0.
        if (readWhole(o, "seq", 0, std::numeric_limits<qint32>::max()) != h.lastSeq + 1)
            return fail(QStringLiteral("记录序号不连续"));

        const QString kind = o.value(QStringLiteral("kind")).toString();
        if (!h.start) {
            if (kind != QStringLiteral("event"))
                return fail(QStringLiteral("记录不是以抽奖信息开始"));
            // tally refers to the EventStart inside h.start, so h.start must not be replaced after
            // this point.
            h.start = readEventStart(o);
            if (!h.start)
                return fail(QStringLiteral("抽奖信息记录无法读取"));
            tally.emplace(*h.start);
        } else if (kind == QStringLiteral("round") || kind == QStringLiteral("redraw")) {
            const auto entry = readEntry(o, kind == QStringLiteral("round") ? Entry::Kind::Round
                                                                            : Entry::Kind::Redraw);
            if (!entry)
                return fail(QStringLiteral("抽奖轮次记录无法读取"));
            if (const QString fault = tally->add(*entry); !fault.isEmpty())
                return fail(fault);
            if (const QString fault = presenceFault(*entry, checkInOrder, h.levelNames());
                !fault.isEmpty())
                return fail(fault);
            // A stop belongs to the last roll started; no two counted stops share a roll.
            if (entry->roll != 0 &&
                (entry->roll < h.lastRoll ||
                 (!h.entries.isEmpty() && entry->roll <= h.entries.last().roll)))
                return fail(QStringLiteral("停止记录的滚动编号不对"));
            h.lastRoll = std::max(h.lastRoll, entry->roll);
            // Set once any round or redraw comes after a reveal record, and it stays set after
            // that.
            h.drawnAfterReveal = h.drawnAfterReveal || !h.secret.isEmpty();
            h.entries.append(*entry);
            // An accepted entry ends any voided state and any running roll.
            h.voided.reset();
            h.rolledAfterLastStop = false;
            rollRunning = false;
        } else if (kind == QStringLiteral("continued")) {
            rollRunning = false;
            // entries is how many entries remain valid: the current count keeps them all and one
            // less voids the last. Example: with 5 entries, 5 keeps all, 4 voids the fifth and 3
            // fails; with no entries only 0 passes.
            const auto kept = readWhole(o, "entries", 0, std::numeric_limits<qint32>::max());
            if (!kept)
                return fail(QStringLiteral("继续抽奖记录无法读取"));
            // Only the last entry can have lacked its block; a record voiding more rewrites
            // the event's history.
            if (*kept > h.entries.size() || *kept < h.entries.size() - 1)
                return fail(QStringLiteral("继续抽奖记录作废的不只是最后一轮"));
            if (*kept == h.entries.size() - 1) {
                const Entry *before =
                    h.entries.size() >= 2 ? &h.entries[h.entries.size() - 2] : nullptr;
                // undo is given the entry before the voided one, so the tally's redraw target
                // moves back with it.
                tally->undo(h.entries.last(), before);
                h.voided = h.entries.takeLast();
                h.voidedEntries.append(*h.voided);
                ++h.voidedCount;
                // A workbook recorded after the voided entry no longer covers it, so its entry
                // count drops to the entries left.
                h.workbookEntries = std::min(h.workbookEntries, h.entries.size());
                // A voided round's stop ended a level's roll; a voided redraw can be made again.
                if (h.voided->kind == Entry::Kind::Round)
                    h.rolledAfterLastStop = true;
            }
        } else if (kind == QStringLiteral("level_added") ||
                   kind == QStringLiteral("rounds_added")) {
            LevelChange change;
            change.time = o.value(QStringLiteral("time")).toString();
            change.isNew = kind == QStringLiteral("level_added");
            if (change.isNew) {
                // readLevel must find not_eligible or present_only here, so a level_added record
                // without them fails. The new name is compared with every level name in the
                // current draw order, added levels included.
                const auto level = readLevel(o);
                if (!level || !level->added)
                    return fail(QStringLiteral("临时加奖记录无法读取"));
                for (const int known : h.drawOrder()) {
                    if (h.levelNames().name(known) == level->name)
                        return fail(QStringLiteral("临时加奖的名称重复"));
                }
                change.level = level->number;
                change.rounds = level->rounds;
                change.added = *level;
            } else {
                const auto level = readWhole(o, "level", 1, 32767);
                const auto rounds = readWhole(o, "rounds", 1, 32767);
                if (!level || !rounds)
                    return fail(QStringLiteral("临时加奖记录无法读取"));
                change.level = int(*level);
                change.rounds = qint16(*rounds);
            }
            // tally->change checks the numbering and limits before the change is stored.
            if (const QString fault = tally->change(change); !fault.isEmpty())
                return fail(fault);
            // Where the change falls among the entries, and whether a roll was running, decide
            // from which entry on hasEnded counts it.
            change.entriesBefore = h.entries.size();
            change.duringRoll = rollRunning;
            h.levelChanges.append(change);
        } else if (kind == QStringLiteral("roll") || kind == QStringLiteral("redraw_roll")) {
            const auto rolled = readWhole(o, "level", 1, 32767);
            // The level may be any level the tally knows, including those added so far.
            if (!rolled || !tally->has(int(*rolled)))
                return fail(QStringLiteral("抽奖开始记录无法读取"));
            // Rolls are numbered 1, 2, 3 … in order, and a number is never used twice.
            if (o.contains(QStringLiteral("roll"))) {
                const auto roll = readWhole(o, "roll", 1, std::numeric_limits<qint32>::max());
                if (!roll || *roll <= h.lastRoll)
                    return fail(QStringLiteral("抽奖开始记录的滚动编号不对"));
                h.lastRoll = *roll;
                // round reads as 0 when the record has none, which is how rollRecord writes a
                // plain roll.
                h.rolls.append({*roll, int(o.value(QStringLiteral("level")).toInt()),
                                int(o.value(QStringLiteral("round")).toInt()),
                                o.value(QStringLiteral("time")).toString()});
            }
            h.drawnAfterReveal = h.drawnAfterReveal || !h.secret.isEmpty();
            // Only a plain roll marks a roll as running; a redraw_roll does not, so a level change
            // made during it counts at once in hasEnded.
            if (kind == QStringLiteral("roll"))
                h.rolledAfterLastStop = rollRunning = true;
        } else if (kind == QStringLiteral("checkin")) {
            // Position must lie in 0..poolSize-1; with a pool of 0 the range is empty and every
            // check-in fails. The phone must be empty or 64 hex digits.
            const auto position = readWhole(o, "position", 0, h.start->poolSize - 1);
            const QJsonValue phone = o.value(QStringLiteral("phone"));
            if (!position || !phone.isString() ||
                !(phone.toString().isEmpty() || isHex64(phone.toString())))
                return fail(QStringLiteral("签到记录无法读取"));
            if (checkInOrder.contains(*position))
                return fail(QStringLiteral("同一人签到了两次"));
            // The stored value is the check-in's 0-based place, which presenceFault compares with
            // an entry's present count.
            checkInOrder.insert(*position, h.checkIns.size());
            h.checkIns.append(
                {*position, o.value(QStringLiteral("time")).toString(), phone.toString()});
        } else if (kind == QStringLiteral("public")) {
            const QJsonValue text = o.value(QStringLiteral("text"));
            if (!text.isString())
                return fail(QStringLiteral("现场公证数字记录无法读取"));
            // The numbers make the seed: once a roll has started they can no longer change.
            if (h.lastRoll > 0 || !h.entries.isEmpty())
                return fail(QStringLiteral("现场公证数字记录在抽奖开始之后"));
            // Several public records may come before the first roll. The text of the last one is
            // kept, while publicCount and publicTexts keep every one.
            h.publicNumbers = text.toString();
            ++h.publicCount;
            h.publicTexts.append({text.toString(), o.value(QStringLiteral("time")).toString()});
        } else if (kind == QStringLiteral("reveal")) {
            const QString secret = o.value(QStringLiteral("secret")).toString();
            if (!isHex64(secret))
                return fail(QStringLiteral("抽奖密钥记录无法读取"));
            // 64 hex digits give a 32-byte secret, and a later reveal replaces an earlier one.
            h.secret = QByteArray::fromHex(secret.toLatin1());
        } else if (kind == QStringLiteral("repaired")) {
            History::Repair repair;
            repair.time = o.value(QStringLiteral("time")).toString();
            const QJsonValue parts = o.value(QStringLiteral("parts"));
            // Each part must be a whole number from 0 to the current entry count. A non-array
            // parts reads as an empty array, skips the loop and fails the test that follows, as
            // does an empty array.
            for (const QJsonValue &part : parts.toArray()) {
                const std::optional<qint64> at =
                    part.isDouble() ? wholeNumber(part.toDouble()) : std::nullopt;
                if (!at || *at < 0 || *at > h.entries.size())
                    return fail(QStringLiteral("修复记录无法读取"));
                repair.parts.append(*at);
            }
            if (!parts.isArray() || repair.parts.isEmpty())
                return fail(QStringLiteral("修复记录无法读取"));
            h.repairs.append(repair);
        } else if (kind == QStringLiteral("set_aside")) {
            // set_aside only sets a flag; reading goes on.
            h.setAside = true;
        } else if (kind == QStringLiteral("workbook")) {
            const QString sha = o.value(QStringLiteral("sha256")).toString();
            const auto rows = readWhole(o, "rows", 0, std::numeric_limits<qint32>::max());
            if (!isHex64(sha) || !rows)
                return fail(QStringLiteral("表格记录无法读取"));
            h.workbookSha256 = sha;
            h.workbookRows = *rows;
            // Records how many entries the last workbook write reflects; a later void lowers this
            // count.
            h.workbookEntries = h.entries.size();
        } else {
            return fail(QStringLiteral("未知的记录类型"));
        }
        // Any record other than an entry confirms every entry before it, so an entry followed by
        // nothing else stays unconfirmed.
        if (kind != QStringLiteral("round") && kind != QStringLiteral("redraw"))
            h.confirmedEntries = h.entries.size();
        h.summaries.append(summaryOf(kind, o, h));
        // Only now, after the record has been applied, does the chain move on to this line.
        h.lastHash = hash;
        h.hashes.append(hash);
        h.lastSeq += 1;
        h.wholeBytes = pos;
    }
    if (!h.start && h.error.isEmpty())
        h.error = QStringLiteral("没有抽奖信息记录");
    return h;
}

// Writes the first record in the shape readEventStart accepts, with each optional block written
// only when it has content so that older events' records stay as they were.
QJsonObject eventRecord(const EventStart &s)
{
    QJsonArray fields;
    for (int k = 1; k <= 11; ++k)
        fields.append(s.fields[size_t(k)]);
    QJsonObject counters;
    for (int k = 0; k < 9; ++k)
        counters.insert(QLatin1String(kCounterNames[k]), int(s.counters[size_t(k)]));
    QJsonObject o{
        {QStringLiteral("kind"), QStringLiteral("event")},
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("results"), s.resultsName},
        {QStringLiteral("titles"), QJsonArray{s.company, s.activity}},
        {QStringLiteral("load_time"), s.loadTime},
        {QStringLiteral("header_time"), s.headerTime},
        {QStringLiteral("header_sha256"), s.headerSha256},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("counters"), counters},
        {QStringLiteral("roster"), QJsonObject{{QStringLiteral("path"), s.rosterPath},
                                               {QStringLiteral("size"), s.rosterSize},
                                               {QStringLiteral("sha256"), s.rosterSha256}}},
        {QStringLiteral("pool"), s.poolSize},
    };
    if (!s.commitment.isEmpty())
        o.insert(QStringLiteral("commitment"), s.commitment);
    if (!s.draw.isEmpty())
        o.insert(QStringLiteral("draw"), s.draw);
    // A .vok event's record stays as it always was.
    if (s.source.isSheet())
        o.insert(QStringLiteral("sheet"), sheetObject(s.source, s.rules));
    // So does an event without photos.
    if (!s.photoFolder.isEmpty())
        o.insert(QStringLiteral("photos"), QJsonObject{{QStringLiteral("path"), s.photoFolder},
                                                       {QStringLiteral("sha256"), s.photoSha256}});
    // And so does one of the three levels in their own order.
    if (!s.extraLevels.isEmpty() || s.drawOrder() != QList<int>{3, 2, 1}) {
        // The order written is drawOrder(), so an event with extras and no explicit order writes
        // 3, 2, 1 followed by its extras, which readEventStart accepts as a full order.
        QJsonArray levels;
        for (const Record::ExtraLevel &level : s.extraLevels)
            levels.append(levelObject(level));
        QJsonArray order;
        for (const int level : s.drawOrder())
            order.append(level);
        o.insert(QStringLiteral("levels"), levels);
        o.insert(QStringLiteral("order"), order);
    }
    return o;
}

// read accepts the result only when level.added is set, because only then does levelObject write
// not_eligible or present_only.
QJsonObject levelAddedRecord(const Record::ExtraLevel &level, const QString &time)
{
    QJsonObject o = levelObject(level);
    o.insert(QStringLiteral("kind"), QStringLiteral("level_added"));
    o.insert(QStringLiteral("time"), time);
    return o;
}

// read needs a level its tally knows and rounds of at least 1, with the level's total staying
// within 32767.
QJsonObject roundsAddedRecord(int level, qint16 rounds, const QString &time)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("rounds_added")},
                       {QStringLiteral("level"), level},
                       {QStringLiteral("rounds"), int(rounds)},
                       {QStringLiteral("time"), time}};
}

// roll and tick are written together and only for a positive roll, and present only when it is
// non-negative, which matches what readEntry treats as optional. A redraw writes its replacements
// under replacements with its absent winners beside them; a round writes winners.
QJsonObject entryRecord(const Entry &e)
{
    QJsonObject o{{QStringLiteral("level"), e.level},
                  {QStringLiteral("round"), e.round},
                  {QStringLiteral("time"), e.time},
                  {QStringLiteral("block_sha256"), e.blockSha256}};
    if (e.roll > 0) {
        o.insert(QStringLiteral("roll"), e.roll);
        o.insert(QStringLiteral("tick"), e.tick);
    }
    if (e.present >= 0)
        o.insert(QStringLiteral("present"), e.present);
    if (e.kind == Entry::Kind::Round) {
        o.insert(QStringLiteral("kind"), QStringLiteral("round"));
        o.insert(QStringLiteral("winners"), winnersArray(e.winners));
    } else {
        o.insert(QStringLiteral("kind"), QStringLiteral("redraw"));
        o.insert(QStringLiteral("absent"), winnersArray(e.absent));
        o.insert(QStringLiteral("replacements"), winnersArray(e.winners));
    }
    return o;
}

QJsonObject setAsideRecord(const QString &time)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("set_aside")},
                       {QStringLiteral("time"), time}};
}

// read requires sha256 as 64 lowercase hex digits and keeps rows together with the entry count at
// that point.
QJsonObject workbookRecord(const QString &sha256, qint64 rows)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("workbook")},
                       {QStringLiteral("sha256"), sha256},
                       {QStringLiteral("rows"), rows}};
}

// A roll with no number; read accepts it and leaves lastRoll unchanged.
QJsonObject rollRecord(int level, const QString &time)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("roll")},
                       {QStringLiteral("level"), level},
                       {QStringLiteral("time"), time}};
}

// The numbered form: read requires the number to be higher than every roll number seen so far.
QJsonObject rollRecord(int level, const QString &time, qint64 roll)
{
    QJsonObject o = rollRecord(level, time);
    o.insert(QStringLiteral("roll"), roll);
    return o;
}

// Always numbered, and read does not mark a roll as running for it.
QJsonObject redrawRollRecord(int level, int round, const QString &time, qint64 roll)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("redraw_roll")},
                       {QStringLiteral("level"), level},
                       {QStringLiteral("round"), round},
                       {QStringLiteral("time"), time},
                       {QStringLiteral("roll"), roll}};
}

// read accepts this only before any numbered roll and before any entry.
QJsonObject publicRecord(const QString &text, const QString &time)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("public")},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("time"), time}};
}

// read needs a position inside the pool that has not checked in before, and a phone that is empty
// or 64 hex digits.
QJsonObject checkInRecord(const CheckIn &checkIn)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("checkin")},
                       {QStringLiteral("position"), checkIn.position},
                       {QStringLiteral("time"), checkIn.time},
                       {QStringLiteral("phone"), checkIn.phone}};
}

// The secret is written as lowercase hex; read accepts it only as 64 hex digits, that is, 32
// bytes.
QJsonObject revealRecord(const QByteArray &secret, const QString &time)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("reveal")},
                       {QStringLiteral("secret"), QString::fromLatin1(secret.toHex())},
                       {QStringLiteral("time"), time}};
}

// read needs at least one part, each between 0 and the entry count at that point.
QJsonObject repairedRecord(const QString &time, const QList<qsizetype> &parts)
{
    QJsonArray array;
    for (const qsizetype part : parts)
        array.append(qint64(part));
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("repaired")},
                       {QStringLiteral("time"), time},
                       {QStringLiteral("parts"), array}};
}

// entriesKept must be the current entry count, or one less to void the last entry.
QJsonObject continuedRecord(const QString &time, qsizetype entriesKept)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("continued")},
                       {QStringLiteral("time"), time},
                       {QStringLiteral("entries"), qint64(entriesKept)}};
}

// Starts a new chain: an m_seq of -1 makes the first record's seq 0, and m_prev is cleared to
// supply its prev.
bool Writer::create(const QString &path)
{
    m_seq = -1;
    m_prev.clear();
    return m_file.create(path);
}

bool Writer::openToContinue(const QString &path, const History &history)
{
    // A torn last record is cut off, so the next record starts a line of its own.
    if (!m_file.openExisting(path, history.wholeBytes))
        return false;
    // lastSeq and lastHash, as read left them for this file, carry the chain on from the last
    // whole record.
    m_seq = history.lastSeq;
    m_prev = history.lastHash;
    return true;
}

bool Writer::append(const QJsonObject &body)
{
    // A record half on disk would break the chain for every later one: a failed write leaves
    // nothing, and the chain goes on from the last whole one.
    QByteArray hash;
    const QByteArray line = encode(body, m_seq + 1, m_prev, &hash);
    if (!m_file.append(line))
        return false;
    // seq and prev move on only after the write succeeds, so a retry after a failure uses the same
    // seq and prev again.
    ++m_seq;
    m_prev = hash;
    return true;
}

void Writer::close()
{
    m_file.close();
}

} // namespace Journal
