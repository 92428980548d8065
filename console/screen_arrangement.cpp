#include "console/screen_arrangement.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "console/console_window.h"
#include "console/operator_windows.h"
#include "console/screen_names.h"
#include "console/stage_screens.h"
#include "dialogs/window_setup.h"
#include "draw/main_form.h"
#include "draw/presenter_keys.h"
#include "platform/gui/message_box.h"
#include "settings/prize_pictures.h"

namespace {

// Describes the screens in the order of `QGuiApplication::screens()`, so index i here matches
// index i of that list, as `arrange` and `chooseStage` expect.
QList<StageScreens::Screen> screensNow()
{
    QList<StageScreens::Screen> screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append({screen->name(), screen->geometry().size(), screen == primary});
    return screens;
}

} // namespace

// Gives the stage and the console their screens, whenever a screen comes, goes or changes primary.
// A remembered stage choice that lands on the primary screen is confirmed once per run, and the
// operator's own switches are confirmed each time. Questions run in a modal box that can let the
// screens change underneath: `m_asking` defers any arrangement meanwhile and
// `m_arrangeAfterAsking` replays it afterwards. The console is built lazily on the first second
// screen, hidden (never destroyed) when it goes, and shown again when a screen returns. The object
// is parented to the stage and goes with it.
ScreenArrangement::ScreenArrangement(MainForm *stage, const QString &programDirectory)
    : QObject(stage), m_stage(stage), m_programDirectory(programDirectory),
      m_operatorWindows(new OperatorWindows(stage, this))
{
    connect(qApp, &QGuiApplication::screenAdded, this, &ScreenArrangement::arrangeSoon);
    connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenArrangement::arrangeSoon);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ScreenArrangement::arrangeSoon);
}

ScreenArrangement::~ScreenArrangement() = default;

// Several screen signals in one pass of the event loop collapse into a single `arrange` on the
// next pass.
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
    // A screen change during the modal question would otherwise re-enter `arrange` halfway; it is
    // only noted and replayed once the question ends.
    if (m_asking) {
        m_arrangeAfterAsking = true; // the screens changed while the operator was asked
        return;
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QList<StageScreens::Screen> described = screensNow();
    if (screens.isEmpty())
        return;
    const QString chosen = StageScreens::chosenStage(m_programDirectory);
    StageScreens::Plan plan = StageScreens::plan(described, chosen);
    // Asked only if a choice was remembered, the plan puts the stage on the primary screen and no
    // confirmation happened yet in this run. The plan without a choice tells which screen the
    // console would have, so the question opens there.
    if (!m_choiceConfirmed && !chosen.isEmpty() && StageScreens::stageOnPrimary(described, plan)) {
        // The laptop's own screen shown to the hall, from a choice of another day: asked first.
        const StageScreens::Plan fallback = StageScreens::plan(described, QString());
        if (confirmPrimaryStage(StageScreens::label(described[plan.stage]),
                                screens.value(fallback.console))) {
            m_choiceConfirmed = true;
        } else {
            // Declined: the remembered choice is dropped and the plan made without it is used.
            StageScreens::forgetStage(m_programDirectory);
            plan = fallback;
        }
        // The stage may have been destroyed while the box was open.
        if (!m_stage)
            return;
        // The plan was made for screens that have since changed, so it is discarded and made
        // again.
        if (m_arrangeAfterAsking) {
            m_arrangeAfterAsking = false;
            arrangeSoon();
            return;
        }
    }
    // `value` gives nullptr for an index out of range; a negative `plan.console` means there is no
    // console screen.
    m_stageScreen = screens.value(plan.stage);
    m_consoleScreen = plan.console >= 0 ? screens.value(plan.console) : nullptr;

    m_stage->setButtonColumnShown(!m_consoleScreen);
    // The projector went while the console was in use: the hall sees nothing of the stage.
    m_stage->setStageUnseen(!m_consoleScreen && m_console);
    m_stage->showOnStage(m_stageScreen);
    m_operatorWindows->setScreen(m_consoleScreen);
    // With one screen the operator's windows are gathered above the stage instead.
    if (!m_consoleScreen) {
        if (m_console)
            m_console->hide(); // kept, so that nothing it started is cut off
        m_operatorWindows->gatherOpenWindows();
        return;
    }
    // Built once, on the first arrangement with a console screen, and reused by every later one.
    if (!m_console) {
        MainForm *stage = m_stage;
        ConsoleWindow::StageView view;
        view.window = stage;
        view.prizeName = [stage](int flag) { return stage->prizeName(flag); };
        view.situation = [stage] { return stage->presenterSituation(); };
        // The folder in use if there is one; otherwise a chosen folder that is not used is
        // prefixed with 找不到; otherwise empty.
        view.photoFolder = [stage] {
            const QString used = stage->photoFolderToUse();
            if (!used.isEmpty())
                return QDir::toNativeSeparators(used);
            const QString chosen = stage->chosenPhotoFolder();
            return chosen.isEmpty() ? QString()
                                    : QStringLiteral("找不到：") + QDir::toNativeSeparators(chosen);
        };
        // Empty when the event's plan has no picture for the level.
        view.prizePicture = [stage](int flag) {
            const QString name = stage->event().plan().picture(flag);
            return name.isEmpty() ? QString() : PrizePictures::pathOf(stage->mstrPath, name);
        };
        // Made without a parent: the unique pointer alone owns it.
        m_console = std::make_unique<ConsoleWindow>(stage->event(), view);
        m_operatorWindows->setConsole(m_console.get());
        stage->presenterKeys()->addWindow(m_console.get());
        connect(stage->presenterKeys(), &PresenterKeys::keyPressed, m_console.get(),
                &ConsoleWindow::notePresenterKey);
        connect(m_console.get(), &ConsoleWindow::stageScreenChosen, this,
                &ScreenArrangement::chooseStage);
        connect(m_operatorWindows, &OperatorWindows::openWindowsChanged, m_console.get(),
                [this] { m_console->setOpenWindows(m_operatorWindows->openWindowNames()); });
        connect(m_console.get(), &ConsoleWindow::publicNumbersRequested, stage,
                &MainForm::openPublicNumbers);
        connect(m_console.get(), &ConsoleWindow::addedLevelRequested, stage,
                &MainForm::openAddedLevel);
        connect(m_console.get(), &ConsoleWindow::photoFolderRequested, stage,
                &MainForm::choosePhotoFolder);
        connect(stage, &MainForm::photoFolderChanged, m_console.get(), &ConsoleWindow::refresh);
        // The 代签到 hook is optional; without it the click does nothing.
        connect(m_console.get(), &ConsoleWindow::checkInByHandRequested, this, [this] {
            if (m_hall.byHand)
                m_hall.byHand(m_console.get());
        });
        // Covers `setHall` having run before the console existed.
        giveHallToConsole();
    }
    QStringList labels;
    for (const StageScreens::Screen &screen : described)
        labels.append(StageScreens::label(screen));
    // The labels follow `described`, so `plan.stage` marks the stage's entry.
    m_console->setScreens(labels, plan.stage);
    m_console->setOpenWindows(m_operatorWindows->openWindowNames());
    WindowSetup::moveToScreen(m_console.get(), m_consoleScreen);
    // Within the laptop's room in every state, so no maximise or restore carries it across.
    m_console->fitScreen(m_consoleScreen);
    // The available area less the frame margins once a native window exists, or the whole area
    // before, then maximised.
    m_console->setGeometry(m_consoleScreen->availableGeometry().marginsRemoved(
        m_console->windowHandle() ? m_console->windowHandle()->frameMargins() : QMargins()));
    m_console->showMaximized();
    // Gathered only after the console is on its screen, so the windows centre there.
    m_operatorWindows->gatherOpenWindows();
}

bool ScreenArrangement::confirmPrimaryStage(const QString &label, QScreen *askOn)
{
    m_asking = true;
    // Points the operator windows at `askOn`, so the box opens on that screen; the next `arrange`
    // sets the screen again.
    m_operatorWindows->setScreen(askOn);
    MessageBoxService::Request request;
    request.text = QStringLiteral("上次选择把舞台放在主屏幕 %1 上，观众将看到这块屏幕上的一切。"
                                  "仍然把舞台放在这块屏幕上吗？")
                       .arg(label);
    request.caption = QStringLiteral("舞台屏幕");
    request.icon = MessageBoxService::Icon::Question;
    request.buttons = MessageBoxService::Buttons::OkCancel;
    request.cancelIsDefault = true;
    const bool confirmed =
        MessageBoxService::current().ask(request) == MessageBoxService::Answer::Ok;
    m_asking = false;
    return confirmed;
}

void ScreenArrangement::chooseStage(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size() || !m_console)
        return;
    const QList<StageScreens::Screen> described = screensNow();
    // Each screen says its name while the operator decides; the stage's own screen chosen again
    // only shows which is which.
    ScreenNames::showOnEveryScreen();
    if (screens[index] == m_stageScreen)
        return;
    MessageBoxService::Request request;
    request.text = QStringLiteral("把舞台切换到屏幕 %1 吗？观众将看到这块屏幕上的一切。")
                       .arg(StageScreens::label(described.value(index)));
    request.caption = QStringLiteral("切换舞台屏幕");
    request.icon = MessageBoxService::Icon::Question;
    request.buttons = MessageBoxService::Buttons::OkCancel;
    request.cancelIsDefault = true;
    m_asking = true;
    const bool confirmed =
        MessageBoxService::current().ask(request) == MessageBoxService::Answer::Ok;
    m_asking = false;
    // The screens can change while the box is open, so the answer counts only if the same screen
    // is still at that index.
    if (confirmed && index < QGuiApplication::screens().size() &&
        QGuiApplication::screens().value(index) == screens.value(index)) {
        m_choiceConfirmed = true;
        // The stage is placed by the kept choice: one the disk refused is no switch.
        if (!StageScreens::rememberStage(m_programDirectory, screens[index]->name()))
            showMessage(QStringLiteral("舞台屏幕的选择无法保存（磁盘已满或只读），舞台没有切换：") +
                        QDir::toNativeSeparators(StageScreens::choicePath(m_programDirectory)) +
                        QStringLiteral("\n请检查磁盘后再切换。"));
    }
    // Cleared because the `arrange` below already sees the screens as they are now.
    m_arrangeAfterAsking = false;
    // Declined or not, the screens as they are now: the choice box shows the stage's own again.
    arrange();
}

void ScreenArrangement::setHall(HallHooks hooks)
{
    // May come before or after the console exists; `giveHallToConsole` covers both.
    m_hall = std::move(hooks);
    giveHallToConsole();
}

void ScreenArrangement::giveHallToConsole()
{
    // Given at most once: a console that already has controls keeps them.
    if (m_console && m_hall.controls && !m_console->hasHallControls())
        m_console->setHallControls(m_hall.controls(m_console.get()));
}
