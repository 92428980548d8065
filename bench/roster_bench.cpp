// Reading a roster: the caption's lines and the pool.
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "roster/roster.h"
#include "platform/text_codec.h"

// Times a whole roster read: TextCodec::readLines fills the lines and Roster::buildPool makes the
// pool from them. range(0) is the line count, and range(1) picks UTF-8 when nonzero and GB18030
// when zero. BenchData::rosterFile is called outside the timed loop.
static void RosterPool(benchmark::State &state)
{
    const QString path = BenchData::rosterFile(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        QStringList lines;
        TextCodec::readLines(path, lines);
        benchmark::DoNotOptimize(Roster::buildPool(lines));
    }
    state.SetLabel(state.range(1) ? "utf-8" : "gb18030");
}
// ArgsProduct gives four runs: 10,000 and 1,000,000 lines, each in both encodings.
BENCHMARK(RosterPool)->ArgsProduct({{10000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);

// Times Roster::loadFileLines alone on the same files. DoNotOptimize on the line count keeps the
// read from being dropped.
static void CaptionLines(benchmark::State &state)
{
    const QString path = BenchData::rosterFile(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        QStringList lines;
        Roster::loadFileLines(path, lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetLabel(state.range(1) ? "utf-8" : "gb18030");
}
BENCHMARK(CaptionLines)->ArgsProduct({{10000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
