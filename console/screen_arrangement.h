#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <memory>

class ConsoleWindow;
class MainForm;
class OperatorWindows;

// Gives the stage and the console their screens, at start-up and whenever a screen comes or
// goes: with two screens or more the stage covers its screen without its button column and the
// console fills the operator's; with one, the stage has its buttons back and the console closes.
// Nothing of the event changes: a roll keeps rolling, an open dialog stays open. When the
// projector goes while the console was in use, the stage is unseen until a second screen returns.
// The stage changes screens only on purpose: the operator's switch, or a remembered choice that
// puts it on the primary screen, is confirmed first.
class ScreenArrangement : public QObject
{
    Q_OBJECT
public:
    ScreenArrangement(MainForm *stage, const QString &programDirectory);
    ~ScreenArrangement() override;

    // Places the stage (and the console) on the screens there are now, and shows them.
    void arrange();

    // The hall's phones on the console: a view of the server's controls for its tab, and 代签到.
    struct HallHooks
    {
        std::function<QWidget *(QWidget *parent)> controls;
        std::function<void(QWidget *parent)> byHand;
    };
    void setHall(HallHooks hooks);

    ConsoleWindow *console() const { return m_console.get(); }
    QScreen *stageScreen() const { return m_stageScreen; }
    QScreen *consoleScreen() const { return m_consoleScreen; }

private:
    void arrangeSoon(); // once Qt has moved the windows of a screen that went
    void chooseStage(int index);
    // Whether the operator still wants the remembered choice that puts the stage on `label`,
    // the primary screen; asked on the screen the console has without that choice.
    bool confirmPrimaryStage(const QString &label, QScreen *askOn);

    QPointer<MainForm> m_stage;
    QString m_programDirectory;
    std::unique_ptr<ConsoleWindow> m_console;
    OperatorWindows *m_operatorWindows = nullptr;
    QPointer<QScreen> m_stageScreen;
    QPointer<QScreen> m_consoleScreen;
    void giveHallToConsole();
    HallHooks m_hall;
    bool m_arrangePending = false;
    bool m_choiceConfirmed = false; // the remembered stage screen was confirmed in this run
    bool m_asking = false;          // a question of the arrangement is open
    bool m_arrangeAfterAsking = false;
};
