#include "console/operator_windows.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

OperatorWindows::OperatorWindows(QWidget *stage, QObject *parent) : QObject(parent), m_stage(stage)
{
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
    if (!window || !window->isWindow() || window == m_stage || window == m_console)
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

void OperatorWindows::centre(QWidget *window) const
{
    if (!m_screen)
        return;
    if (QWindow *handle = window->windowHandle(); handle && handle->screen() != m_screen)
        handle->setScreen(m_screen);
    QRect frame = window->frameGeometry();
    frame.moveCenter(m_screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void OperatorWindows::gatherOpenWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isOperatorWindow(window) && window->screen() != m_screen)
            centre(window);
    }
}

bool OperatorWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_screen && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (isOperatorWindow(window))
            centre(window);
    }
    return false;
}
