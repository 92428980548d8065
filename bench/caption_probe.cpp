// The real stage at its start, caption scrolling, for a few seconds: the process's share of a
// core and the caption's speed. Run from the program directory under an X server, e.g.
//   xvfb-run -s "-screen 0 3840x2160x24" ./caption_probe 8
// With a second argument "console" the screens are arranged as the program does it: on two
// screens the console, with its preview of the stage, runs beside the stage; "stage" puts the
// stage alone on the last screen, to compare with.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

#include "console/screen_arrangement.h"
#include "draw/main_form.h"
#include "platform/program_directory.h"
#include "platform/design_resources.h"

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    initDesignResources();
    const double seconds = argc > 1 ? QByteArray(argv[1]).toDouble() : 8.0;
    auto *stage = new MainForm();
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (mode == "console")
        (new ScreenArrangement(stage, ProgramDirectory::path()))->arrange();
    else
        stage->showOnStage(QGuiApplication::screens().constLast());

    // Measured after a second of warm-up, so the start-up itself is not counted; the first
    // pass (200 px/s) is long enough on a large screen for the whole window.
    double cpuAtStart = 0;
    qint32 positionAtStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(1000, [&] {
        cpuAtStart = cpuSeconds();
        positionAtStart = stage->scrollPosition();
        wall.start();
        QTimer::singleShot(int(seconds * 1000), [&] {
            const double elapsed = double(wall.elapsed()) / 1000.0;
            const double share = (cpuSeconds() - cpuAtStart) / elapsed * 100.0;
            const double speed = double(positionAtStart - stage->scrollPosition()) / elapsed;
            std::printf("%dx%d%s: %.1f %% of a core, caption %.0f px/s\n", stage->width(),
                        stage->height(), mode == "console" ? " with the console" : "", share,
                        speed);
            std::fflush(stdout);
            // Not quit(): it closes the windows, and the console's close box asks first.
            QCoreApplication::exit(0);
        });
    });
    const int code = QApplication::exec();
    delete stage;
    return code;
}
