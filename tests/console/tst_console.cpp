#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include "console/console_window.h"
#include "console/screen_arrangement.h"
#include "console/stage_screens.h"
#include "dialogs/added_level_form.h"
#include "dialogs/instructions_form.h"
#include "dialogs/prize_settings_form.h"
#include "dialogs/public_numbers_form.h"
#include "dialogs/redraw_form.h"
#include "dialogs/start_lock_form.h"
#include "event/presenter_rule.h"
#include "event/prize_levels.h"
#include "platform/fault_points.h"
#include "platform/gui/message_box.h"
#include "support/stage.h"

namespace {

// A laptop (primary) and a projector to its right, as extend mode shows them.
QJsonObject screenConfig(bool projector)
{
    QJsonArray screens{
        QJsonObject{{"name", "laptop"}, {"x", 0}, {"y", 0}, {"width", 1366}, {"height", 768}}};
    if (projector) {
        screens.append(QJsonObject{
            {"name", "projector"}, {"x", 1366}, {"y", 0}, {"width", 1920}, {"height", 1080}});
    }
    return QJsonObject{{"screens", screens}};
}

// The projector's cable pulled or plugged in, as the offscreen platform is told it.
void setProjector(bool connected)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    auto set = reinterpret_cast<SetConfiguration>(
        native->nativeResourceForIntegration("setConfiguration"));
    QVERIFY(set);
    set(screenConfig(connected), native);
}

QString screenOf(const QWidget *window)
{
    return window && window->screen() ? window->screen()->name() : QString();
}

// The open top-level windows of that name.
QList<QWidget *> openWindows(const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            found.append(w);
    }
    return found;
}

// The table's row of an event drawn to its end: nothing open, nothing rolling.
bool allDrawn(const QList<int> &enabled, bool rolling)
{
    return enabled.isEmpty() && !rolling;
}

} // namespace

// The stage on the projector and the console on the laptop, through the real windows on two
// offscreen screens.
class TestConsole : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void plansFollowTheScreens_data();
    void plansFollowTheScreens();
    void stageAndConsoleTakeTheirScreens();
    void aWholeEventFromTheConsole();
    void operatorWindowsOpenOnTheConsole();
    void theOfferToContinueOpensOnTheConsole();
    void projectorUnpluggedMidRoll();
    void projectorUnpluggedDuringTheEndsPause();
    void theChosenStageScreenIsRemembered();
    void aStageScreenChoiceTheDiskRefusesIsSaid();
    void theConsolesCloseBoxIsClose();
    void presenterKeysFromTheConsole();
    void aWheelOverTheStageScreenChoiceChangesNothing();
    void aRememberedPrimaryStageIsConfirmedAtStartUp_data();
    void aRememberedPrimaryStageIsConfirmedAtStartUp();
    void theRedrawWindowHoldsTheEvent_data();
    void theRedrawWindowHoldsTheEvent();
    void operatorWindowsStayAboveTheConsole();
    void noStopUnseenWhenTheProjectorGoes();
    void thePresenterLineSaysWhatAPressDoes_data();
    void thePresenterLineSaysWhatAPressDoes();
    void theNextStepAndItsButton();
    void thePresenterLineFollowsTheKeyboard();
    void levelsShowTheirRoundsOnceTheSettingsAreConfirmed();
    void theConsoleFitsALaptopScreen();
    void thePreviewSettles();
    void checkInOnTheConsole();
    void aButtonPerLevelOnceALevelIsAdded();
    void thePhotoFolderIsChosenOnTheConsole();
    void thePrizePictureSmallOnTheConsole_data();
    void thePrizePictureSmallOnTheConsole();

private:
    void arrange();
    void consoleOnTheProjector();
    // The operator's hands on the console.
    void click(const QString &button) { m_stage->click(button); }
    QStringList drawRound(int flag) { return m_stage->drawRound(flag); }
    void prepare() { m_stage->prepare(m_dir->file(QStringLiteral("roster.vok"))); }
    QString consoleText(const QString &label) const
    {
        return m_screens->console()->findChild<QLabel *>(label)->text();
    }
    // 补抽 opened from the console after one round of the third prize.
    RedrawForm *openRedraw();

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
    ScreenArrangement *m_screens = nullptr;
};

void TestConsole::init()
{
    setProjector(true);
    m_dir = std::make_unique<ProgramDir>();
    m_dir->writeSettings(2, 2, 2, 3, 3, 4);
    m_dir->writeRoster(QStringLiteral("roster.vok"), ProgramDir::people(60));
    m_stage = std::make_unique<Stage>(*m_dir);
    arrange();
}

void TestConsole::cleanup()
{
    m_stage.reset(); // the arrangement and its console go with the stage
    m_dir.reset();
}

void TestConsole::arrange()
{
    m_screens = new ScreenArrangement(&m_stage->form(), m_dir->path());
    m_screens->arrange();
    m_stage->setButtons(m_screens->console());
}

void TestConsole::plansFollowTheScreens_data()
{
    using S = StageScreens::Screen;
    QTest::addColumn<QList<S>>("screens");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("console");
    const S laptop{"eDP-1", {1366, 768}, true};
    const S projector{"HDMI-1", {1920, 1080}, false};
    const S second{"DP-2", {1280, 1024}, false};
    QTest::newRow("one screen: the stage alone") << QList<S>{laptop} << "" << 0 << -1;
    QTest::newRow("the projector is the one not primary")
        << QList<S>{laptop, projector} << "" << 1 << 0;
    QTest::newRow("listed first, still not primary") << QList<S>{projector, laptop} << "" << 0 << 1;
    QTest::newRow("the operator's choice")
        << QList<S>{laptop, projector, second} << "DP-2" << 2 << 0;
    QTest::newRow("a choice of a screen no longer there")
        << QList<S>{laptop, projector} << "DP-2" << 1 << 0;
    QTest::newRow("the laptop chosen for the stage: the console takes the other")
        << QList<S>{laptop, projector} << "eDP-1" << 0 << 1;
}

void TestConsole::plansFollowTheScreens()
{
    QFETCH(QList<StageScreens::Screen>, screens);
    QFETCH(QString, chosen);
    QFETCH(int, stage);
    QFETCH(int, console);
    const StageScreens::Plan plan = StageScreens::plan(screens, chosen);
    QCOMPARE(plan.stage, stage);
    QCOMPARE(plan.console, console);
}

void TestConsole::stageAndConsoleTakeTheirScreens()
{
    MainForm &form = m_stage->form();
    ConsoleWindow *console = m_screens->console();
    QVERIFY(console);
    QCOMPARE(console->objectName(), QStringLiteral("控制台"));
    QCOMPARE(console->windowTitle(), QStringLiteral("Lumora 控制台"));
    QCOMPARE(screenOf(&form), QStringLiteral("projector"));
    QCOMPARE(form.geometry(), QRect(1366, 0, 1920, 1080));
    QCOMPARE(screenOf(console), QStringLiteral("laptop"));
    QVERIFY(console->isVisible());
    // The stage shows only the show; the console has the buttons, in the same states.
    for (int number = 1; number <= 9; ++number) {
        const QString name = QStringLiteral("Command%1").arg(number);
        QVERIFY2(!m_stage->shown(name), qPrintable(name));
        auto *button = console->findChild<QPushButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), m_stage->button(name)->text());
        QCOMPARE(button->isEnabled(), m_stage->button(name)->isEnabled());
    }
    QVERIFY(console->findChild<QLabel *>(QStringLiteral("舞台预览")));
    QCOMPARE(console->findChild<QComboBox *>(QStringLiteral("舞台屏幕"))->currentText(),
             QStringLiteral("projector（1920×1080）"));
}

void TestConsole::aWholeEventFromTheConsole()
{
    prepare();
    MainForm &form = m_stage->form();
    ConsoleWindow *console = m_screens->console();
    QCOMPARE(form.ST.size(), 60);
    QStringList winners;
    for (int round = 0; round < 3; ++round) {
        winners += drawRound(3);
        // One state: the console's level buttons follow the stage's at every step.
        QCOMPARE(console->findChild<QPushButton *>(QStringLiteral("Command3"))->isEnabled(),
                 m_stage->button(QStringLiteral("Command3"))->isEnabled());
    }
    for (int round = 0; round < 2; ++round)
        winners += drawRound(2);
    for (int round = 0; round < 2; ++round)
        winners += drawRound(1);
    QCOMPARE(winners.size(), 3 * 4 + 2 * 3 + 2 * 2);
    QCOMPARE(QSet<QString>(winners.begin(), winners.end()).size(), winners.size());
    QCOMPARE(form.ST.size(), 60 - winners.size());

    // The console shows the event as it stands.
    console->refresh();
    auto *levels = console->findChild<QTableWidget *>(QStringLiteral("奖项进度"));
    QCOMPARE(levels->item(0, 2)->text(), QStringLiteral("2 / 2"));
    QCOMPARE(levels->item(2, 2)->text(), QStringLiteral("3 / 3"));
    QCOMPARE(levels->item(1, 3)->text(), QStringLiteral("3"));
    QCOMPARE(levels->item(0, 4)->text(), QStringLiteral("已抽完"));
    QCOMPARE(console->findChild<QLabel *>(QStringLiteral("剩余人数"))->text(),
             QString::number(60 - winners.size()));
    QCOMPARE(console->findChild<QLabel *>(QStringLiteral("名单文件"))->text(),
             QStringLiteral("roster.vok"));
    QCOMPARE(console->findChild<QLabel *>(QStringLiteral("名单指纹"))->text().size(), 16);
    QCOMPARE(console->findChild<QLabel *>(QStringLiteral("记录校验码"))->text(),
             form.event().record.code());
    // The 承诺码; the secret stays unrevealed while the last round can still be redrawn, until
    // 结束并公开密钥 is pressed twice: then it is public and nothing can be drawn after it.
    QCOMPARE(console->findChild<QLabel *>(QStringLiteral("承诺码"))->text().size(), 19);
    auto *secret = console->findChild<QLabel *>(QStringLiteral("抽奖密钥"));
    QCOMPARE(secret->text(), QStringLiteral("未公开"));
    QVERIFY(m_stage->button(QStringLiteral("Command6"))->isEnabled());
    auto *end = console->findChild<QPushButton *>(QStringLiteral("结束并公开密钥"));
    QVERIFY(end && end->isEnabled());
    QTest::mouseClick(end, Qt::LeftButton);
    QCOMPARE(secret->text(), QStringLiteral("未公开"));
    QCOMPARE(end->text(), QStringLiteral("再按一次：结束并公开"));
    QTest::mouseClick(end, Qt::LeftButton);
    QCOMPARE(secret->text().remove(' '), QString::fromLatin1(form.event().secret.toHex()));
    QVERIFY(!end->isEnabled());
    QVERIFY(!m_stage->button(QStringLiteral("Command6"))->isEnabled());
    QVERIFY(!console->findChild<QPushButton *>(QStringLiteral("Command6"))->isEnabled());
    QTRY_VERIFY(console->screen()->availableGeometry().contains(console->frameGeometry()));
    QVERIFY(!console->findChild<QPushButton *>(QStringLiteral("现场公证数字…"))->isEnabled());
    // The log as the stage keeps it, each line with its time and its level.
    auto *log = console->findChild<QListView *>(QStringLiteral("抽奖日志"));
    const QStringList lines = m_stage->log();
    QCOMPARE(log->model()->rowCount(), lines.size());
    const QRegularExpression timed(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  (一|二|三)等奖  "));
    for (int row = 0; row < lines.size(); ++row) {
        const QString shown = log->model()->index(row, 0).data().toString();
        QVERIFY2(shown.endsWith(lines[row]) && timed.match(shown).hasMatch(), qPrintable(shown));
    }
    QVERIFY(log->model()->index(1, 0).data().toString().contains(QStringLiteral("  三等奖  ")));
    QVERIFY(log->model()
                ->index(lines.size() - 1, 0)
                .data()
                .toString()
                .contains(QStringLiteral("  一等奖  ")));
    QCOMPARE(m_stage->log().last(), winners.last());
    // Every round reached the results file.
    QCOMPARE(m_dir->resultsFiles().size(), 1);
}

void TestConsole::consoleOnTheProjector()
{
    // The stage on the primary screen, where a new window would open by itself: every operator
    // window must be taken to the console's screen.
    QVERIFY(StageScreens::rememberStage(m_dir->path(), QStringLiteral("laptop")));
    m_screens->arrange();
    QCOMPARE(screenOf(&m_stage->form()), QStringLiteral("laptop"));
    QCOMPARE(screenOf(m_screens->console()), QStringLiteral("projector"));
}

void TestConsole::operatorWindowsOpenOnTheConsole()
{
    consoleOnTheProjector();
    click(QStringLiteral("Command5"));
    PrizeSettingsForm *settings = m_stage->form().prizeSettings();
    QVERIFY(settings->isVisible());
    QCOMPARE(screenOf(settings), QStringLiteral("projector"));
    m_stage->click(settings, QStringLiteral("ok"));

    click(QStringLiteral("Command9"));
    QCOMPARE(screenOf(m_stage->form().instructions()), QStringLiteral("projector"));

    m_stage->dialog.setNextFileName(m_dir->file(QStringLiteral("roster.vok")));
    click(QStringLiteral("Command1"));
    // 现场公证数字 from the console's button, on the console's screen.
    ConsoleWindow *console = m_screens->console();
    console->refresh();
    QTest::mouseClick(console->findChild<QPushButton *>(QStringLiteral("现场公证数字…")),
                      Qt::LeftButton);
    auto *numbers = m_stage->child<PublicNumbersForm>(QStringLiteral("现场公证数字"));
    QVERIFY(numbers && numbers->isVisible());
    QCOMPARE(screenOf(numbers), QStringLiteral("projector"));
    QTest::keyClicks(numbers->findChild<QLineEdit *>(QStringLiteral("text")),
                     QStringLiteral("6 6 1"));
    QTest::mouseClick(numbers->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
    QCOMPARE(m_stage->form().event().publicNumbers, QStringLiteral("6 6 1"));
    click(QStringLiteral("Command8"));
    StartLockForm *lock = m_stage->form().startLock();
    QCOMPARE(screenOf(lock), QStringLiteral("projector"));
    QTest::keyClicks(lock->findChild<QLineEdit *>(QStringLiteral("Text2")),
                     QStringLiteral("52718364"));
    m_stage->click(lock, QStringLiteral("Command1"));

    // 补抽 belongs to the stage, and still opens on the console's screen.
    drawRound(3);
    click(QStringLiteral("Command6"));
    QWidget *redraw = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("补抽") && w->isVisible())
            redraw = w;
    }
    QVERIFY(redraw);
    QCOMPARE(screenOf(redraw), QStringLiteral("projector"));
    QVERIFY(redraw->geometry().intersects(m_screens->console()->geometry()));

    // A real message box, as the program shows it.
    MessageBoxService::install(nullptr);
    QString boxScreen;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        boxScreen = screenOf(box);
        if (box)
            box->close();
    });
    showMessage(QStringLiteral("请先进行奖项设置！"));
    MessageBoxService::install(&m_stage->boxes);
    QCOMPARE(boxScreen, QStringLiteral("projector"));
}

void TestConsole::theOfferToContinueOpensOnTheConsole()
{
    prepare();
    drawRound(3);
    m_stage.reset(); // killed between rounds
    m_stage = std::make_unique<Stage>(*m_dir);
    arrange();
    consoleOnTheProjector();
    MessageBoxService::install(nullptr);
    QString offerScreen;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        offerScreen = screenOf(box);
        if (box && !box->buttons().isEmpty())
            box->buttons().first()->click(); // 继续抽奖
    });
    m_stage->form().offerUnfinishedEvent();
    MessageBoxService::install(&m_stage->boxes);
    QCOMPARE(offerScreen, QStringLiteral("projector"));
    QCOMPARE(m_stage->form().ST.size(), 60 - 4);
}

void TestConsole::projectorUnpluggedMidRoll()
{
    prepare();
    MainForm &form = m_stage->form();
    click(Stage::levelButton(3));
    form.Timer1_Timer();
    QVERIFY(form.isRolling());
    click(QStringLiteral("Command9")); // the operator reads the notes while it rolls

    setProjector(false);
    QTRY_COMPARE(screenOf(&form), QStringLiteral("laptop"));
    // The stage takes the remaining screen with its buttons back; the roll goes on.
    QTRY_VERIFY(!m_screens->console()->isVisible());
    QCOMPARE(form.geometry(), QRect(0, 0, 1366, 768));
    QVERIFY(m_stage->shown(QStringLiteral("Command2")));
    QVERIFY(form.isRolling());
    // An open window stays open and answerable.
    QVERIFY(form.instructions() && form.instructions()->isVisible());
    QCOMPARE(screenOf(form.instructions()), QStringLiteral("laptop"));
    QCOMPARE(m_stage->text(QStringLiteral("Command2")), QStringLiteral("停止"));
    form.Timer1_Timer();
    m_stage->click(&form, Stage::levelButton(3)); // stopped from the stage's own button
    QVERIFY(!form.isRolling());
    // The names the stop shows are the round's.
    const QString shown = m_stage->text(QStringLiteral("Label2"));
    QCOMPARE(m_stage->log().mid(1), shown.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));

    setProjector(true);
    QTRY_COMPARE(screenOf(&form), QStringLiteral("projector"));
    QTRY_VERIFY(m_screens->console()->isVisible());
    QCOMPARE(screenOf(m_screens->console()), QStringLiteral("laptop"));
    QVERIFY(!m_stage->shown(QStringLiteral("Command2")));
    // The event goes on from the console, one round further, nothing repeated.
    drawRound(3);
    QCOMPARE(form.g3, 1);
    QCOMPARE(form.ST.size(), 60 - 8);
}

void TestConsole::projectorUnpluggedDuringTheEndsPause()
{
    m_dir->writeSettings(1, 2, 1, 3, 1, 4);
    m_stage.reset();
    m_stage = std::make_unique<Stage>(*m_dir);
    arrange();
    prepare();
    drawRound(3);
    drawRound(2);
    MainForm &form = m_stage->form();
    QStringList screensSeen;
    QTimer::singleShot(50, [&] { setProjector(false); });
    QTimer::singleShot(150, [&] { screensSeen << screenOf(&form); });
    QTimer::singleShot(200, [&] { setProjector(true); });
    drawRound(1); // the last round: the end's pause runs, with the screens changing
    QTRY_COMPARE(screensSeen, QStringList{QStringLiteral("laptop")});
    QTRY_COMPARE(screenOf(&form), QStringLiteral("projector"));
    QTRY_VERIFY(m_screens->console()->isVisible());
    // The end steps ran: the results scroll, and 补抽 is open for the last round.
    QTRY_VERIFY_WITH_TIMEOUT(m_stage->shown(QStringLiteral("移动图1")), 8000);
    QVERIFY(
        m_screens->console()->findChild<QPushButton *>(QStringLiteral("Command6"))->isEnabled());
    QCOMPARE(form.ST.size(), 60 - 4 - 3 - 2);
}

void TestConsole::theChosenStageScreenIsRemembered()
{
    ConsoleWindow *console = m_screens->console();
    auto *choice = console->findChild<QComboBox *>(QStringLiteral("舞台屏幕"));
    QCOMPARE(choice->count(), 2);
    // The stage's own screen: the button only shows which screen is which.
    m_stage->click(console, QStringLiteral("切换舞台屏幕"));
    QCOMPARE(openWindows(QStringLiteral("屏幕名称")).size(), 2);
    QVERIFY(m_stage->boxes.shown.isEmpty());
    QTRY_VERIFY(openWindows(QStringLiteral("屏幕名称")).isEmpty());
    // Choosing alone changes nothing: the switch is a button, and it asks.
    choice->setCurrentIndex(0);
    emit choice->activated(0);
    QCOMPARE(screenOf(&m_stage->form()), QStringLiteral("projector"));

    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Cancel);
    m_stage->click(console, QStringLiteral("切换舞台屏幕"));
    // Every screen said its name while the operator decided.
    const QList<QWidget *> names = openWindows(QStringLiteral("屏幕名称"));
    QCOMPARE(names.size(), 2);
    QSet<QString> named;
    for (QWidget *name : names)
        named.insert(screenOf(name) + QStringLiteral(" ") + qobject_cast<QLabel *>(name)->text());
    QCOMPARE(named, (QSet<QString>{QStringLiteral("laptop laptop（1366×768）"),
                                   QStringLiteral("projector projector（1920×1080）")}));
    const MessageBoxService::Request asked = m_stage->boxes.shown.last();
    QVERIFY(asked.text.contains(QStringLiteral("laptop（1366×768）")));
    QVERIFY(asked.cancelIsDefault);
    QCOMPARE(screenOf(&m_stage->form()), QStringLiteral("projector"));
    QCOMPARE(choice->currentIndex(), 1); // the stage's own again
    QVERIFY(StageScreens::chosenStage(m_dir->path()).isEmpty());
    QTRY_VERIFY(openWindows(QStringLiteral("屏幕名称")).isEmpty());

    // Confirmed: the operator puts the stage on the laptop, the console takes the projector.
    choice->setCurrentIndex(0);
    m_stage->click(console, QStringLiteral("切换舞台屏幕"));
    QTRY_COMPARE(screenOf(&m_stage->form()), QStringLiteral("laptop"));
    QTRY_COMPARE(screenOf(console), QStringLiteral("projector"));
    QCOMPARE(StageScreens::chosenStage(m_dir->path()), QStringLiteral("laptop"));

    // The next start keeps the choice, once the operator confirms it.
    m_stage.reset();
    m_stage = std::make_unique<Stage>(*m_dir);
    arrange();
    QTRY_COMPARE(screenOf(&m_stage->form()), QStringLiteral("laptop"));
}

void TestConsole::aStageScreenChoiceTheDiskRefusesIsSaid()
{
    ConsoleWindow *console = m_screens->console();
    auto *choice = console->findChild<QComboBox *>(QStringLiteral("舞台屏幕"));
    choice->setCurrentIndex(0);
    FaultPoints::setHandler([](const char *point) { return QByteArray(point) == "file-replace"; });
    m_stage->click(console, QStringLiteral("切换舞台屏幕"));
    FaultPoints::setHandler(nullptr);
    // The stage is placed by the kept choice: a choice the disk refused is no switch, and that
    // is said.
    const QString said = m_stage->boxes.texts().last();
    QVERIFY2(
        said.startsWith(QStringLiteral("舞台屏幕的选择无法保存（磁盘已满或只读），舞台没有切换：")),
        qPrintable(said));
    QCOMPARE(screenOf(&m_stage->form()), QStringLiteral("projector"));
    QVERIFY(said.contains(QStringLiteral("舞台屏幕.txt")));
    QVERIFY(StageScreens::chosenStage(m_dir->path()).isEmpty());
    QTRY_VERIFY(openWindows(QStringLiteral("屏幕名称")).isEmpty());
}

void TestConsole::theConsolesCloseBoxIsClose()
{
    ConsoleWindow *console = m_screens->console();
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Cancel);
    QVERIFY(!console->close());
    QCOMPARE(m_stage->boxes.texts().last(), QStringLiteral("确定要关闭抽奖系统吗？"));
    QVERIFY(console->isVisible());
    QVERIFY(m_stage->isOpen() && m_stage->form().isVisible());
}

void TestConsole::presenterKeysFromTheConsole()
{
    prepare();
    MainForm &form = m_stage->form();
    ConsoleWindow *console = m_screens->console();
    click(Stage::levelButton(3)); // a level in progress: the keys start and stop its rounds
    form.Timer1_Timer();
    QTest::keyClick(console, Qt::Key_PageDown);
    QVERIFY(!form.isRolling());
    QCOMPARE(form.g3, 2);
    QTest::keyClick(console, Qt::Key_PageDown);
    QVERIFY(form.isRolling());
    QVERIFY(consoleText(QStringLiteral("最近按键")).contains(QStringLiteral("PgDown")));
}

void TestConsole::aWheelOverTheStageScreenChoiceChangesNothing()
{
    ConsoleWindow *console = m_screens->console();
    auto *choice = console->findChild<QComboBox *>(QStringLiteral("舞台屏幕"));
    choice->setFocus();
    for (int notch : {120, -120}) {
        const QPointF at(choice->width() / 2.0, choice->height() / 2.0);
        QWheelEvent wheel(at, choice->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(choice, &wheel);
        QCOMPARE(choice->currentIndex(), 1);
    }
    QApplication::processEvents();
    QCOMPARE(screenOf(&m_stage->form()), QStringLiteral("projector"));
    QCOMPARE(screenOf(console), QStringLiteral("laptop"));
    QVERIFY(StageScreens::chosenStage(m_dir->path()).isEmpty());
    QVERIFY(m_stage->boxes.shown.isEmpty());
}

void TestConsole::aRememberedPrimaryStageIsConfirmedAtStartUp_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("stage");
    QTest::newRow("confirmed: the laptop shows the stage") << true << "laptop";
    QTest::newRow("declined: the projector, and the choice forgotten") << false << "projector";
}

void TestConsole::aRememberedPrimaryStageIsConfirmedAtStartUp()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, stage);
    m_stage.reset();
    QVERIFY(StageScreens::rememberStage(m_dir->path(), QStringLiteral("laptop")));
    m_stage = std::make_unique<Stage>(*m_dir);
    if (!confirmed)
        m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Cancel);
    arrange();
    QCOMPARE(m_stage->boxes.shown.size(), 1);
    const MessageBoxService::Request asked = m_stage->boxes.shown.first();
    QVERIFY(asked.text.contains(QStringLiteral("laptop（1366×768）")));
    QVERIFY(asked.cancelIsDefault);
    QTRY_COMPARE(screenOf(&m_stage->form()), stage);
    QCOMPARE(StageScreens::chosenStage(m_dir->path()).isEmpty(), !confirmed);
    // Asked once a run: a second arrangement keeps the answer.
    m_screens->arrange();
    QCOMPARE(m_stage->boxes.shown.size(), 1);
    QCOMPARE(screenOf(&m_stage->form()), stage);
}

RedrawForm *TestConsole::openRedraw()
{
    prepare();
    drawRound(3);
    click(QStringLiteral("Command6"));
    const QList<QWidget *> open = openWindows(QStringLiteral("补抽"));
    return open.size() == 1 ? qobject_cast<RedrawForm *>(open.first()) : nullptr;
}

void TestConsole::theRedrawWindowHoldsTheEvent_data()
{
    QTest::addColumn<QString>("press");
    QTest::newRow("the level's button on the console") << "level";
    QTest::newRow("a presenter key on the console") << "key";
    QTest::newRow("the console's next-step button") << "next";
}

void TestConsole::theRedrawWindowHoldsTheEvent()
{
    QFETCH(QString, press);
    RedrawForm *redraw = openRedraw();
    QVERIFY(redraw);
    MainForm &form = m_stage->form();
    ConsoleWindow *console = m_screens->console();
    QTRY_COMPARE(consoleText(QStringLiteral("打开的窗口")), QStringLiteral("补抽窗口已打开"));
    QTRY_COMPARE(consoleText(QStringLiteral("翻页笔")), QStringLiteral("翻页笔暂停：补抽窗口打开"));
    const QStringList logBefore = m_stage->log();
    if (press == QStringLiteral("level"))
        click(Stage::levelButton(3));
    else if (press == QStringLiteral("key"))
        QTest::keyClick(console, Qt::Key_PageDown);
    else
        click(QStringLiteral("下一步按钮"));
    // No roll: the round before can still be redrawn, and the window says why.
    QVERIFY(!form.isRolling());
    QCOMPARE(form.g3, 2);
    QCOMPARE(m_stage->text(QStringLiteral("Command2")), QStringLiteral("三等奖"));
    QVERIFY(redraw->isVisible());
    QCOMPARE(redraw->findChild<QLabel *>(QStringLiteral("提醒"))->text(),
             QStringLiteral("请先完成或取消补抽"));
    QTRY_COMPARE(QApplication::activeWindow(), redraw);
    QCOMPARE(m_stage->log(), logBefore);

    // Answered: the redraw runs and the event goes on.
    redraw->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
    m_stage->click(redraw, QStringLiteral("start"));
    QVERIFY(form.isRolling());
    QTRY_VERIFY(consoleText(QStringLiteral("打开的窗口")).isEmpty());
    form.Timer1_Timer();
    click(QStringLiteral("Command6"));
    QVERIFY(!form.isRolling());
    drawRound(3);
    QCOMPARE(form.g3, 1);
}

void TestConsole::operatorWindowsStayAboveTheConsole()
{
    ConsoleWindow *console = m_screens->console();
    click(QStringLiteral("Command9"));
    InstructionsForm *notes = m_stage->form().instructions();
    QVERIFY(notes && notes->isVisible());
    // Above the console, whatever is clicked there, and with the keyboard.
    QCOMPARE(notes->windowHandle()->transientParent(), console->windowHandle());
    QTRY_COMPARE(QApplication::activeWindow(), notes);
    QTRY_COMPARE(consoleText(QStringLiteral("打开的窗口")), QStringLiteral("说明窗口已打开"));
    QTRY_COMPARE(consoleText(QStringLiteral("翻页笔")), QStringLiteral("翻页笔暂停：说明窗口在前"));
    notes->close();
    QTRY_VERIFY(consoleText(QStringLiteral("打开的窗口")).isEmpty());

    // 补抽 is the stage's own window, and still stays above the console.
    RedrawForm *redraw = openRedraw();
    QVERIFY(redraw);
    QCOMPARE(redraw->windowHandle()->transientParent(), console->windowHandle());
    QTRY_COMPARE(QApplication::activeWindow(), redraw);
    // Without a console the stage is the operator's desk again.
    setProjector(false);
    QTRY_VERIFY(!console->isVisible());
    QTRY_COMPARE(redraw->windowHandle()->transientParent(), m_stage->form().windowHandle());
    setProjector(true);
    QTRY_VERIFY(console->isVisible());
    QTRY_COMPARE(redraw->windowHandle()->transientParent(), console->windowHandle());
}

void TestConsole::noStopUnseenWhenTheProjectorGoes()
{
    prepare();
    MainForm &form = m_stage->form();
    auto *banner = form.findChild<QLabel *>(QStringLiteral("投影已断开"));
    QVERIFY(banner && banner->isHidden());
    click(Stage::levelButton(3));
    form.Timer1_Timer();
    m_stage->boxes.shown.clear();
    setProjector(false);
    QTRY_COMPARE(screenOf(&form), QStringLiteral("laptop"));
    QTRY_VERIFY(!banner->isHidden());

    // The presenter's key alone never stops a roll the hall cannot see.
    QTest::keyClick(&form, Qt::Key_PageDown);
    QVERIFY(form.isRolling());
    QVERIFY(m_stage->boxes.shown.isEmpty());
    // The mouse asks first, 取消 by default; 取消 lets it roll on, nothing recorded.
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Cancel);
    m_stage->click(&form, Stage::levelButton(3));
    QCOMPARE(m_stage->boxes.texts(),
             QStringList{QStringLiteral("投影已断开，观众看不到舞台。仍要停止吗？")});
    QVERIFY(m_stage->boxes.shown.last().cancelIsDefault);
    QVERIFY(form.isRolling());
    QCOMPARE(form.g3, 3);
    QVERIFY(m_stage->log().isEmpty());
    m_stage->click(&form, Stage::levelButton(3)); // 确定
    QVERIFY(!form.isRolling());
    QCOMPARE(form.g3, 2);

    // A start the same.
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Cancel);
    m_stage->click(&form, Stage::levelButton(3));
    QCOMPARE(m_stage->boxes.texts().last(),
             QStringLiteral("投影已断开，观众看不到舞台。仍要开始吗？"));
    QVERIFY(!form.isRolling());
    QTest::keyClick(&form, Qt::Key_PageDown);
    QVERIFY(!form.isRolling());

    // The projector back: the stage is seen again, the keys work.
    setProjector(true);
    QTRY_VERIFY(m_screens->console()->isVisible());
    QVERIFY(banner->isHidden());
    const qsizetype asked = m_stage->boxes.shown.size();
    QTest::keyClick(m_screens->console(), Qt::Key_PageDown);
    QVERIFY(form.isRolling());
    QCOMPARE(m_stage->boxes.shown.size(), asked);
}

void TestConsole::thePresenterLineSaysWhatAPressDoes_data()
{
    QTest::addColumn<QList<int>>("enabled"); // of the level buttons 2, 3, 4
    QTest::addColumn<int>("nflag");
    QTest::addColumn<bool>("rolling");
    QTest::addColumn<bool>("redrawRolling");
    QTest::addColumn<bool>("redrawWindowOpen");
    QTest::addColumn<bool>("unseen");
    QTest::addColumn<QString>("inFront"); // "": the stage or the console; "-": another program
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("next");
    using L = QList<int>;
    QTest::newRow("a third prize roll") << L{2} << 3 << true << false << false << false << ""
                                        << "翻页笔：停止三等奖滚动"
                                        << "停止 三等奖 第 2/3 轮";
    QTest::newRow("the next round") << L{3} << 2 << false << false << false << false << ""
                                    << "翻页笔：开始二等奖第 2/2 轮"
                                    << "开始 二等奖 第 2/2 轮，3 人；名单剩余 40 人";
    QTest::newRow("a redraw rolls") << L{} << 0 << true << true << false << false << ""
                                    << "翻页笔：停止补抽滚动"
                                    << "停止 三等奖 第 1 轮的补抽";
    QTest::newRow("补抽 open") << L{3} << 0 << false << false << true << false << ""
                               << "翻页笔暂停：补抽窗口打开"
                               << "完成或取消补抽";
    QTest::newRow("补抽 open, another program in front")
        << L{3} << 0 << false << false << true << false << "-"
        << "翻页笔暂停：补抽窗口打开"
        << "完成或取消补抽";
    QTest::newRow("two levels open: the first of the order")
        << L{2, 3} << 0 << false << false << false << false << ""
        << "翻页笔：开始三等奖第 2/3 轮"
        << "开始 三等奖 第 2/3 轮，4 人；名单剩余 40 人";
    QTest::newRow("the second and first open: the second")
        << L{3, 4} << 0 << false << false << false << false << ""
        << "翻页笔：开始二等奖第 2/2 轮"
        << "开始 二等奖 第 2/2 轮，3 人；名单剩余 40 人";
    QTest::newRow("说明 has the keyboard")
        << L{2} << 3 << true << false << false << false << "说明窗口"
        << "翻页笔暂停：说明窗口在前"
        << "停止 三等奖 第 2/3 轮";
    QTest::newRow("another program in front")
        << L{2} << 3 << false << false << false << false << "-"
        << "程序不在前台"
        << "开始 三等奖 第 2/3 轮，4 人；名单剩余 40 人";
    QTest::newRow("the projector gone mid-roll")
        << L{2} << 3 << true << false << false << true << ""
        << "翻页笔暂停：投影已断开"
        << "投影已断开：请接好投影线，或用鼠标点按钮（会先确认）";
    QTest::newRow("all drawn") << L{} << 0 << false << false << false << false << ""
                               << "翻页笔：现在没有要按的按钮"
                               << "抽奖已全部完成";
}

void TestConsole::thePresenterLineSaysWhatAPressDoes()
{
    QFETCH(QList<int>, enabled);
    QFETCH(int, nflag);
    QFETCH(bool, rolling);
    QFETCH(bool, redrawRolling);
    QFETCH(bool, redrawWindowOpen);
    QFETCH(bool, unseen);
    QFETCH(QString, inFront);
    QFETCH(QString, line);
    QFETCH(QString, next);
    // An event under way: the third prize 3 rounds of 4, the second 2 of 3, the first 2 of 2;
    // one round of each of the lower prizes drawn, 40 left in the pool.
    DrawEvent event;
    for (int number = 1; number <= 9; ++number)
        event.setEnabled(number, enabled.contains(number));
    event.str2 = QStringLiteral("results.txt");
    event.ST = ProgramDir::people(40);
    event.iCount = 39;
    event.c3 = 3, event.g3 = allDrawn(enabled, rolling) ? 0 : 2, event.n3 = 4;
    event.c2 = 2, event.g2 = allDrawn(enabled, rolling) ? 0 : 1, event.n2 = 3;
    event.c1 = 2, event.g1 = allDrawn(enabled, rolling) ? 0 : 2, event.n1 = 2;
    event.poolOrigin.resize(40);
    event.redraw.level = 3;
    event.redraw.round = 1;
    // The roll, the 补抽 window and the projector as the event has them.
    if (redrawRolling) {
        event.redraw.winners = {Journal::Winner{QStringLiteral("甲"), 0}};
        QVERIFY(event.startRedraw({0}).performed());
    } else if (rolling) {
        QVERIFY(event.press(DrawEvent::levelButton(nflag)).performed());
    }
    event.setRedrawWindowOpen(redrawWindowOpen);
    event.setStageUnseen(unseen);
    PresenterRule::Situation situation;
    situation.keysReachTheDraw = inFront.isEmpty();
    situation.windowInFront = inFront == QStringLiteral("-") ? QString() : inFront;
    QCOMPARE(PresenterRule::presenterLine(event, situation), line);
    QCOMPARE(PresenterRule::nextStep(event, situation), next);
}

void TestConsole::thePresenterLineFollowsTheKeyboard()
{
    prepare();
    drawRound(3);
    ConsoleWindow *console = m_screens->console();
    console->activateWindow();
    QTRY_COMPARE(consoleText(QStringLiteral("翻页笔")),
                 QStringLiteral("翻页笔：开始三等奖第 2/3 轮"));
    // No window of the program has the keyboard: the keys do nothing, and the line says so.
    QWindowSystemInterface::handleWindowActivated(nullptr);
    QTRY_COMPARE(consoleText(QStringLiteral("翻页笔")), QStringLiteral("程序不在前台"));
    // Until a key reaches the draw all the same (the desktop did not say where the keyboard is,
    // as after a screen came back): the keys work, and the line says what the next does.
    QTest::keyClick(console, Qt::Key_PageDown);
    QVERIFY(m_stage->form().isRolling());
    QTRY_COMPARE(consoleText(QStringLiteral("翻页笔")), QStringLiteral("翻页笔：停止三等奖滚动"));
}

void TestConsole::theNextStepAndItsButton()
{
    ConsoleWindow *console = m_screens->console();
    auto *next = console->findChild<QPushButton *>(QStringLiteral("下一步按钮"));
    QTRY_COMPARE(consoleText(QStringLiteral("下一步")), QStringLiteral("下一步：奖项设置"));
    QVERIFY(!next->isEnabled());
    QTRY_COMPARE(consoleText(QStringLiteral("投影状态")), QStringLiteral("投影：已连接 · 直播中"));
    QVERIFY(QTime::fromString(consoleText(QStringLiteral("时钟")), QStringLiteral("HH:mm:ss"))
                .isValid());
    prepare();
    // Every level open: the first of the plan's order.
    QTRY_COMPARE(consoleText(QStringLiteral("下一步")),
                 QStringLiteral("下一步：开始 三等奖 第 1/3 轮，4 人；名单剩余 60 人"));
    QVERIFY(next->isEnabled());
    MainForm &form = m_stage->form();
    drawRound(3);
    // One level in progress: the large button starts its next round and stops it.
    QTRY_COMPARE(consoleText(QStringLiteral("下一步")),
                 QStringLiteral("下一步：开始 三等奖 第 2/3 轮，4 人；名单剩余 56 人"));
    QVERIFY(next->isEnabled());
    click(QStringLiteral("下一步按钮"));
    QVERIFY(form.isRolling());
    QTRY_COMPARE(consoleText(QStringLiteral("下一步")),
                 QStringLiteral("下一步：停止 三等奖 第 2/3 轮"));
    QCOMPARE(next->text(), QStringLiteral("停止"));
    QVERIFY(consoleText(QStringLiteral("滚动时间")).startsWith(QStringLiteral("已滚动 00:0")));
    form.Timer1_Timer();
    click(QStringLiteral("下一步按钮"));
    QVERIFY(!form.isRolling());
    QCOMPARE(form.g3, 1);
    QTRY_COMPARE(consoleText(QStringLiteral("滚动时间")), QStringLiteral("未在滚动"));
    // The record's code is large enough to read across a desk.
    auto *code = console->findChild<QLabel *>(QStringLiteral("记录校验码"));
    QVERIFY(QFontInfo(code->font()).pixelSize() >= 2 * QFontInfo(console->font()).pixelSize() - 1);
}

void TestConsole::levelsShowTheirRoundsOnceTheSettingsAreConfirmed()
{
    // Settings of 2 rounds of 2, 2 of 3, 3 of 4; no roster yet.
    m_stage->confirmSettings();
    ConsoleWindow *console = m_screens->console();
    console->refresh();
    auto *levels = console->findChild<QTableWidget *>(QStringLiteral("奖项进度"));
    QCOMPARE(levels->item(0, 2)->text(), QStringLiteral("0 / 2"));
    QCOMPARE(levels->item(0, 3)->text(), QStringLiteral("2"));
    QCOMPARE(levels->item(1, 2)->text(), QStringLiteral("0 / 2"));
    QCOMPARE(levels->item(1, 3)->text(), QStringLiteral("3"));
    QCOMPARE(levels->item(2, 2)->text(), QStringLiteral("0 / 3"));
    QCOMPARE(levels->item(2, 3)->text(), QStringLiteral("4"));
    QTRY_COMPARE(consoleText(QStringLiteral("下一步")), QStringLiteral("下一步：读取验证数据"));
}

void TestConsole::theConsoleFitsALaptopScreen()
{
    prepare();
    drawRound(3);
    ConsoleWindow *console = m_screens->console();
    const QRect laptop = console->screen()->availableGeometry();
    // Everything fits the laptop's 1366×768, in type a person reads at arm's length.
    QVERIFY(console->minimumSizeHint().width() <= laptop.width());
    QVERIFY(console->minimumSizeHint().height() <= laptop.height());
    QTRY_VERIFY(laptop.contains(console->frameGeometry()));
    QVERIFY(QFontInfo(console->font()).pixelSize() >= 16);
    // The preview is the stage's shape: the picture fills it, no bars above and below.
    auto *preview = console->findChild<QLabel *>(QStringLiteral("舞台预览"));
    console->refresh();
    QTRY_VERIFY(!preview->pixmap().isNull());
    const QSize picture = preview->pixmap().size();
    const QSize room = preview->contentsRect().size();
    QVERIFY2(qAbs(picture.width() - room.width()) <= 2 &&
                 qAbs(picture.height() - room.height()) <= 2,
             qPrintable(QStringLiteral("%1×%2 in %3×%4")
                            .arg(picture.width())
                            .arg(picture.height())
                            .arg(room.width())
                            .arg(room.height())));
}

void TestConsole::checkInOnTheConsole()
{
    prepare();
    ConsoleWindow *console = m_screens->console();
    auto *levels = console->findChild<QTableWidget *>(QStringLiteral("奖项进度"));
    console->refresh();
    // Before check-in opens, the levels' ticks are neither ticked nor tickable.
    QVERIFY(!(levels->item(2, 5)->flags() & Qt::ItemIsUserCheckable));
    DrawEvent &event = m_stage->form().event();
    event.openCheckIn();
    console->refresh();
    for (int row = 0; row < 3; ++row)
        QCOMPARE(levels->item(row, 5)->checkState(), Qt::Checked);
    // The operator unticks the third prize: its next roll draws over everyone.
    levels->item(2, 5)->setCheckState(Qt::Unchecked);
    QVERIFY(!event.drawsPresentOnly(3) && event.drawsPresentOnly(2));
    console->refresh();
    QCOMPARE(levels->item(2, 5)->checkState(), Qt::Unchecked);

    QCOMPARE(event.checkIn(QStringLiteral("P0007"), QStringLiteral("名字7"), QString()).kind,
             DrawEvent::CheckInOutcome::Kind::CheckedIn);
    QCOMPARE(consoleText(QStringLiteral("已签到人数")), QStringLiteral("已签到 1 / 60 人"));
    QVERIFY(
        consoleText(QStringLiteral("最近签到")).contains(QStringLiteral("P0007 名字7（代签到）")));
    QSignalSpy byHand(console, &ConsoleWindow::checkInByHandRequested);
    console->findChild<QTabWidget *>(QStringLiteral("日志与签到"))->setCurrentIndex(1);
    QTest::mouseClick(console->findChild<QPushButton *>(QStringLiteral("代签到")), Qt::LeftButton);
    QCOMPARE(byHand.size(), 1);
    // Still a laptop's console with its new tab.
    QTRY_VERIFY(console->screen()->availableGeometry().contains(console->frameGeometry()));
}

void TestConsole::aButtonPerLevelOnceALevelIsAdded()
{
    ConsoleWindow *console = m_screens->console();
    auto *add = console->findChild<QPushButton *>(QStringLiteral("临时加奖…"));
    QVERIFY(add);
    console->refresh();
    QVERIFY(!add->isEnabled()); // before 启动抽奖机
    QCOMPARE(add->toolTip(), QStringLiteral("请先启动抽奖机"));
    prepare();
    console->refresh();
    m_stage->click(console, QStringLiteral("临时加奖…"));
    QList<QWidget *> windows = openWindows(QStringLiteral("临时加奖"));
    QCOMPARE(windows.size(), 1);
    QCOMPARE(screenOf(windows.first()), QStringLiteral("laptop"));
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                             : QString(),
                 QStringLiteral("奖项名称"));
    for (const QString &text : {QStringLiteral("幸运奖"), QStringLiteral("红包"),
                                QStringLiteral("2"), QStringLiteral("1")}) {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
        QTest::keyClick(QApplication::focusWidget(),
                        text == QStringLiteral("1") ? Qt::Key_Return : Qt::Key_Tab);
    }
    QTRY_VERIFY(openWindows(QStringLiteral("临时加奖")).isEmpty());

    // The three where they were, the new level's button under 一等奖, above 补抽.
    auto *added = console->findChild<QPushButton *>(QStringLiteral("Command10"));
    QVERIFY(added);
    QTRY_VERIFY(added->isVisible());
    QCOMPARE(added->text(), QStringLiteral("幸运奖"));
    QVERIFY(added->isEnabled());
    const auto top = [console](QWidget *button) {
        return button->mapTo(console, QPoint(0, 0)).y();
    };
    const auto named = [console](const char *name) {
        return console->findChild<QPushButton *>(QLatin1String(name));
    };
    QVERIFY(top(named("Command2")) < top(named("Command3")));
    QVERIFY(top(named("Command3")) < top(named("Command4")));
    QVERIFY(top(named("Command4")) < top(added));
    QVERIFY(top(added) < top(named("Command6")));
    // The stage shows the show alone: no button of its own for the further levels.
    QVERIFY(!m_stage->shown(QStringLiteral("更多奖项")));

    // A click here is the level's press: it rolls, its button says 停止 and stops it.
    m_stage->click(console, QStringLiteral("Command10"));
    MainForm &form = m_stage->form();
    QVERIFY(form.isRolling());
    QCOMPARE(int(form.nflag), 4);
    QCOMPARE(added->text(), QStringLiteral("停止"));
    QTRY_VERIFY(form.event().rollTicked);
    m_stage->click(console, QStringLiteral("Command10"));
    QVERIFY(!form.isRolling());
    QCOMPARE(added->text(), QStringLiteral("幸运奖"));
    QVERIFY(!added->isEnabled()); // its one round drawn
    console->refresh();
    auto *levels = console->findChild<QTableWidget *>(QStringLiteral("奖项进度"));
    QCOMPARE(levels->rowCount(), 4);
    QCOMPARE(levels->item(3, 0)->text(), QStringLiteral("幸运奖"));
    QCOMPARE(levels->item(3, 1)->text(), QStringLiteral("红包"));
    QCOMPARE(levels->item(3, 2)->text(), QStringLiteral("1 / 1"));
    // Still on the laptop, whole.
    QTRY_VERIFY(console->screen()->availableGeometry().contains(console->frameGeometry()));
}

void TestConsole::thePhotoFolderIsChosenOnTheConsole()
{
    ConsoleWindow *console = m_screens->console();
    console->refresh();
    auto *shown = console->findChild<QLabel *>(QStringLiteral("照片文件夹"));
    auto *choose = console->findChild<QPushButton *>(QStringLiteral("选择照片文件夹"));
    QVERIFY(shown && choose);
    QCOMPARE(shown->text(), QStringLiteral("（不使用照片）"));
    QVERIFY(choose->isVisible());
    QVERIFY(console->rect().contains(QRect(choose->mapTo(console, QPoint(0, 0)), choose->size())));

    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("员工照片")));
    m_stage->dialog.setNextFileName(m_dir->file(QStringLiteral("员工照片")));
    m_stage->click(console, QStringLiteral("选择照片文件夹"));
    QTRY_VERIFY(shown->text().endsWith(QStringLiteral("员工照片")));

    // Once the draw began the folder is the event's: the button is off.
    prepare();
    drawRound(3);
    console->refresh();
    QVERIFY(!choose->isEnabled());
    QVERIFY(shown->text().endsWith(QStringLiteral("员工照片")));
}

void TestConsole::thePrizePictureSmallOnTheConsole_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("a picture for the third prize") << true;
    QTest::newRow("no pictures") << false;
}

void TestConsole::thePrizePictureSmallOnTheConsole()
{
    QFETCH(bool, picture);
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("购物卡.png"));
    QImage card(800, 600, QImage::Format_RGB32);
    card.fill(Qt::darkGreen);
    QVERIFY(card.save(source));
    click(QStringLiteral("Command5"));
    PrizeSettingsForm *settings = m_stage->form().prizeSettings();
    if (picture) {
        m_stage->dialog.setNextFileName(source);
        m_stage->click(settings, QStringLiteral("picture3"));
    }
    m_stage->click(settings, QStringLiteral("ok"));
    m_stage->loadRoster(m_dir->file(QStringLiteral("roster.vok")));
    m_stage->unlock();

    ConsoleWindow *console = m_screens->console();
    auto *levels = console->findChild<QTableWidget *>(QStringLiteral("奖项进度"));
    const int base = QFontInfo(console->font()).pixelSize();
    // The level's picture, small: in its row of the table, and beside the next step while the
    // next step draws that level.
    auto check = [&](bool nextShows) {
        console->refresh();
        for (int row = 0; row < levels->rowCount(); ++row) {
            const QIcon icon = levels->item(row, 1)->icon();
            const bool third = levels->item(row, 0)->text() == QStringLiteral("三等奖");
            QCOMPARE(!icon.isNull(), picture && third);
            if (icon.isNull())
                continue;
            const QPixmap small = icon.pixmap(levels->iconSize());
            QVERIFY(!small.isNull());
            QVERIFY2(small.height() <= base * 2, qPrintable(QString::number(small.height())));
            QCOMPARE(small.toImage().pixelColor(small.width() / 2, small.height() / 2),
                     QColor(Qt::darkGreen));
            QVERIFY(levels->rowHeight(row) >= small.height()); // the row holds it whole
        }
        auto *next = console->findChild<QLabel *>(QStringLiteral("下一步奖品图片"));
        QCOMPARE(next && next->isVisible(), nextShows);
        if (!nextShows)
            return;
        const QPixmap shown = next->pixmap();
        QVERIFY(!shown.isNull());
        QVERIFY(shown.height() <= base * 3);
        QCOMPARE(shown.width() * 3, shown.height() * 4); // the picture's shape kept
        QCOMPARE(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2),
                 QColor(Qt::darkGreen));
        // Within the top strip, beside the next step's line and button, over neither.
        const auto *strip = console->findChild<QWidget *>(QStringLiteral("顶栏"));
        QVERIFY(strip->rect().contains(next->geometry()));
        for (const char *name : {"下一步", "下一步按钮"})
            QVERIFY(!next->geometry().intersects(
                console->findChild<QWidget *>(QString::fromUtf8(name))->geometry()));
    };
    check(picture); // the next step starts the third prize
    click(Stage::levelButton(3));
    check(picture); // it rolls
    m_stage->form().Timer1_Timer();
    m_stage->passMinimumRoll();
    click(Stage::levelButton(3));
    for (int round = 1; round < 3; ++round)
        drawRound(3);
    check(false); // the second prize is next: it has no picture
    // On the laptop, whole, with the pictures.
    const QRect laptop = console->screen()->availableGeometry();
    QVERIFY(console->minimumSizeHint().height() <= laptop.height());
    QTRY_VERIFY(laptop.contains(console->frameGeometry()));
}

void TestConsole::thePreviewSettles()
{
    // The preview narrowed to the stage's shape on the laptop must come to rest: a preview that
    // widened and narrowed in turn would keep the console's thread busy for ever.
    ConsoleWindow *console = m_screens->console();
    QTRY_VERIFY(console->isVisible());
    QTest::qWait(300);
    auto *preview = console->findChild<QLabel *>(QStringLiteral("舞台预览"));
    QVERIFY(preview);
    struct Counter : QObject
    {
        int resizes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            resizes += event->type() == QEvent::Resize;
            return false;
        }
    } counter;
    preview->installEventFilter(&counter);
    QTest::qWait(600);
    QVERIFY2(counter.resizes <= 2, qPrintable(QString::number(counter.resizes)));
    // Held at the stage's shape, no taller than two fifths of the laptop.
    QVERIFY(preview->height() <= console->screen()->availableGeometry().height() * 2 / 5 + 1);
}

int main(int argc, char *argv[])
{
    // Two offscreen screens from the start, as a laptop with a projector in extend mode.
    QTemporaryFile config;
    if (!config.open())
        return 1;
    config.write(QJsonDocument(screenConfig(true)).toJson());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    TestConsole test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_console.moc"
