#pragma once

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QStringList>

class QWidget;

// Every window the operator answers (the settings, the password, 补抽, 名单列设置, 说明, the file
// dialog, every message box) stays above the operator's desk (the console while it has a screen
// of its own, else the stage) and takes the keyboard when it opens, with a window manager or
// without. While the console has a screen of its own they open centred on it, never on the stage.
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
    // Moves the operator's windows that are open now onto the screen, above the desk.
    void gatherOpenWindows();

    // Whether `window` is one the operator answers: a window or dialog of its own, not the stage,
    // the console, a menu or a tooltip.
    bool isOperatorWindow(const QWidget *window) const;
    void setConsole(QWidget *console) { m_console = console; }

    // The operator's windows open now, as the operator calls them ("补抽窗口", "提示框").
    QStringList openWindowNames() const;

signals:
    void openWindowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre(QWidget *window) const;
    // Above the desk: its transient window, so that a click on the desk never buries it.
    void keepAboveDesk(QWidget *window) const;
    QWidget *desk() const;

    QPointer<QWidget> m_stage;
    QPointer<QWidget> m_console;
    QPointer<QScreen> m_screen;
};
