#pragma once

#include <QObject>
#include <QPointer>
#include <QScreen>

class QWidget;

// While the console has a screen of its own, every window the operator answers (the settings,
// the password, 补抽, the file dialog, every message box) opens centred on the console's screen,
// never on the stage; with one screen, windows open where they always have.
class OperatorWindows : public QObject
{
    Q_OBJECT
public:
    // Watches every window of the program; `stage` itself is never moved.
    OperatorWindows(QWidget *stage, QObject *parent = nullptr);
    ~OperatorWindows() override;

    // The console's screen, or nullptr when the stage's screen is the operator's too.
    void setScreen(QScreen *screen);
    QScreen *screen() const { return m_screen; }
    // Moves the operator's windows that are open now onto the screen.
    void gatherOpenWindows();

    // Whether `window` is one the operator answers: a window or dialog of its own, not the stage,
    // the console, a menu or a tooltip.
    bool isOperatorWindow(const QWidget *window) const;
    void setConsole(QWidget *console) { m_console = console; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre(QWidget *window) const;

    QPointer<QWidget> m_stage;
    QPointer<QWidget> m_console;
    QPointer<QScreen> m_screen;
};
