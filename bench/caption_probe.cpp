// The real stage at its start, caption scrolling, for a few seconds: the process's share of a
// core and the caption's speed, and beside them the floor measured in the same run: a plain
// window of the stage's size repainting the caption's rectangle at the same rate. Run from the
// program directory under an X server, e.g.
//   xvfb-run -s "-screen 0 3840x2160x24" ./caption_probe 8
// With a second argument "console" the screens are arranged as the program does it: on two
// screens the console, with its preview of the stage, runs beside the stage; "stage" puts the
// stage alone on the last screen, to compare with.
//
//   ./caption_probe frames 2 caption,titles,rolling,code,console
// drives the stage by hand instead, for an instruction count under valgrind's callgrind: every
// simulated second has 60 frames, and of the parts named: the caption moving 200 px, the titles'
// blinks (Timer2, Timer3), 17 new sets of rolling names in Label1, the record's code shown, two
// refreshes of the console's preview; "floor" drives the floor window instead of the stage. Each
// frame's painting reaches the window system as it would. The work of the simulated seconds is
// in `simulatedSeconds` (callgrind's --toggle-collect); a run with no part named is the idle
// frame loop, to subtract.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

#include "console/console_window.h"
#include "console/screen_arrangement.h"
#include "draw/main_form.h"
#include "draw/names_label.h"
#include "platform/gui/design_resources.h"
#include "platform/gui/picture_box.h"
#include "platform/interval_timer.h"
#include "platform/program_directory.h"

namespace {

constexpr int kFrameRate = 60;
constexpr double kCaptionSpeed = 200.0; // px/s

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The floor: a window of the stage's size that repaints the caption's rectangle at the frame
// rate with a picture of that size, as little as any stage could do for a moving caption.
class FloorWindow : public QWidget
{
public:
    FloorWindow(const QRect &geometry, const QRect &caption) : m_caption(caption)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        m_frame = QImage(caption.size(), QImage::Format_RGB32);
        m_frame.fill(QColor(150, 11, 19));
        connect(&m_timer, &QTimer::timeout, this, &FloorWindow::frame);
        m_timer.setTimerType(Qt::PreciseTimer);
    }
    void start() { m_timer.start(1000 / kFrameRate); }
    void frame()
    {
        // Something in the rectangle changes every frame, as the caption's lines do.
        m_frame.setPixel(m_count % m_frame.width(), 0, qRgb(m_count % 256, 0, 0));
        ++m_count;
        update(m_caption);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(m_caption.topLeft(), m_frame);
    }

private:
    QRect m_caption;
    QImage m_frame;
    QTimer m_timer;
    int m_count = 0;
};

// Moves the caption as its clock would from `fromPx` to `toPx` pixels into the pass.
void advanceCaption(MainForm &stage, int fromPx, int toPx)
{
    for (int px = fromPx; px < toPx; ++px)
        stage.timScrollText_Timer();
}

struct Parts
{
    bool caption = false, titles = false, rolling = false, code = false, console = false,
         floor = false;
};

__attribute__((noinline)) void simulatedSeconds(MainForm &stage, ConsoleWindow *console,
                                                FloorWindow *floor, const Parts &parts, int seconds)
{
    auto *rolling = stage.findChild<NamesLabel *>(QStringLiteral("Label1"));
    const QStringList people = {QStringLiteral("1001 张三"), QStringLiteral("1002 李四"),
                                QStringLiteral("1003 王五"), QStringLiteral("1004 赵六"),
                                QStringLiteral("1005 孙七"), QStringLiteral("1006 周八")};
    for (int frame = 0; frame < seconds * kFrameRate; ++frame) {
        const int ms = frame * 1000 / kFrameRate;
        const int next = (frame + 1) * 1000 / kFrameRate;
        if (floor)
            floor->frame();
        if (parts.caption) {
            advanceCaption(stage, int(ms * kCaptionSpeed / 1000), int(next * kCaptionSpeed / 1000));
            stage.composeCaptionFrame();
        }
        if (parts.titles && ms / 300 != next / 300)
            stage.Timer2_Timer();
        if (parts.titles && ms / 250 != next / 250)
            stage.Timer3_Timer();
        if (parts.rolling && ms / 60 != next / 60) {
            QString names;
            for (int k = 0; k < 4; ++k)
                names += people[(frame + k) % people.size()] + QStringLiteral("\r\n");
            rolling->setCaption(names);
        }
        if (console &&
            ms / ConsoleWindow::kPreviewIntervalMs != next / ConsoleWindow::kPreviewIntervalMs)
            console->refresh();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

int simulate(MainForm *stage, int seconds, const QByteArray &names)
{
    Parts parts;
    for (const QByteArray &name : names.split(',')) {
        for (auto [key, flag] : {std::pair{"caption", &parts.caption},
                                 {"titles", &parts.titles},
                                 {"rolling", &parts.rolling},
                                 {"code", &parts.code},
                                 {"console", &parts.console},
                                 {"floor", &parts.floor}})
            *flag = *flag || name == key;
    }
    stage->showOnStage(QGuiApplication::screens().constLast());
    for (const char *name : {"Timer1", "Timer2", "Timer3", "timScrollText"})
        stage->findChild<IntervalTimer *>(QLatin1String(name))->setEnabled(false);
    auto *code = stage->findChild<QLabel *>(QStringLiteral("recordCode"));
    if (code && parts.code) {
        code->setText(QStringLiteral("记录校验码：b74a e4b4 9875 98ca"));
        code->setVisible(true);
    }
    FloorWindow *floor = nullptr;
    if (parts.floor) {
        const auto *caption = stage->findChild<PictureBox *>(QStringLiteral("移动图1"));
        floor = new FloorWindow(stage->geometry(), caption->geometry());
        stage->hide();
        floor->show();
    }
    ConsoleWindow *console = nullptr;
    if (parts.console) {
        ConsoleWindow::StageView view;
        view.window = stage;
        view.prizeName = [](int) { return QString(); };
        console = new ConsoleWindow(stage->event(), view);
        console->resize(1366, 768);
        console->show();
    }
    // Shown and painted once before the simulated seconds, as after the start-up.
    for (int k = 0; k < 20; ++k) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    simulatedSeconds(*stage, console, floor, parts, seconds);
    std::printf("%dx%d: %d simulated seconds of %s driven\n", stage->width(), stage->height(),
                seconds, names.constData());
    delete console;
    delete floor;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    initDesignResources();
    auto *stage = new MainForm();
    if (argc > 1 && QByteArray(argv[1]) == "frames") {
        const int seconds = argc > 2 ? QByteArray(argv[2]).toInt() : 2;
        const int code = simulate(stage, seconds, argc > 3 ? QByteArray(argv[3]) : QByteArray());
        delete stage;
        return code;
    }
    const double seconds = argc > 1 ? QByteArray(argv[1]).toDouble() : 8.0;
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (mode == "console")
        (new ScreenArrangement(stage, ProgramDirectory::path()))->arrange();
    else
        stage->showOnStage(QGuiApplication::screens().constLast());

    // Measured after a second of warm-up, so the start-up itself is not counted; the first
    // pass (200 px/s) is long enough on a large screen for the whole window.
    double cpuAtStart = 0;
    double stageShare = 0;
    double speed = 0;
    qint32 positionAtStart = 0;
    QElapsedTimer wall;
    FloorWindow *floor = nullptr;
    auto measureFloor = [&] {
        const auto *caption = stage->findChild<PictureBox *>(QStringLiteral("移动图1"));
        floor = new FloorWindow(stage->geometry(), caption->geometry());
        // The stage rests meanwhile: nothing of it runs beside the floor.
        for (const char *name : {"Timer1", "Timer2", "Timer3", "timScrollText"})
            stage->findChild<IntervalTimer *>(QLatin1String(name))->setEnabled(false);
        stage->hide();
        floor->show();
        floor->start();
        QTimer::singleShot(1000, [&] {
            cpuAtStart = cpuSeconds();
            wall.start();
            QTimer::singleShot(int(seconds * 1000), [&] {
                const double elapsed = double(wall.elapsed()) / 1000.0;
                const double floorShare = (cpuSeconds() - cpuAtStart) / elapsed * 100.0;
                std::printf("%dx%d%s: stage %.1f %% of a core, caption %.0f px/s; floor %.1f %% "
                            "(stage / floor %.2f)\n",
                            stage->width(), stage->height(),
                            mode == "console" ? " with the console" : "", stageShare, speed,
                            floorShare, floorShare > 0 ? stageShare / floorShare : 0.0);
                // Not quit(): it would close the console, whose close box asks to close the
                // program.
                QCoreApplication::exit(0);
            });
        });
    };
    QTimer::singleShot(1000, [&] {
        cpuAtStart = cpuSeconds();
        positionAtStart = stage->scrollPosition();
        wall.start();
        QTimer::singleShot(int(seconds * 1000), [&] {
            const double elapsed = double(wall.elapsed()) / 1000.0;
            stageShare = (cpuSeconds() - cpuAtStart) / elapsed * 100.0;
            speed = double(positionAtStart - stage->scrollPosition()) / elapsed;
            measureFloor();
        });
    });
    const int code = QApplication::exec();
    delete floor;
    delete stage;
    return code;
}
