/*
 * Rebuilds an event's seed from its start record and replays each journal entry to see whether the
 * same winners come out. Each level's pool of positions that may win it is kept twice: as flags
 * for walking in loaded order, and as a Fenwick tree (RemainingPositions) that finds the k-th
 * position still in. Slot draws take the smallest keyed tickets among the candidates; other draws
 * map tick picks onto ranks. After each matching entry its winners leave every level's pool, and
 * the replay stops at the first mismatch.
 */
#include "record/draw_replay.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "record/keyed_draw.h"

namespace DrawReplay {

namespace {

// The pool's positions still in the draw, for one level: the k-th in loaded order in log time.
class RemainingPositions
{
public:
    // m_tree[i] counts the present positions in the block that ends at i-1, whose length is i's
    // lowest set bit. i & (~i + 1) isolates that bit, and adding it reaches every node that covers
    // p.
    explicit RemainingPositions(const std::vector<bool> &present) : m_tree(present.size() + 1, 0)
    {
        for (size_t p = 0; p < present.size(); ++p) {
            if (!present[p])
                continue;
            ++m_count;
            for (size_t i = p + 1; i < m_tree.size(); i += i & (~i + 1))
                ++m_tree[i];
        }
        // m_top becomes the largest power of two below the tree's size, the first step of the
        // descent in kth.
        while (m_top * 2 < m_tree.size())
            m_top *= 2;
    }
    qint64 count() const { return m_count; }
    bool contains(qint64 position) const { return position >= 0 && at(position); }
    void remove(qint64 position)
    {
        // Guarded because a winner is removed from every level, and a position must not be counted
        // down twice.
        if (!contains(position))
            return;
        --m_count;
        for (size_t i = size_t(position) + 1; i < m_tree.size(); i += i & (~i + 1))
            --m_tree[i];
    }
    // The position of the k-th (0-based) entry still present.
    qint64 kth(qint64 k) const
    {
        size_t pos = 0;
        qint64 rest = k + 1;
        // The descent halves the step and takes a block whenever its count stays below k + 1. pos
        // ends on the node just before the k-th present entry, which is that entry's 0-based
        // position. Example with present [yes, no, yes, yes] and k = 1: the step-4 block holds 3,
        // not taken; the step-2 block holds 1, taken (rest 1); node 3 holds 1, not taken; the
        // result is 2. k must be below count().
        for (size_t step = m_top; step > 0; step /= 2) {
            if (pos + step < m_tree.size() && m_tree[pos + step] < rest) {
                pos += step;
                rest -= m_tree[pos];
            }
        }
        return qint64(pos);
    }

private:
    bool at(qint64 position) const
    {
        // The count at one position is the difference of two prefix sums.
        return size_t(position) + 1 < m_tree.size() && prefix(position + 1) - prefix(position) == 1;
    }
    qint64 prefix(qint64 n) const
    {
        qint64 sum = 0;
        for (size_t i = size_t(n); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }
    std::vector<qint32> m_tree;
    size_t m_top = 1;
    qint64 m_count = 0;
};

} // namespace

QByteArray seedOf(const Journal::EventStart &start, const QByteArray &secret,
                  const QString &publicNumbers)
{
    KeyedDraw::SeedInputs in;
    // Only slot draws set a tag.
    if (start.drawsBySlot())
        in.tag = KeyedDraw::kSlotSeedTag;
    in.rosterSha256 = start.rosterSha256;
    // The rules' fingerprint enters only when the source is a sheet.
    if (start.source.isSheet())
        in.rulesSha256 = Journal::rulesFingerprint(start.source, start.rules);
    for (int level = 1; level <= 3; ++level) {
        KeyedDraw::SeedInputs::Level &l = in.plan[size_t(level - 1)];
        l.rounds = start.configuredRounds(level);
        l.winners = start.winnersPerRound(level);
        // fields[9] to fields[11] give the prizes of levels 1 to 3.
        l.prize = start.fields[size_t(8 + level)];
    }
    // The further levels as the plan orders them: the numbers of the record follow that order.
    for (const int level : start.drawOrder()) {
        // A level in the draw order with no matching extra adds nothing.
        for (const Record::ExtraLevel &extra : start.extraLevels) {
            if (extra.number == level)
                in.extras.push_back({extra.name, {extra.rounds, extra.winners, extra.prize}});
        }
    }
    in.secret = secret;
    in.publicNumbers = publicNumbers;
    return KeyedDraw::eventSeed(in);
}

QList<Recomputed> replay(const QByteArray &seed, const QList<Journal::Entry> &entries,
                         qint64 poolSize, const QStringList &groups,
                         const Roster::PrizeRules &rules, const QList<Journal::CheckIn> &checkIns,
                         bool bySlot, const QList<Record::ExtraLevel> &extras)
{
    // Redraws are counted per level and round: a round's first draw has redraw 0, and its first
    // redraw is labelled 1.
    std::map<std::pair<int, int>, int> redrawsOf; // by level and round
    std::vector<RemainingPositions> levels;
    // By level: who may still win it (the slots walk the whole pool in loaded order).
    std::vector<std::vector<bool>> stillIn;
    const int levelCount = 3 + int(extras.size()); // the further levels are numbered 4, 5, …
    for (int level = 1; level <= levelCount; ++level) {
        std::vector<bool> may(size_t(poolSize), true);
        if (!groups.isEmpty()) {
            // Further levels bar the groups in their own excluded list, while levels 1 to 3 ask
            // the prize rules. groups.value gives an empty group for a position past the end of
            // the list.
            const QStringList *excluded = level > 3 ? &extras[level - 4].excluded : nullptr;
            for (qint64 p = 0; p < poolSize; ++p) {
                may[size_t(p)] = excluded ? !excluded->contains(groups.value(p))
                                          : rules.mayWin(level, groups.value(p));
            }
        }
        levels.emplace_back(may);
        stillIn.push_back(std::move(may));
    }
    QList<Recomputed> out;
    for (const Journal::Entry &e : entries) {
        Recomputed r;
        r.entry = &e;
        // Such an entry is not added to the result, unlike a mismatching one.
        if (e.level < 1 || e.level > levelCount)
            break; // a level the plan never had: nothing can be recomputed from here
        RemainingPositions &pool = levels[size_t(e.level - 1)];
        const qint32 n = qint32(e.winners.size());
        if (bySlot) {
            int redraw = 0;
            if (e.kind == Journal::Entry::Kind::Redraw)
                redraw = ++redrawsOf[{e.level, e.round}];
            r.slot = KeyedDraw::slotLabel(e.level, e.round, redraw);
            const std::vector<bool> &in = stillIn[size_t(e.level - 1)];
            auto isIn = [&](qint64 p) { return p >= 0 && p < poolSize && in[size_t(p)]; };
            std::vector<std::int32_t> candidates;
            // With no check-ins counted (present < 0), every position still in is a candidate,
            // already in ascending order. Otherwise only the first `present` check-ins still in
            // count, sorted into loaded order.
            if (e.present < 0) {
                candidates.reserve(size_t(pool.count()));
                for (qint64 p = 0; p < poolSize; ++p) {
                    if (in[size_t(p)])
                        candidates.push_back(std::int32_t(p));
                }
            } else {
                for (qsizetype k = 0; k < checkIns.size() && k < e.present; ++k) {
                    if (isIn(checkIns[k].position))
                        candidates.push_back(std::int32_t(checkIns[k].position));
                }
                std::sort(candidates.begin(), candidates.end());
            }
            const QByteArray key = KeyedDraw::slotKey(seed, r.slot);
            // smallestTickets returns indices into candidates, which map back to loaded positions.
            for (const std::int32_t k : KeyedDraw::smallestTickets(key, candidates, n))
                r.positions.append(candidates[size_t(k)]);
        } else if (e.present < 0) {
            // Tick picks are ranks among the positions still in, and kth turns each rank into its
            // position.
            for (const std::int32_t k :
                 KeyedDraw::tickPicks(seed, e.roll, e.tick, qint32(pool.count()), n))
                r.positions.append(pool.kth(k));
        } else {
            // Those present when the roll started, still in the draw, in loaded order.
            std::vector<qint64> present;
            for (qsizetype k = 0; k < checkIns.size() && k < e.present; ++k) {
                if (pool.contains(checkIns[k].position))
                    present.push_back(checkIns[k].position);
            }
            std::sort(present.begin(), present.end());
            for (const std::int32_t k :
                 KeyedDraw::tickPicks(seed, e.roll, e.tick, qint32(present.size()), n))
                r.positions.append(present[size_t(k)]);
        }
        // Order counts: the same winners in a different order do not match.
        r.matches = r.positions.size() == e.winners.size();
        for (qsizetype k = 0; k < r.positions.size() && r.matches; ++k)
            r.matches = r.positions[k] == e.winners[k].index;
        out.append(r);
        // The mismatching entry stays in the result, but its winners are not removed and no later
        // entry is replayed.
        if (!r.matches)
            break;
        for (const Journal::Winner &w : e.winners) {
            // A winner leaves every level, not only the one they won. Both the tree and the flags
            // are updated so they stay in step.
            for (RemainingPositions &level : levels)
                level.remove(w.index);
            for (std::vector<bool> &in : stillIn) {
                if (w.index >= 0 && w.index < poolSize)
                    in[size_t(w.index)] = false;
            }
        }
    }
    return out;
}

} // namespace DrawReplay
