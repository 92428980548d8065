/*
 * Runs every registered Google Benchmark case inside an offscreen QApplication with the design
 * resources loaded, so widgets draw without a display.
 */
#include <QApplication>
#include <benchmark/benchmark.h>

#include "platform/gui/design_resources.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initDesignResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
