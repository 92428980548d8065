#pragma once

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
// Nothing of the event changes: a roll keeps rolling, an open dialog stays open.
class ScreenArrangement : public QObject
{
    Q_OBJECT
public:
    ScreenArrangement(MainForm *stage, const QString &programDirectory);
    ~ScreenArrangement() override;

    // Places the stage (and the console) on the screens there are now, and shows them.
    void arrange();

    ConsoleWindow *console() const { return m_console.get(); }
    QScreen *stageScreen() const { return m_stageScreen; }
    QScreen *consoleScreen() const { return m_consoleScreen; }

private:
    void arrangeSoon(); // once Qt has moved the windows of a screen that went
    void chooseStage(int index);

    QPointer<MainForm> m_stage;
    QString m_programDirectory;
    std::unique_ptr<ConsoleWindow> m_console;
    OperatorWindows *m_operatorWindows = nullptr;
    QPointer<QScreen> m_stageScreen;
    QPointer<QScreen> m_consoleScreen;
    bool m_arrangePending = false;
};
