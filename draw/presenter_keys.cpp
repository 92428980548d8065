#include "draw/presenter_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

PresenterKeys::PresenterKeys(QWidget *stage, std::function<void()> press)
    : QObject(stage), m_stage(stage), m_press(std::move(press))
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { m_reachedTheDraw = false; });
}

bool PresenterKeys::isPresenterKey(int key)
{
    switch (key) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

void PresenterKeys::addWindow(QWidget *window)
{
    m_others.append(window);
}

bool PresenterKeys::drivesTheDraw(const QWidget *window) const
{
    if (window == m_stage)
        return true;
    for (const QPointer<QWidget> &other : m_others) {
        if (other == window)
            return true;
    }
    return false;
}

bool PresenterKeys::isNewPress(const QKeyEvent &press)
{
    const int key = press.key();
    if (press.isAutoRepeat() || m_held.contains(key))
        return false;
    m_held.insert(key);
    // A release with this very timestamp was the first half of X11's repeat pair.
    const auto released = m_releasedAt.constFind(key);
    return !(press.timestamp() != 0 && released != m_releasedAt.cend() &&
             *released == press.timestamp());
}

void PresenterKeys::noteRelease(const QKeyEvent &release)
{
    if (release.isAutoRepeat())
        return;
    m_held.remove(release.key());
    m_releasedAt.insert(release.key(), release.timestamp());
}

bool PresenterKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationStateChange) {
        m_held.clear(); // keys released while another program had them
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isPresenterKey(key->key()))
        return false;
    // A release counts in any window: a key let go over a message box is up all the same.
    if (type == QEvent::KeyRelease)
        noteRelease(*key);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !drivesTheDraw(widget->window()))
        return false; // the settings, the start lock, a message box: their keys are their own
    // Taken from every control of the stage, so Space on a focused 关闭 never closes; a held key
    // presses once, however long it is held.
    if (type == QEvent::KeyPress && isNewPress(*key)) {
        m_reachedTheDraw = true;
        emit keyPressed(key->key());
        m_press();
    }
    return true;
}
