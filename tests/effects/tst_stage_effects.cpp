#include <QBackingStore>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include "console/console_window.h"
#include "effects/scroll_caption.h"
#include "platform/gui/look.h"
#include "platform/gui/picture_box.h"
#include "platform/gui/text_outline.h"
#include "platform/interval_timer.h"
#include "support/reference_caption.h"
#include "support/stage.h"

namespace {

double luminance(const QColor &c)
{
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

} // namespace

class TestStageEffects : public QObject
{
    Q_OBJECT
private slots:
    void captionScrollsRosterAndRestarts();
    void captionMovesUpOnePixelPerTick();
    void titlesBlinkInTheirPairs();
    void ticksBetweenRefreshesComposeNothing();
    void blinkingRepaintsOnlyTheTitles_data();
    void blinkingRepaintsOnlyTheTitles();
    void stageTextReadsAgainstTheBackground_data();
    void stageTextReadsAgainstTheBackground();
    void captionFramesAreTheRoutinesFrames_data();
    void captionFramesAreTheRoutinesFrames();
    void captionFollowsItsClock_data();
    void captionFollowsItsClock();
    void outlinedTextKeptIsOutlinedTextPainted_data();
    void outlinedTextKeptIsOutlinedTextPainted();
    void consolePreviewIsTheStagesLastFrame();
    void stagePictureIsStretchedOverTheWindow();

private:
    static quint32 colour(Stage &stage, const char *label)
    {
        return Look::toBgr(
            stage.child<QWidget>(QLatin1String(label))->palette().color(QPalette::WindowText));
    }
};

void TestStageEffects::captionScrollsRosterAndRestarts()
{
    ProgramDir dir;
    dir.writeRoster(QStringLiteral("参与抽奖名单.vok"), {"唯一的一行"});
    Stage stage(dir);
    MainForm &form = stage.form();
    auto *timer = form.findChild<IntervalTimer *>(QStringLiteral("timScrollText"));
    QCOMPARE(timer->interval(), 5);
    const qint32 start = form.scrollPosition();
    QCOMPARE(start, qint32(stage.child<QWidget>(QStringLiteral("移动图1"))->height()));
    timer->setEnabled(false); // drive the ticks by hand
    int ticks = 0;
    while (timer->interval() == 5 && ticks < 10000) {
        form.timScrollText_Timer();
        ++ticks;
    }
    QCOMPARE(timer->interval(), 10);
    QVERIFY(timer->isEnabled());
    QCOMPARE(form.scrollPosition(), start); // rewound to the bottom for the next pass
    // The pass ended when the line's top had passed one line height above the top edge.
    QVERIFY(ticks > start);
}

void TestStageEffects::captionMovesUpOnePixelPerTick()
{
    ProgramDir dir;
    dir.writeRoster(QStringLiteral("参与抽奖名单.vok"), ProgramDir::people(20));
    Stage stage(dir);
    MainForm &form = stage.form();
    form.findChild<IntervalTimer *>(QStringLiteral("timScrollText"))->setEnabled(false);
    const qint32 before = form.scrollPosition();
    for (int k = 0; k < 40; ++k)
        form.timScrollText_Timer();
    QCOMPARE(form.scrollPosition(), before - 40);
    QTRY_VERIFY(form.findChild<IntervalTimer *>(QStringLiteral("Timer2"))->isTicking());
}

void TestStageEffects::titlesBlinkInTheirPairs()
{
    ProgramDir dir;
    Stage stage(dir);
    MainForm &form = stage.form();
    for (const char *name : {"Timer2", "Timer3"})
        form.findChild<IntervalTimer *>(QLatin1String(name))->setEnabled(false);
    QCOMPARE(colour(stage, "Label4"), quint32(0x0000FFFF)); // design yellow before the first tick
    const quint32 label4[] = {0x00FF00FF, 0x0000D7FF, 0x00FF00FF, 0x0000D7FF};
    for (quint32 expected : label4) {
        form.Timer2_Timer();
        QCOMPARE(colour(stage, "Label4"), expected);
    }
    const quint32 label9[] = {0x0000FF00, 0x0000D7FF, 0x0000FF00};
    for (quint32 expected : label9) {
        form.Timer3_Timer();
        QCOMPARE(colour(stage, "Label9"), expected);
    }
    // A colour from outside the pair goes to the pair's first colour.
    QWidget *title = stage.child<QWidget>(QStringLiteral("Label9"));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    form.Timer3_Timer();
    QCOMPARE(colour(stage, "Label9"), quint32(0x0000FF00));
}

void TestStageEffects::ticksBetweenRefreshesComposeNothing()
{
    ProgramDir dir;
    dir.writeRoster(QStringLiteral("参与抽奖名单.vok"), ProgramDir::people(30));
    Stage stage(dir);
    MainForm &form = stage.form();
    form.findChild<IntervalTimer *>(QStringLiteral("timScrollText"))->setEnabled(false);
    auto *display = stage.child<PictureBox>(QStringLiteral("移动图1"));
    auto *work = stage.child<PictureBox>(QStringLiteral("移动图2"));
    auto *back = stage.child<PictureBox>(QStringLiteral("移动图3"));
    form.composeCaptionFrame(); // nothing pending yet: draws nothing
    for (int k = 0; k < 300; ++k)
        form.timScrollText_Timer(); // the names are well inside the display now
    const QImage before = display->image().copy();
    const qint32 newest = form.scrollPosition() + 1;
    for (int k = 0; k < 5; ++k)
        form.timScrollText_Timer();
    QCOMPARE(display->image(), before); // ticks alone draw nothing
    QVERIFY(form.captionFramePending());

    form.composeCaptionFrame();
    QVERIFY(!form.captionFramePending());
    const QImage composed = display->image().copy();
    QVERIFY(composed != before);
    // The frame is exactly the one that drawing every tick would have left on the display.
    for (qint32 position = newest; position >= newest - 5; --position)
        ScrollCaption::DrawScrollText(form.scrollTextLines(), *back, *work, *display, 0x00C0FFFF,
                                      0x000080FF, position, 1, 2);
    QCOMPARE(composed, display->image());
    QCOMPARE(form.scrollPosition(), newest - 6);
}

void TestStageEffects::blinkingRepaintsOnlyTheTitles_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("Label4 by Timer2") << "Label4";
    QTest::newRow("Label9 by Timer3") << "Label9";
}

void TestStageEffects::blinkingRepaintsOnlyTheTitles()
{
    QFETCH(QString, label);
    ProgramDir dir;
    Stage stage(dir);
    MainForm &form = stage.form();
    for (const char *name : {"Timer1", "Timer2", "Timer3", "timScrollText"})
        form.findChild<IntervalTimer *>(QLatin1String(name))->setEnabled(false);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(); // the first paint of the whole stage

    // Every paint of the stage and its controls, in stage coordinates.
    class PaintWatcher : public QObject
    {
    public:
        explicit PaintWatcher(QWidget *stage) : m_stage(stage) {}
        QRegion painted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                auto *widget = static_cast<QWidget *>(watched);
                const QRect r = static_cast<QPaintEvent *>(event)->rect();
                painted += QRect(widget->mapTo(m_stage, r.topLeft()), r.size());
            }
            return false;
        }

    private:
        QWidget *m_stage;
    } watcher(&form);
    form.installEventFilter(&watcher);
    for (QWidget *child : form.findChildren<QWidget *>())
        child->installEventFilter(&watcher);

    if (label == QStringLiteral("Label4"))
        form.Timer2_Timer();
    else
        form.Timer3_Timer();
    QTRY_VERIFY(!watcher.painted.isEmpty());
    QCoreApplication::processEvents();
    // The titles with their outlines, nothing else of the stage: an outlined label is drawn
    // whole, so the other title, which overlaps this one's box, is drawn again too.
    QRegion titles;
    for (const char *name : {"Label4", "Label9"}) {
        QWidget *title = stage.child<QWidget>(QLatin1String(name));
        const int w = qobject_cast<TextOutlineEffect *>(title->graphicsEffect())->width();
        titles += title->geometry().adjusted(-w, -w, w, w);
    }
    QVERIFY(stage.child<QWidget>(label)->geometry().intersects(watcher.painted.boundingRect()));
    QVERIFY2((watcher.painted - titles).isEmpty(),
             qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                            .arg(watcher.painted.boundingRect().x())
                            .arg(watcher.painted.boundingRect().y())
                            .arg(watcher.painted.boundingRect().width())
                            .arg(watcher.painted.boundingRect().height())));

    // However little a blink repaints, the stage's frame is the stage painted whole.
    for (int k = 0; k < 5; ++k) {
        form.Timer2_Timer();
        form.Timer3_Timer();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QPaintDevice *frame = form.backingStore()->paintDevice();
    QCOMPARE(frame->devType(), int(QInternal::Image));
    QCOMPARE(static_cast<QImage *>(frame)->convertToFormat(QImage::Format_RGB32),
             form.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void TestStageEffects::stageTextReadsAgainstTheBackground_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("screen");
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
        for (const char *label : {"Label4", "Label9", "Label5", "Label2"}) {
            QTest::addRow("%s at %dx%d", label, screen.width(), screen.height())
                << QString::fromLatin1(label) << screen;
        }
    }
}

void TestStageEffects::stageTextReadsAgainstTheBackground()
{
    QFETCH(QString, label);
    QFETCH(QSize, screen);
    ProgramDir dir;
    dir.writeSettings(1, 1, 1, 1, 2, 3);
    const QString roster = dir.writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(20));
    Stage stage(dir);
    stage.form().resize(screen);
    stage.prepare(roster);
    stage.drawRound(3); // the blue heading and the winners on stage
    QWidget *text = stage.child(label);
    QVERIFY(text->isVisible());
    const QColor ink = text->palette().color(QPalette::WindowText);
    const QColor outline = TextOutlineEffect::colour();

    // Around the glyphs, on the stage as painted: pixels of the outline's colour, and the
    // background they stand on far enough from it.
    const QImage shown = stage.form().grab().toImage();
    const QRect area = text->geometry().intersected(shown.rect());
    int outlinePixels = 0;
    QList<QColor> background;
    for (int y = area.top(); y <= area.bottom(); y += 1) {
        for (int x = area.left(); x <= area.right(); x += 1) {
            const QColor c = shown.pixelColor(x, y);
            if (distance(c, outline) < 40)
                ++outlinePixels;
            else if (distance(c, ink) > 120 && (x + y) % 7 == 0)
                background.append(c);
        }
    }
    QVERIFY2(outlinePixels > 100, qPrintable(QString::number(outlinePixels)));
    QVERIFY(!background.isEmpty());
    std::sort(background.begin(), background.end(),
              [](const QColor &a, const QColor &b) { return luminance(a) < luminance(b); });
    // The background of the stage behind the text, by its median.
    QVERIFY2(contrast(outline, background[background.size() / 2]) >= 3.0,
             qPrintable(background[background.size() / 2].name()));
}

void TestStageEffects::captionFramesAreTheRoutinesFrames_data()
{
    QTest::addColumn<QStringList>("roster");
    QTest::addColumn<int>("pixelsPerFrame");
    QTest::addColumn<int>("frames");
    // A few lines leave most of the display bare, so a frame restores part of it only; a long
    // roster fills it; a line wider than the display; a pass that ends and begins again.
    QTest::newRow("three lines, entering") << ProgramDir::people(3) << 3 << 60;
    QTest::newRow("sixty lines, 200 px/s at 60 frames/s") << ProgramDir::people(60) << 3 << 150;
    QTest::newRow("sixty lines, slow frames") << ProgramDir::people(60) << 17 << 40;
    QStringList wide = ProgramDir::people(6);
    wide.insert(3, QString(300, u'宽'));
    QTest::newRow("a line wider than the display") << wide << 4 << 120;
    QTest::newRow("one line, the pass ends and begins again")
        << QStringList{"唯一的一行"} << 9 << 60;
}

void TestStageEffects::captionFramesAreTheRoutinesFrames()
{
    QFETCH(QStringList, roster);
    QFETCH(int, pixelsPerFrame);
    QFETCH(int, frames);
    ProgramDir dir;
    dir.writeRoster(QStringLiteral("参与抽奖名单.vok"), roster);
    Stage stage(dir);
    MainForm &form = stage.form();
    auto *clock = form.findChild<IntervalTimer *>(QStringLiteral("timScrollText"));
    auto *display = stage.child<PictureBox>(QStringLiteral("移动图1"));

    // The frames as the caption's routine draws them whole, on surfaces of the stage's own.
    ReferenceCaption reference(form);
    for (int frame = 0; frame < frames; ++frame) {
        clock->setEnabled(false); // a new pass starts it again
        for (int k = 0; k < pixelsPerFrame; ++k)
            form.timScrollText_Timer(); // by hand: one pixel a tick
        // The frame shows the position before the last tick's move.
        const qint32 position = form.scrollPosition() == qint32(display->scaleHeight())
                                    ? qint32(-1000000) // a new pass began: no comparable frame
                                    : form.scrollPosition() + 1;
        form.composeCaptionFrame();
        if (position == -1000000)
            continue;
        QVERIFY2(display->image() == reference.frame(form.scrollTextLines(), position),
                 qPrintable(QStringLiteral("frame %1 at %2").arg(frame).arg(position)));
    }
}

void TestStageEffects::captionFollowsItsClock_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QList<int>>("ticksMs");
    QTest::addColumn<int>("expectedPixels");
    auto every = [](int stepMs, int untilMs, int fromMs = 0) {
        QList<int> ticks;
        for (int t = fromMs; t <= untilMs; t += stepMs)
            ticks.append(t);
        return ticks;
    };
    // 200 px/s in the first pass, 100 px/s in the later ones, however the ticks come.
    QTest::newRow("every 5 ms") << 5 << every(5, 1000) << 200;
    QTest::newRow("every 7 ms (late ticks)") << 5 << every(7, 994) << 199;
    QTest::newRow("every 50 ms (slow frames)") << 5 << every(50, 1000) << 200;
    QTest::newRow("one frame of 300 ms") << 5 << every(5, 400) + every(5, 1000, 700) << 200;
    QTest::newRow("later pass, every 10 ms") << 10 << every(10, 1000) << 100;
    QTest::newRow("later pass, every 33 ms") << 10 << every(33, 990) << 99;
    // A pause of more than a second (the machine asleep) is not made up in one jump.
    QTest::newRow("a pause of 3 s") << 5 << every(5, 500) + every(5, 4000, 3500) << 200;
}

void TestStageEffects::captionFollowsItsClock()
{
    QFETCH(int, interval);
    QFETCH(QList<int>, ticksMs);
    QFETCH(int, expectedPixels);
    ProgramDir dir;
    dir.writeRoster(QStringLiteral("参与抽奖名单.vok"), ProgramDir::people(80));
    Stage stage(dir);
    MainForm &form = stage.form();
    auto *clock = form.findChild<IntervalTimer *>(QStringLiteral("timScrollText"));
    clock->setEnabled(false);
    clock->setInterval(interval);
    const qint32 start = form.scrollPosition();
    const qint64 base = 5'000'000'000; // any reading of the monotonic clock
    for (int ms : ticksMs)
        form.captionTick(base + qint64(ms) * 1'000'000);
    // The first tick has no time before it and moves one pixel; every later one moves by the
    // time since the one before.
    const int moved = start - form.scrollPosition();
    QVERIFY2(std::abs(moved - 1 - expectedPixels) <= 1,
             qPrintable(QStringLiteral("moved %1 px").arg(moved)));
    QVERIFY(form.captionFramePending()); // the newest position is drawn at the next refresh
}

void TestStageEffects::outlinedTextKeptIsOutlinedTextPainted_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("Label4, blinking by Timer2") << "Label4";
    QTest::newRow("Label9, blinking by Timer3") << "Label9";
    QTest::newRow("Label5, the round's heading") << "Label5";
    QTest::newRow("Label2, the winners") << "Label2";
}

void TestStageEffects::outlinedTextKeptIsOutlinedTextPainted()
{
    QFETCH(QString, label);
    ProgramDir dir;
    dir.writeSettings(1, 1, 1, 1, 2, 3);
    const QString roster = dir.writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(20));
    Stage stage(dir);
    MainForm &form = stage.form();
    form.resize(1366, 768);
    stage.prepare(roster);
    stage.drawRound(3);
    for (const char *name : {"Timer1", "Timer2", "Timer3", "timScrollText"})
        form.findChild<IntervalTimer *>(QLatin1String(name))->setEnabled(false);
    QWidget *text = stage.child(label);
    QVERIFY(text->isVisible());
    auto *outline = qobject_cast<TextOutlineEffect *>(text->graphicsEffect());
    QVERIFY(outline);
    auto step = [&] {
        if (label == QStringLiteral("Label4"))
            form.Timer2_Timer();
        else if (label == QStringLiteral("Label9"))
            form.Timer3_Timer();
    };
    auto shot = [&] { return form.grab(text->geometry().adjusted(-8, -8, 8, 8)).toImage(); };

    // Two states (a title's two colours), each painted first, then again from what was kept,
    // in turns, so that a key that misses a colour shows the other colour's pixels.
    step(); // a title leaves its design colour for its pair
    const QImage firstPainted = shot();
    step();
    const QImage secondPainted = shot();
    step();
    const QImage firstKept = shot();
    step();
    const QImage secondKept = shot();
    outline->setContentKey({}); // painted every time from here on
    const QImage second = shot();
    step();
    const QImage first = shot();
    QCOMPARE(firstPainted, first);
    QCOMPARE(firstKept, first);
    QCOMPARE(secondPainted, second);
    QCOMPARE(secondKept, second);
}

void TestStageEffects::consolePreviewIsTheStagesLastFrame()
{
    ProgramDir dir;
    dir.writeRoster(QStringLiteral("参与抽奖名单.vok"), ProgramDir::people(30));
    Stage stage(dir);
    MainForm &form = stage.form();
    for (const char *name : {"Timer1", "Timer2", "Timer3", "timScrollText"})
        form.findChild<IntervalTimer *>(QLatin1String(name))->setEnabled(false);
    for (int k = 0; k < 300; ++k)
        form.timScrollText_Timer(); // names in the caption's display
    form.composeCaptionFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ConsoleWindow::StageView view;
    view.window = &form;
    view.prizeName = [](int) { return QString(); };
    ConsoleWindow console(form.event(), view);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(); // the stage's frame composed and flushed

    console.refresh();
    auto *preview = console.findChild<QLabel *>(QStringLiteral("舞台预览"));
    const QImage shown = preview->pixmap().toImage();
    // What the hall sees, scaled as fast as the preview scales it.
    const QImage expected = form.grab().toImage().scaled(
        preview->contentsRect().size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
}

void TestStageEffects::stagePictureIsStretchedOverTheWindow()
{
    ProgramDir dir;
    Stage stage(dir);
    MainForm &form = stage.form();
    for (QWidget *child : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setVisible(false);
    const QImage picture(QStringLiteral(":/design/stage.jpg"));
    QVERIFY(!picture.isNull());
    // Sizes in turn, and back: the picture is scaled again for each.
    for (const QSize size :
         {QSize(1366, 768), QSize(1920, 1080), QSize(800, 600), QSize(1366, 768)}) {
        form.resize(size);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(form.palette().color(QPalette::Window));
        QPainter(&expected).drawImage(expected.rect(), picture);
        QCOMPARE(form.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    }
}

QTEST_MAIN(TestStageEffects)
#include "tst_stage_effects.moc"
