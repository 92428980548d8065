/*
 * Watches every widget of the program through an application-wide event filter and reacts only to
 * the operator's own windows. Each one that shows is made transient for the desk, centred on the
 * console's screen, fitted within the screen and then given the keyboard. Every show or hide also
 * emits `openWindowsChanged`, so the console can list the open windows. `gatherOpenWindows`
 * applies the same treatment to windows already open when the screens change.
 */
#include "console/operator_windows.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "dialogs/window_names.h"
#include "dialogs/window_setup.h"

OperatorWindows::OperatorWindows(QWidget *stage, QObject *parent) : QObject(parent), m_stage(stage)
{
    // The filter sees every object's events; the destructor removes it again.
    qApp->installEventFilter(this);
}

OperatorWindows::~OperatorWindows()
{
    qApp->removeEventFilter(this);
}

void OperatorWindows::setScreen(QScreen *screen)
{
    m_screen = screen;
}

bool OperatorWindows::isOperatorWindow(const QWidget *window) const
{
    // Both pointers are guarded, so a destroyed console no longer matches anything and is simply
    // not excluded.
    if (!window || !window->isWindow() || window == m_stage || window == m_console)
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

QWidget *OperatorWindows::desk() const
{
    // The console is the desk only while it has a screen of its own; with one screen everything
    // stays above the stage.
    if (m_screen && m_console)
        return m_console;
    return m_stage;
}

void OperatorWindows::centre(QWidget *window) const
{
    // Without a console screen, windows keep the place the toolkit gave them.
    if (!m_screen)
        return;
    // The native window is moved to the console's screen before the frame is centred, so the move
    // lands on that screen.
    if (QWindow *handle = window->windowHandle(); handle && handle->screen() != m_screen)
        handle->setScreen(m_screen);
    QRect frame = window->frameGeometry();
    frame.moveCenter(m_screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void OperatorWindows::keepAboveDesk(QWidget *window) const
{
    QWidget *over = desk();
    QWindow *handle = window->windowHandle();
    if (!over || !handle || over == window)
        return;
    // Forces a native window, so that `windowHandle()` below is not null.
    over->winId();
    // Skipped when it is already the transient parent, and when the window is an ancestor of the
    // desk, which would make a cycle.
    if (QWindow *deskHandle = over->windowHandle();
        deskHandle && handle->transientParent() != deskHandle && !handle->isAncestorOf(deskHandle))
        handle->setTransientParent(deskHandle);
}

void OperatorWindows::gatherOpenWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !isOperatorWindow(window))
            continue;
        keepAboveDesk(window);
        // Only windows on another screen are recentred; those already there keep their place.
        if (m_screen && window->screen() != m_screen)
            centre(window);
        window->raise();
    }
}

QStringList OperatorWindows::openWindowNames() const
{
    QStringList names;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isOperatorWindow(window))
            names.append(WindowNames::of(window));
    }
    return names;
}

bool OperatorWindows::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Always returns false, so no event is ever stopped here; only shows and hides of widgets
    // matter.
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!isOperatorWindow(window))
        return false;
    if (type == QEvent::Show) {
        keepAboveDesk(window);
        centre(window);
        // A window taller than the laptop's room would hide its 确定 below the screen's edge.
        WindowSetup::fitWithinScreen(window);
        // The keyboard goes to the window that opened, once it is on the screen.
        QTimer::singleShot(0, window, [window] {
            if (window->isVisible()) {
                window->raise();
                window->activateWindow();
            }
        });
    }
    // Sent on the next pass of the event loop, for hides as well as shows, so the names are read
    // once this change is done.
    QTimer::singleShot(0, this, &OperatorWindows::openWindowsChanged);
    return false;
}
