// The rolling tick and the stop of a round.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "draw/main_form.h"
#include "event/draw_event.h"
#include "event/random_pick.h"
#include "platform/program_directory.h"
#include "record/keyed_draw.h"
#include "record/results_file.h"

namespace {

// The pick and the label's text, as one tick builds them.
QString tickText(const QStringList &pool, int winners, RandomSource &random)
{
    std::int32_t counter = 0;
    const auto picks = pickDistinct(0, std::int32_t(pool.size()) - 1, winners, random, counter);
    QString text;
    for (size_t k = 1; k < picks.size(); ++k)
        text += pool[picks[k]] + QStringLiteral("\r\n");
    return text;
}

// The third prize's roll under way on the stage: the roster loaded, the event unlocked, the
// level pressed, as the operator does.
bool startThirdPrizeRoll(MainForm &form, const QString &dir, int people, int winners)
{
    DrawEvent &event = form.event();
    PrizePlan plan;
    for (int field : {1, 3, 5})
        plan.fields[size_t(field)] = QStringLiteral("1");
    for (int field : {2, 4, 6})
        plan.fields[size_t(field)] = QString::number(winners);
    event.confirmPlan(plan);
    Roster::Pool pool;
    pool.entries = BenchData::people(people);
    pool.accepted = pool.entries;
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = Results::freePath(dir + QLatin1Char('/'), now);
    Journal::EventStart start;
    start.loadTime = now.toString(Qt::ISODate);
    start.headerTime = Results::dateTimeText(now);
    start.fields = plan.fields;
    const auto counters = plan.counters();
    for (size_t k = 0; k < counters.size(); ++k)
        start.counters[k] = counters[k].value_or(0);
    start.poolSize = pool.entries.size();
    if (!event.record.start(path, start, QByteArray()))
        return false;
    event.load(path, std::move(pool), {}, start);
    event.setCounters(counters);
    event.unlock();
    return event.press(2).performed();
}

} // namespace

static void RollingTick(benchmark::State &state)
{
    const QStringList pool = BenchData::people(int(state.range(0)));
    RandomSource random;
    for (auto _ : state)
        benchmark::DoNotOptimize(tickText(pool, int(state.range(1)), random));
}
BENCHMARK(RollingTick)
    ->ArgsProduct({{1000, 100000, 1000000}, {1, 10, 50, 100}})
    ->Unit(benchmark::kMicrosecond);

// The same tick with the keyed generator: reseeded from the event's seed, the roll and the tick.
static void RollingTickKeyed(benchmark::State &state)
{
    const QStringList pool = BenchData::people(int(state.range(0)));
    const QByteArray seed = QByteArray(32, 's');
    qint64 tick = 0;
    for (auto _ : state) {
        KeyedDraw::TickStream stream(seed, 1, ++tick);
        std::int32_t counter = 0;
        const auto picks = KeyedDraw::distinctValues(
            0, std::int32_t(pool.size()) - 1, int(state.range(1)),
            [&stream] { return stream.next(); }, counter);
        QString text;
        for (size_t k = 1; k < picks.size(); ++k)
            text += pool[picks[k]] + QStringLiteral("\r\n");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(RollingTickKeyed)->ArgsProduct({{1000000}, {10, 50}})->Unit(benchmark::kMicrosecond);

// The real tick handler of the stage, with its label fitting the names.
static void RollingTickOnStage(benchmark::State &state)
{
    QTemporaryDir dir;
    ProgramDirectory::setForTesting(dir.path());
    MainForm form;
    form.resize(1920, 1080);
    if (!startThirdPrizeRoll(form, dir.path(), int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("the roll did not start");
        return;
    }
    for (auto _ : state)
        form.Timer1_Timer();
}
BENCHMARK(RollingTickOnStage)
    ->Args({1000000, 4})
    ->Args({1000000, 50})
    ->Unit(benchmark::kMicrosecond);

// Removing a round's winners from the pool: one pass over the pool.
static void StopRemoveWinners(benchmark::State &state)
{
    const QStringList pool = BenchData::people(int(state.range(0)));
    RandomSource random;
    for (auto _ : state) {
        state.PauseTiming();
        QStringList copy = pool;
        copy.detach();
        std::int32_t counter = 0;
        auto picks = pickDistinct(0, std::int32_t(copy.size()) - 1, 50, random, counter);
        picks.erase(picks.begin());
        state.ResumeTiming();
        removeIndices(copy, picks);
        benchmark::DoNotOptimize(copy.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(StopRemoveWinners)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Recording a round: one block written and pushed to the disk.
static void StopRecordRound(benchmark::State &state)
{
    QTemporaryDir dir;
    ResultsFile file;
    file.create(dir.filePath(QStringLiteral("r.txt")));
    const QString winners =
        BenchData::people(50).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    for (auto _ : state)
        file.write(Results::roundHeading(QStringLiteral("★★"), QStringLiteral("三等奖"), 1) +
                   QStringLiteral("\r\n") + winners);
}
BENCHMARK(StopRecordRound)->Unit(benchmark::kMillisecond);
