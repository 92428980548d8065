/*
 * Shared helpers for the secondary windows: fixed-size set-up in twips, centring, moving to a
 * screen, and keeping a window inside its screen's free area. showForward centres a window only on
 * its first showing, so the bool it is given must live as long as the window. fittedFrame holds
 * the pure geometry that fitWithinScreen applies.
 */
#include "dialogs/window_setup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/gui/look.h"

namespace WindowSetup {

void makeDialogWindow(QWidget *window, const QString &name, const QString &caption, int widthTwips,
                      int heightTwips)
{
    window->setObjectName(name);
    window->setWindowTitle(caption);
    // CustomizeWindowHint with only the title and close hints leaves out the minimize and maximize
    // buttons.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    // Closing deletes the window, so an owner that keeps a pointer to it must be able to see it
    // become empty.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFixedSize(Look::twipsRect(0, 0, widthTwips, heightTwips).size());
}

void centreOnScreen(QWidget *window)
{
    // A window not yet placed on any screen falls back to the primary one; with no screen at all
    // nothing moves.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame includes the title bar and borders, so the whole outer window is centred and not
    // only its client area.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void moveToScreen(QWidget *window, QScreen *screen)
{
    // winId() forces the native window to exist, so that windowHandle() returns a handle to set
    // the screen on.
    window->winId();
    QWindow *handle = window->windowHandle();
    if (!handle || handle->screen() == screen)
        return;
    if (window->isVisible())
        window->showNormal();
    handle->setScreen(screen);
}

void showForward(QWidget *window, bool &shownBefore)
{
    if (!shownBefore) {
        shownBefore = true;
        centreOnScreen(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QRect fittedFrame(const QRect &frame, const QSize &minimum, const QRect &available)
{
    // Size first: the frame shrinks to the room, then grows back to the minimum if that is larger.
    // For example, an 800×600 frame at (1500, 900) in a 1920×1080 area (0 to 1919, 0 to 1079) has
    // its right edge at 2299 and is moved to left 1120; its bottom at 1499 moves it to top 480.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()).expandedTo(minimum));
    // In from the right and the bottom first, so that a window larger than the room keeps its
    // title bar and its left edge on the screen.
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

void fitWithinScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    // The decorations' extra size, which is added to the minimum and removed again before
    // resize(), which sets the client size.
    const QSize margins = frame.size() - window->size();
    const QRect fitted =
        fittedFrame(frame, window->minimumSize() + margins, screen->availableGeometry());
    // Each change is made only when needed, so a window that already fits is not touched.
    if (fitted.size() != frame.size())
        window->resize(fitted.size() - margins);
    if (fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}

void placeTwips(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(Look::twipsRect(left, top, width, height));
}

} // namespace WindowSetup
