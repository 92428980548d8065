/*
 * Runs the console under Qt's offscreen platform with a JSON screen layout of a laptop plus a
 * projector, and checks several things: the console and each operator window stay inside the
 * laptop's available geometry, the check-in controls show without scrolling, and the next-step
 * line reads as expected. main writes the first layout to a temporary config file and sets
 * QT_QPA_PLATFORM before QApplication exists. setScreens later swaps layouts at run time through
 * the integration's "setConfiguration" resource. init rebuilds the program directory, stage,
 * screen arrangement and hall windows for every test function and data row, and cleanup releases
 * the stage before its directory.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QWindow>
#include <memory>
#include <qpa/qplatformnativeinterface.h>

#include "console/console_window.h"
#include "console/screen_arrangement.h"
#include "dialogs/hall_windows.h"
#include "dialogs/prize_settings_form.h"
#include "dialogs/roster_columns_form.h"
#include "dialogs/window_setup.h"
#include "event/draw_event.h"
#include "event/press.h"
#include "hall/hall_room.h"
#include "support/stage.h"

namespace {

// A laptop (primary) of the given size and, plugged in, a 1920×1080 projector to its right.
QJsonObject screenConfig(QSize laptop, bool projector = true)
{
    // The laptop sits at the origin, so its geometry is (0, 0, width, height). The projector
    // starts at x = laptop width, e.g. 1366, so the two screens touch without overlapping.
    QJsonArray screens{QJsonObject{{"name", "laptop"},
                                   {"x", 0},
                                   {"y", 0},
                                   {"width", laptop.width()},
                                   {"height", laptop.height()}}};
    // Leaving the projector out gives a one-screen layout, which is how a pulled cable is
    // simulated.
    if (projector) {
        screens.append(QJsonObject{{"name", "projector"},
                                   {"x", laptop.width()},
                                   {"y", 0},
                                   {"width", 1920},
                                   {"height", 1080}});
    }
    // The same object is written to the config file in main and passed to setConfiguration here.
    return QJsonObject{{"screens", screens}};
}

void setScreens(QSize laptop, bool projector = true)
{
    // nativeResourceForIntegration returns a void pointer, which is cast to the function type the
    // offscreen integration registers under that name.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    auto set = reinterpret_cast<SetConfiguration>(
        native->nativeResourceForIntegration("setConfiguration"));
    // QVERIFY returns only from this helper; the failure is still recorded and set is not called
    // when the lookup yields null.
    QVERIFY(set);
    set(screenConfig(laptop, projector), native);
    // The platform tells the screens' new sizes through the event queue.
    QApplication::processEvents();
}

// For example, QRect(300, 0, 800, 768) reads "800×768 at 300,0". It is used in failure messages.
QString sizeText(const QRect &r)
{
    return QStringLiteral("%1×%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Whether `widget` is wholly in view inside `viewport` (its scroll area's), as shown now.
bool inView(const QWidget *widget, const QWidget *viewport)
{
    // mapTo gives the widget's top-left in viewport coordinates. A widget partly scrolled past
    // either edge then falls outside viewport->rect() and fails the check.
    const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    // A hidden widget keeps a geometry, so visibility is checked as well.
    return widget->isVisible() && viewport->rect().contains(shown);
}

} // namespace

// The console and the operator's windows on the laptops of a rehearsal: 1366×768 and 1920×1080,
// the projector beside them, through check-in, long logs and every window the operator opens.
class TestConsoleFit : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and before each of its data rows, so every row starts from a
    // fresh program and screen layout.
    void init();
    void cleanup();

    // Each _data function that calls laptops() runs its test once per laptop size.
    void theConsoleStaysOnTheLaptopThroughCheckIn_data() { laptops(); }
    void theConsoleStaysOnTheLaptopThroughCheckIn();
    void maximiseAndRestoreKeepTheLaptop_data() { laptops(); }
    void maximiseAndRestoreKeepTheLaptop();
    void theCheckInTabShowsItsControlsWithoutScrolling();
    void theCheckInWindowDoesNotMoveWhenAWarningAppears();
    void everyOperatorWindowFitsTheLaptop_data() { laptops(); }
    void everyOperatorWindowFitsTheLaptop();
    // Rows give a frame, a minimum size and the expected fitted frame on a 1366×768 screen.
    void aWindowTallerThanTheScreenIsFitted_data();
    void aWindowTallerThanTheScreenIsFitted();
    void theNextStepNeverOffersALevelThatCannotStart();
    void theNextStepWaitsForTheOpenQuestion();

private:
    // Adds a laptopSize column, but init reads the row's data tag rather than this column.
    static void laptops();
    ConsoleWindow *console() const { return m_screens->console(); }
    // This is the geometry of whichever screen the console is on now, so it equals the laptop's
    // only while the console sits there.
    QRect laptop() const { return console()->screen()->availableGeometry(); }
    void checkInPeople(int from, int count);
    // The console within the laptop: window, frame and what its layout asks.
    void verifyOnTheLaptop(const QString &when);

    // Set in init; cleanup resets only m_stage and m_dir, so the two raw pointers below are not
    // deleted here.
    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
    ScreenArrangement *m_screens = nullptr;
    Hall::Room *m_hall = nullptr;
};

void TestConsoleFit::laptops()
{
    QTest::addColumn<QSize>("laptopSize");
    QTest::newRow("1366×768") << QSize(1366, 768);
    QTest::newRow("1920×1080") << QSize(1920, 1080);
}

void TestConsoleFit::init()
{
    // currentDataTag is null for tests without data. Every tag other than "1920×1080", including
    // the fittedFrame rows, gives the smaller laptop.
    const QSize laptopSize =
        QTest::currentDataTag() && QByteArray(QTest::currentDataTag()) == "1920×1080"
            ? QSize(1920, 1080)
            : QSize(1366, 768);
    // Screens are set before anything is built, so the arrangement places the console on a laptop
    // of the row's size.
    setScreens(laptopSize);
    m_dir = std::make_unique<ProgramDir>();
    m_dir->writeSettings(2, 2, 2, 3, 3, 4);
    // An 80-person roster file, loaded later by the tests that call prepare.
    m_dir->writeRoster(QStringLiteral("roster.vok"), ProgramDir::people(80));
    m_stage = std::make_unique<Stage>(*m_dir);
    MainForm *stage = &m_stage->form();
    m_screens = new ScreenArrangement(stage, m_dir->path());
    // The hall's controls as the program gives them to the console.
    m_hall = new Hall::Room(stage->event(), stage);
    auto *windows = new HallWindows(*m_hall, m_hall);
    // Emitting checkInWindowRequested opens the hall's check-in window over the stage form;
    // theCheckInWindowDoesNotMoveWhenAWarningAppears relies on this.
    connect(stage, &MainForm::checkInWindowRequested, windows,
            [windows, stage] { windows->openWindow(stage); });
    // One callable builds the hall controls into a parent the console supplies, and the other
    // opens check-in by hand.
    m_screens->setHall({[windows](QWidget *parent) { return windows->makeControls(parent); },
                        [windows](QWidget *parent) { windows->openByHand(parent); }});
    m_screens->arrange();
    // console() is used only after arrange(). The checks below require it to exist, sit on the
    // "laptop" screen, and have an available size equal to the row's size.
    m_stage->setButtons(m_screens->console());
    QVERIFY(console());
    QCOMPARE(console()->screen()->name(), QStringLiteral("laptop"));
    QCOMPARE(laptop().size(), laptopSize);
}

void TestConsoleFit::cleanup()
{
    // The stage was built from *m_dir, so it is released first.
    m_stage.reset();
    m_dir.reset();
}

void TestConsoleFit::checkInPeople(int from, int count)
{
    DrawEvent &event = m_stage->form().event();
    for (int k = from; k < from + count; ++k) {
        // k = 7 gives "P0007" (width 4, base 10, zero-padded). Each id must be new, since every
        // call has to report CheckedIn.
        const QString id = QStringLiteral("P%1").arg(k, 4, 10, QLatin1Char('0'));
        QCOMPARE(event.checkIn(id, QStringLiteral("名字%1").arg(k), QString()).kind,
                 DrawEvent::CheckInOutcome::Kind::CheckedIn);
    }
}

void TestConsoleFit::verifyOnTheLaptop(const QString &when)
{
    // Lets pending moves and resizes apply before any geometry is read.
    QApplication::processEvents();
    const QRect room = laptop();
    QVERIFY2(console()->screen()->name() == QStringLiteral("laptop"), qPrintable(when));
    // frameGeometry includes the window frame, so the decorations must fit too.
    QVERIFY2(room.contains(console()->frameGeometry()),
             qPrintable(when + QStringLiteral(": ") + sizeText(console()->frameGeometry())));
    // What the console's layout asks fits too: nothing is cut off at the screen's edge.
    const QSize asked = console()->minimumSizeHint();
    // Even when the window fits, a layout asking for more than the screen would be cut off once
    // shown at its minimum.
    QVERIFY2(
        asked.width() <= room.width() && asked.height() <= room.height(),
        qPrintable(when + QStringLiteral(": asks %1×%2").arg(asked.width()).arg(asked.height())));
    // The stage keeps the projector.
    QCOMPARE(m_stage->form().screen()->name(), QStringLiteral("projector"));
}

void TestConsoleFit::theConsoleStaysOnTheLaptopThroughCheckIn()
{
    verifyOnTheLaptop(QStringLiteral("before the roster"));
    // Loads the roster written in init.
    m_stage->prepare(m_dir->file(QStringLiteral("roster.vok")));
    DrawEvent &event = m_stage->form().event();
    event.openCheckIn();
    // Index 1 of this tab widget is the check-in tab; index 0, selected below, holds the log.
    console()->findChild<QTabWidget *>(QStringLiteral("日志与签到"))->setCurrentIndex(1);
    console()->refresh();
    verifyOnTheLaptop(QStringLiteral("check-in open"));
    // After each of the first eight phones, then in dozens.
    for (int k = 1; k <= 8; ++k) {
        // Checking after each single check-in catches a layout that grows one row at a time.
        checkInPeople(k, 1);
        console()->refresh();
        verifyOnTheLaptop(QStringLiteral("after check-in %1").arg(k));
    }
    // Ids 9 to 40, that is 32 more, bring the total to the 40 named below.
    checkInPeople(9, 32);
    console()->refresh();
    verifyOnTheLaptop(QStringLiteral("after 40 check-ins"));
    // A long log: rounds and their winners.
    console()->findChild<QTabWidget *>(QStringLiteral("日志与签到"))->setCurrentIndex(0);
    for (int round = 0; round < 3; ++round)
        m_stage->drawRound(3);
    for (int line = 0; line < 200; ++line)
        event.appendLog(QStringLiteral("日志第 %1 行：").arg(line) + QString(40, QChar(u'名')));
    console()->refresh();
    verifyOnTheLaptop(QStringLiteral("a long log"));
    // A cable pulled and plugged back in: the console comes back within the laptop.
    const QSize laptopSize = laptop().size();
    // The test expects the console to hide while the projector is gone and to reappear when it
    // returns. QTRY_VERIFY polls the event loop until that happens or times out.
    setScreens(laptopSize, false);
    QTRY_VERIFY(!console()->isVisible());
    setScreens(laptopSize);
    QTRY_VERIFY(console()->isVisible());
    verifyOnTheLaptop(QStringLiteral("after a cable pull"));
}

void TestConsoleFit::maximiseAndRestoreKeepTheLaptop()
{
    m_stage->prepare(m_dir->file(QStringLiteral("roster.vok")));
    m_stage->form().event().openCheckIn();
    checkInPeople(1, 20);
    console()->refresh();
    // Starts from the normal state so that maximising and restoring are both exercised.
    console()->showNormal();
    verifyOnTheLaptop(QStringLiteral("restored"));
    console()->showMaximized();
    verifyOnTheLaptop(QStringLiteral("maximised"));
    // Nothing the console is asked to grow to takes it beyond the laptop.
    console()->showNormal();
    // 4000×3000 exceeds both laptop sizes, so the console must be held to the laptop.
    console()->resize(4000, 3000);
    verifyOnTheLaptop(QStringLiteral("asked to grow"));
    QVERIFY(console()->width() <= laptop().width());
    QVERIFY(console()->height() <= laptop().height());
}

void TestConsoleFit::theCheckInTabShowsItsControlsWithoutScrolling()
{
    // The smaller laptop (init's default).
    m_stage->prepare(m_dir->file(QStringLiteral("roster.vok")));
    auto *tabs = console()->findChild<QTabWidget *>(QStringLiteral("日志与签到"));
    tabs->setCurrentIndex(1);
    auto *area = console()->findChild<QScrollArea *>(QStringLiteral("签到与遥控区域"));
    QVERIFY(area);
    // The server on the machine's own address, as the operator starts it.
    auto *address = area->findChild<QComboBox *>(QStringLiteral("hallAddress"));
    // Picks the item whose data is the loopback address.
    address->setCurrentIndex(address->findData(QStringLiteral("127.0.0.1")));
    area->findChild<QSpinBox *>(QStringLiteral("hallPort"))
        ->setValue(20000 + int(QCoreApplication::applicationPid() % 20000));
    QTest::mouseClick(area->findChild<QPushButton *>(QStringLiteral("开始签到")), Qt::LeftButton);
    // The URL label fills once the server has started, so the layout is checked with the server
    // running.
    QTRY_VERIFY(!area->findChild<QLabel *>(QStringLiteral("hallUrl"))->text().isEmpty());
    m_stage->form().event().openCheckIn();
    checkInPeople(1, 12);
    console()->refresh();
    QApplication::processEvents();
    // Visibility is judged against the scroll area's viewport, so a control that is only reachable
    // by scrolling fails.
    const QWidget *viewport = area->viewport();
    for (const char *name : {"开始签到", "停止签到"})
        QVERIFY2(inView(area->findChild<QPushButton *>(QString::fromUtf8(name)), viewport), name);
    for (const char *name : {"hallUrl", "hallPin", "hallState"})
        QVERIFY2(inView(area->findChild<QLabel *>(QString::fromUtf8(name)), viewport), name);
    // The count, under the controls, in the tab itself.
    auto *count = console()->findChild<QLabel *>(QStringLiteral("已签到人数"));
    QVERIFY(count->isVisible());
    // The count label must lie within the tab's current page, outside the scroll area's viewport.
    QVERIFY(QRect(QPoint(0, 0), tabs->currentWidget()->size())
                .contains(QRect(count->mapTo(tabs->currentWidget(), QPoint(0, 0)), count->size())));
    verifyOnTheLaptop(QStringLiteral("server running"));
}

void TestConsoleFit::theCheckInWindowDoesNotMoveWhenAWarningAppears()
{
    // Goes through the connection made in init, the same path the stage uses.
    emit m_stage->form().checkInWindowRequested();
    QDialog *window = nullptr;
    // The last visible top-level with this object name is taken.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("签到与遥控") && w->isVisible())
            window = qobject_cast<QDialog *>(w);
    }
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QStringList watched = {QStringLiteral("开始签到"), QStringLiteral("停止签到"),
                                 QStringLiteral("hallUrl"), QStringLiteral("hallState"),
                                 QStringLiteral("代签到")};
    // Records each watched widget's rectangle in window coordinates, so the before and after lists
    // compare position and size together.
    auto places = [&] {
        QList<QRect> rects;
        for (const QString &name : watched) {
            const auto *w = window->findChild<QWidget *>(name);
            rects.append(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
        }
        return rects;
    };
    const QList<QRect> before = places();
    const QSize sizeBefore = window->size();
    // The two-minute warning, at its longest.
    auto *warning = window->findChild<QLabel *>(QStringLiteral("hallWarning"));
    // A long text that must wrap over several lines. The window and its controls must not shift to
    // make room for it.
    warning->setText(QStringLiteral("两分钟内没有手机打开签到网址。请确认手机和电脑连在同一个"
                                    "网络中，并且防火墙允许端口 8080 的连接；也可以让来宾扫描"
                                    "舞台上的二维码。"));
    QApplication::processEvents();
    QCOMPARE(places(), before);
    QCOMPARE(window->size(), sizeBefore);
    // The warning is read whole, inside the window.
    const QRect shown(warning->mapTo(window, QPoint(0, 0)), warning->size());
    QVERIFY(window->rect().contains(shown));
    // heightForWidth gives the height the wrapped text needs at the label's current width; a
    // smaller height would clip lines.
    QVERIFY(warning->height() >= warning->heightForWidth(warning->width()));
    QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
    window->close();
}

void TestConsoleFit::everyOperatorWindowFitsTheLaptop()
{
    // QVERIFY inside the lambda returns only from the lambda, and the failure is still recorded.
    auto verifyFits = [this](QWidget *window, const QString &name) {
        QVERIFY2(window && window->isVisible(), qPrintable(name));
        QApplication::processEvents();
        QCOMPARE(window->screen()->name(), QStringLiteral("laptop"));
        QVERIFY2(laptop().contains(window->frameGeometry()),
                 qPrintable(name + QStringLiteral(": ") + sizeText(window->frameGeometry())));
        const QSize asked = window->minimumSizeHint();
        QVERIFY2(asked.height() <= laptop().height() && asked.width() <= laptop().width(),
                 qPrintable(name));
    };
    // Returns the first visible top-level whose object name matches, or null.
    auto openWindow = [](const QString &name) -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible())
                return w;
        }
        return nullptr;
    };
    // 奖项设置.
    m_stage->click(QStringLiteral("Command5"));
    verifyFits(m_stage->form().prizeSettings(), QStringLiteral("奖项设置"));
    // Closed here; the prize settings are confirmed later, together with the sheet.
    m_stage->form().prizeSettings()->close(); // confirmed below, with the sheet
    // 名单列设置, for a sheet with many columns.
    QString csv = QStringLiteral("工号,姓名,部门,职位,入职日期,工作地点,备注\r\n");
    // Sixty rows of seven columns, plus the header.
    for (int k = 1; k <= 60; ++k)
        csv += QStringLiteral("%1,名字%1,市场部,经理,2020-01-01,上海,无\r\n").arg(k);
    QFile file(m_dir->file(QStringLiteral("名单.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as UTF-8 so the Chinese headers and values survive.
    file.write(csv.toUtf8());
    file.close();
    bool columnsSeen = false;
    // The callback receives the columns form while it is open; columnsSeen proves it ran at all.
    QVERIFY(m_stage->confirmAndLoadSheet(file.fileName(), [&](RosterColumnsForm &form) {
        verifyFits(&form, QStringLiteral("名单列设置"));
        columnsSeen = true;
    }));
    QVERIFY(columnsSeen);
    m_stage->unlock();
    // 补抽 after a round.
    m_stage->drawRound(3);
    // After a round has been drawn, this command opens the 补抽 window.
    m_stage->click(QStringLiteral("Command6"));
    verifyFits(openWindow(QStringLiteral("补抽")), QStringLiteral("补抽"));
    openWindow(QStringLiteral("补抽"))->close();
    // 代签到, from the console's tab.
    m_stage->form().event().openCheckIn();
    console()->findChild<QTabWidget *>(QStringLiteral("日志与签到"))->setCurrentIndex(1);
    console()->refresh();
    QTest::mouseClick(console()->findChild<QPushButton *>(QStringLiteral("代签到")),
                      Qt::LeftButton);
    QWidget *byHand = nullptr;
    // This window is found by title and is neither the console nor the stage form; the last
    // visible match wins.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != console() && w != &m_stage->form() &&
            w->windowTitle().contains(QStringLiteral("代签到")))
            byHand = w;
    }
    verifyFits(byHand, QStringLiteral("代签到"));
    byHand->close();
}

void TestConsoleFit::aWindowTallerThanTheScreenIsFitted_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("fitted");
    const QRect laptop(0, 0, 1366, 768);
    QTest::newRow("fits already") << QRect(100, 100, 400, 300) << QSize(200, 200)
                                  << QRect(100, 100, 400, 300);
    // The height is cut from 815 to 768 and the top moved from -20 to 0; x and width are kept.
    QTest::newRow("too tall") << QRect(300, -20, 800, 815) << QSize(600, 500)
                              << QRect(300, 0, 800, 768);
    // 1200 + 400 = 1600 passes 1366, so x becomes 1366 − 400 = 966 and the size is kept.
    QTest::newRow("over the right edge")
        << QRect(1200, 100, 400, 300) << QSize(100, 100) << QRect(966, 100, 400, 300);
    // With no minimum, a frame larger than the screen becomes the whole screen.
    QTest::newRow("larger than the screen")
        << QRect(-50, -50, 3357, 2858) << QSize(0, 0) << QRect(0, 0, 1366, 768);
    // The minimum height of 800 wins over the screen's 768: the frame shrinks from 900 to 800, not
    // to 768.
    QTest::newRow("its minimum is kept")
        << QRect(0, 0, 800, 900) << QSize(800, 800) << QRect(0, 0, 800, 800);
}

void TestConsoleFit::aWindowTallerThanTheScreenIsFitted()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, minimum);
    QFETCH(QRect, fitted);
    // The arguments are frame, minimum and screen rectangle.
    QCOMPARE(WindowSetup::fittedFrame(frame, minimum, QRect(0, 0, 1366, 768)), fitted);
}

void TestConsoleFit::theNextStepNeverOffersALevelThatCannotStart()
{
    m_stage->prepare(m_dir->file(QStringLiteral("roster.vok")));
    DrawEvent &event = m_stage->form().event();
    event.openCheckIn();
    checkInPeople(1, 2);
    console()->refresh();
    auto *next = console()->findChild<QPushButton *>(QStringLiteral("下一步按钮"));
    const auto line = [this] {
        return console()->findChild<QLabel *>(QStringLiteral("下一步"))->text();
    };
    // Only two have checked in: no level can start, and the line says why for each.
    QTRY_COMPARE(line(), QStringLiteral("下一步：三等奖：已签到的人不够一轮：需要 6 人，还有 2 人；"
                                        "二等奖：已签到的人不够一轮：需要 5 人，还有 2 人；"
                                        "一等奖：已签到的人不够一轮：需要 4 人，还有 2 人"));
    // With two checked in, each level's need (6, 5 and 4 in the expected line) exceeds 2, so the
    // button is disabled.
    QVERIFY(!next->isEnabled());
    // Two more: the first prize can start, and it is the next step, passing over the levels
    // before it in the plan's order that cannot.
    checkInPeople(3, 2);
    console()->refresh();
    // With four checked in, the level needing 4 can start and becomes the next step even though
    // the others come before it.
    QTRY_COMPARE(line(), QStringLiteral("下一步：开始 一等奖 第 1/2 轮，2 人；名单剩余 4 人"));
    QVERIFY(next->isEnabled());
    // A level in progress that runs short of people checked in: the line says so, the button
    // does not offer it, and a press is refused with the same words.
    for (int row = 0; row < 3; ++row)
        event.presentOnly[size_t(row)] = false;
    m_stage->drawRound(3);
    event.presentOnly[2] = true;
    console()->refresh();
    // (The round drew among everyone: some of the four may have won in it.)
    const QRegularExpression shortOfPeople(
        QStringLiteral("^已签到的人不够一轮：需要 6 人，还有 [0-4] 人$"));
    // mid(4) drops the four characters of "下一步：". The regex allows 0 to 4 remaining, because
    // winners of the round may have been among the four.
    QTRY_VERIFY2(line().startsWith(QStringLiteral("下一步：")) &&
                     shortOfPeople.match(line().mid(4)).hasMatch(),
                 qPrintable(line()));
    QVERIFY(!next->isEnabled());
    // The press is refused, and its reason, prefixed, must equal the shown line exactly.
    const PressAnswer answer = event.pressNext(PressFrom::NextStep);
    QVERIFY(!answer.performed());
    QCOMPARE(QStringLiteral("下一步：") + answer.why, line());
    // A refused press must not start a roll.
    QVERIFY(!event.isRolling());
}

void TestConsoleFit::theNextStepWaitsForTheOpenQuestion()
{
    DrawEvent &event = m_stage->form().event();
    const auto line = [this] {
        return console()->findChild<QLabel *>(QStringLiteral("下一步"))->text();
    };
    // With no roster prepared, the next step is prize settings.
    QTRY_COMPARE(line(), QStringLiteral("下一步：奖项设置"));
    // An open question blocks the next step until an empty string clears it.
    event.setQuestionOpen(QStringLiteral("是否继续未完成的抽奖"));
    console()->refresh();
    QTRY_COMPARE(line(), QStringLiteral("下一步：等待回答：是否继续未完成的抽奖"));
    QVERIFY(!console()->findChild<QPushButton *>(QStringLiteral("下一步按钮"))->isEnabled());
    event.setQuestionOpen(QString());
    console()->refresh();
    QTRY_COMPARE(line(), QStringLiteral("下一步：奖项设置"));
}

int main(int argc, char *argv[])
{
    // The file stays open, and so in place, while QApplication reads it.
    QTemporaryFile config;
    if (!config.open())
        return 1;
    // Starts with the smaller laptop and a projector; init then sets each row's layout.
    config.write(QJsonDocument(screenConfig(QSize(1366, 768))).toJson());
    config.flush();
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // first; encodeName converts the path to the file system's encoding.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    TestConsoleFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_console_fit.moc"
