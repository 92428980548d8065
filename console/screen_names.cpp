/*
 * Puts a large, centred label with each screen's name and size on every screen, each closing
 * itself after `ms`, so the operator can tell the screens apart before one is chosen for the
 * stage. The text comes from StageScreens::label, with the primary flag found by comparing each
 * screen with the primary one.
 */
#include "console/screen_names.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "console/stage_screens.h"
#include "dialogs/window_setup.h"

namespace ScreenNames {

void showOnEveryScreen(int ms)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (QScreen *screen : QGuiApplication::screens()) {
        // A tool window, never an operator's: it takes no focus and closes by itself.
        auto *name = new QLabel(
            StageScreens::label({screen->name(), screen->geometry().size(), screen == primary}));
        name->setObjectName(QStringLiteral("屏幕名称"));
        name->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus);
        name->setAttribute(Qt::WA_ShowWithoutActivating);
        name->setAttribute(Qt::WA_DeleteOnClose);
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("background: #1f3a93; color: white; padding: 24px;"));
        QFont font = name->font();
        // One eighth of the screen's height, never under 32 pixels: a 1080-pixel-high screen gets
        // 135, a 200-pixel one gets 32.
        font.setPixelSize(std::max(32, screen->geometry().height() / 8));
        font.setBold(true);
        name->setFont(font);
        name->adjustSize();
        WindowSetup::moveToScreen(name, screen);
        // adjustSize above has set the label's real size, so centring here uses it rather than a
        // default size.
        QRect frame = name->geometry();
        frame.moveCenter(screen->geometry().center());
        name->setGeometry(frame);
        name->show();
        QTimer::singleShot(ms, name, &QWidget::close);
    }
}

} // namespace ScreenNames
