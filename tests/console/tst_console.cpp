#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QStringListModel>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <memory>
#include <qpa/qplatformnativeinterface.h>

#include "console/console_window.h"
#include "console/screen_arrangement.h"
#include "console/stage_screens.h"
#include "platform/message_box.h"
#include "support/stage.h"
#include "windows/instructions_form.h"
#include "windows/prize_settings_form.h"
#include "windows/start_lock_form.h"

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
    void theConsolesCloseBoxIsClose();
    void presenterKeysFromTheConsole();

private:
    void arrange();
    void consoleOnTheProjector();
    // The operator's hands on the console.
    void click(const QString &button) { m_stage->click(button); }
    QStringList drawRound(int flag) { return m_stage->drawRound(flag); }
    void prepare() { m_stage->prepare(m_dir->file(QStringLiteral("roster.vok"))); }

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
    auto *log = console->findChild<QListView *>(QStringLiteral("抽奖日志"));
    QCOMPARE(qobject_cast<QStringListModel *>(log->model())->stringList(), m_stage->log());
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
    const QString shown = m_stage->text(QStringLiteral("Label1"));
    m_stage->click(&form, Stage::levelButton(3)); // stopped from the stage's own button
    QVERIFY(!form.isRolling());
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
    form.resultsPauseMs = 400;
    QStringList screensSeen;
    QTimer::singleShot(50, [&] { setProjector(false); });
    QTimer::singleShot(150, [&] { screensSeen << screenOf(&form); });
    QTimer::singleShot(200, [&] { setProjector(true); });
    drawRound(1); // the last round: its stop waits the end's pause, with the screens changing
    QCOMPARE(screensSeen, QStringList{QStringLiteral("laptop")});
    QTRY_COMPARE(screenOf(&form), QStringLiteral("projector"));
    QTRY_VERIFY(m_screens->console()->isVisible());
    // The end steps ran: the results scroll, and 补抽 is open for the last round.
    QTRY_VERIFY(m_stage->shown(QStringLiteral("移动图1")));
    QVERIFY(
        m_screens->console()->findChild<QPushButton *>(QStringLiteral("Command6"))->isEnabled());
    QCOMPARE(form.ST.size(), 60 - 4 - 3 - 2);
}

void TestConsole::theChosenStageScreenIsRemembered()
{
    ConsoleWindow *console = m_screens->console();
    auto *choice = console->findChild<QComboBox *>(QStringLiteral("舞台屏幕"));
    QCOMPARE(choice->count(), 2);
    // The operator puts the stage on the laptop: the console takes the projector.
    emit choice->activated(0);
    QTRY_COMPARE(screenOf(&m_stage->form()), QStringLiteral("laptop"));
    QTRY_COMPARE(screenOf(console), QStringLiteral("projector"));
    QCOMPARE(StageScreens::chosenStage(m_dir->path()), QStringLiteral("laptop"));

    // The next start keeps the choice.
    m_stage.reset();
    m_stage = std::make_unique<Stage>(*m_dir);
    arrange();
    QTRY_COMPARE(screenOf(&m_stage->form()), QStringLiteral("laptop"));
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
    QVERIFY(console->findChild<QLabel *>(QStringLiteral("翻页笔"))
                ->text()
                .contains(QStringLiteral("最近一次")));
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
