// The draw by slots: ranking a large pool when a roll starts (its stop must show at once), and
// a notary's check of a long event, every slot recomputed.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <numeric>

#include "record/draw_replay.h"
#include "record/event_record.h"
#include "record/keyed_draw.h"
#include "record/verify.h"
#include "roster/roster.h"

namespace {

// A roll's ranking of a 1,000,000-person pool, off the UI thread from the roll's start: a stop
// after the half-second minimum waits for what is left of it (counter "stop_wait_ms").
void SlotRanking(benchmark::State &state)
{
    std::vector<std::int32_t> positions(size_t(state.range(0)));
    std::iota(positions.begin(), positions.end(), 0);
    const QByteArray key = KeyedDraw::slotKey(QByteArray(32, 's'), "level 3 round 1");
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyedDraw::smallestTickets(key, positions, 10));
    const double each = double(timer.elapsed()) / double(state.iterations());
    state.counters["stop_wait_ms"] = std::max(0.0, each - 500.0); // goal: under 100
}
BENCHMARK(SlotRanking)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// An event of `rounds` rounds of 10 over `people`, drawn by slots, its secret revealed.
QString makeEvent(const QString &dir, int people, int rounds)
{
    QByteArray roster;
    QStringList pool;
    for (int k = 0; k < people; ++k) {
        pool.append(QStringLiteral("P%1 张伟明").arg(k, 6, 10, QLatin1Char('0')));
        roster += pool.last().toUtf8() + "\r\n";
    }
    const QString rosterPath = dir + QStringLiteral("/名单.vok");
    QFile file(rosterPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(roster) != roster.size())
        return QString();
    file.close();
    const QByteArray secret(32, '\x11');
    Journal::EventStart start;
    start.company = QStringLiteral("公司");
    start.activity = QStringLiteral("年会");
    start.loadTime = QStringLiteral("2026-12-10T10:00:00");
    start.headerTime = QStringLiteral("2026年12月10日 10:00:00");
    start.fields[9] = start.fields[10] = start.fields[11] = QStringLiteral("红包");
    start.counters = {0, 0, qint16(rounds), 0, 0, qint16(rounds), 1, 1, 10};
    start.rosterPath = rosterPath;
    start.rosterSize = roster.size();
    start.rosterSha256 = Journal::sha256Hex(roster);
    start.poolSize = people;
    start.commitment = KeyedDraw::commitmentOf(secret);
    start.draw = QString::fromLatin1(KeyedDraw::kSlotDraw);
    const QString results = dir + QStringLiteral("/中奖名单.txt");
    Record::EventRecord record;
    if (!record.start(results, start, secret))
        return QString();
    const QByteArray seed = DrawReplay::seedOf(start, secret, QString());
    std::vector<bool> won(size_t(people), false);
    for (int r = 1; r <= rounds; ++r) {
        std::vector<std::int32_t> candidates;
        for (int p = 0; p < people; ++p) {
            if (!won[size_t(p)])
                candidates.push_back(p);
        }
        const QByteArray key = KeyedDraw::slotKey(seed, KeyedDraw::slotLabel(3, r));
        QList<Journal::Winner> winners;
        for (const std::int32_t k : KeyedDraw::smallestTickets(key, candidates, 10)) {
            const std::int32_t p = candidates[size_t(k)];
            won[size_t(p)] = true;
            winners.append({pool[p], p});
        }
        record.recordRoll(3, r);
        if (!record.recordRound(3, r, winners, r, 20))
            return QString();
    }
    record.endEvent();
    record.reveal(secret);
    record.close();
    return results;
}

// lumora-verify's whole check of 1,000 rounds of 10 over 10,000 people (goal: under 5 s).
void VerifySlotEvent(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString results = makeEvent(dir.path(), int(state.range(0)), int(state.range(1)));
    if (results.isEmpty()) {
        state.SkipWithError("the event could not be written");
        return;
    }
    for (auto _ : state) {
        const Verify::Outcome outcome =
            Verify::verifyEvent(results, QString(), Roster::poolEntries);
        if (outcome.exitCode != 0) {
            state.SkipWithError(outcome.report.join(QLatin1Char('\n')).toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(VerifySlotEvent)
    ->Args({10000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
