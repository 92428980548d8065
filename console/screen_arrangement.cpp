#include "console/screen_arrangement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "console/console_window.h"
#include "console/operator_windows.h"
#include "console/stage_screens.h"
#include "draw/main_form.h"
#include "draw/presenter_keys.h"
#include "windows/window_setup.h"

namespace {

QList<StageScreens::Screen> screensNow()
{
    QList<StageScreens::Screen> screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append({screen->name(), screen->geometry().size(), screen == primary});
    return screens;
}

} // namespace

ScreenArrangement::ScreenArrangement(MainForm *stage, const QString &programDirectory)
    : QObject(stage), m_stage(stage), m_programDirectory(programDirectory),
      m_operatorWindows(new OperatorWindows(stage, this))
{
    connect(qApp, &QGuiApplication::screenAdded, this, &ScreenArrangement::arrangeSoon);
    connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenArrangement::arrangeSoon);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ScreenArrangement::arrangeSoon);
}

ScreenArrangement::~ScreenArrangement() = default;

void ScreenArrangement::arrangeSoon()
{
    if (m_arrangePending)
        return;
    m_arrangePending = true;
    QTimer::singleShot(0, this, [this] {
        m_arrangePending = false;
        arrange();
    });
}

void ScreenArrangement::arrange()
{
    if (!m_stage)
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QList<StageScreens::Screen> described = screensNow();
    const StageScreens::Plan plan =
        StageScreens::plan(described, StageScreens::chosenStage(m_programDirectory));
    if (screens.isEmpty())
        return;
    m_stageScreen = screens.value(plan.stage);
    m_consoleScreen = plan.console >= 0 ? screens.value(plan.console) : nullptr;

    m_stage->setButtonColumnShown(!m_consoleScreen);
    m_stage->showOnStage(m_stageScreen);
    m_operatorWindows->setScreen(m_consoleScreen);
    if (!m_consoleScreen) {
        if (m_console)
            m_console->hide(); // kept, so that nothing it started is cut off
        return;
    }
    if (!m_console) {
        MainForm *stage = m_stage;
        m_console = std::make_unique<ConsoleWindow>(
            stage->event(), stage, [stage](int flag) { return stage->prizeName(flag); },
            [stage] { return stage->isRolling(); });
        m_operatorWindows->setConsole(m_console.get());
        stage->presenterKeys()->addWindow(m_console.get());
        connect(stage->presenterKeys(), &PresenterKeys::keyPressed, m_console.get(),
                &ConsoleWindow::notePresenterKey);
        connect(m_console.get(), &ConsoleWindow::stageScreenChosen, this,
                &ScreenArrangement::chooseStage);
    }
    QStringList labels;
    for (const StageScreens::Screen &screen : described)
        labels.append(StageScreens::label(screen));
    m_console->setScreens(labels, plan.stage);
    WindowSetup::moveToScreen(m_console.get(), m_consoleScreen);
    m_console->setGeometry(m_consoleScreen->availableGeometry());
    m_console->showMaximized();
    m_operatorWindows->gatherOpenWindows();
}

void ScreenArrangement::chooseStage(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return;
    StageScreens::rememberStage(m_programDirectory, screens[index]->name());
    arrange();
}
