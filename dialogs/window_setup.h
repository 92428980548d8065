#pragma once

#include <QString>

class QLabel;
class QRect;
class QSize;
class QScreen;
class QWidget;

// Shared set-up of the secondary windows: a fixed client size in twips, a caption, no minimize
// or maximize button, unloaded by its close box, centred on the screen.
namespace WindowSetup {

void makeDialogWindow(QWidget *window, const QString &name, const QString &caption, int widthTwips,
                      int heightTwips);
void centreOnScreen(QWidget *window);
// Gives a top-level window its screen, its native window made first; a shown window leaves its
// maximized state, so that a window manager lets it move. Its geometry is the caller's.
void moveToScreen(QWidget *window, QScreen *screen);
// Shows the window, centred the first time, or brings an open one forward.
void showForward(QWidget *window, bool &shownBefore);
// The frame a window takes within `available`: no larger than the room (nor smaller than the
// window's minimum), moved in from any edge it crossed. `frame` and `minimum` include the frame's
// margins.
QRect fittedFrame(const QRect &frame, const QSize &minimum, const QRect &available);
// Shrinks and moves a top-level window so that it lies within its screen's available room.
void fitWithinScreen(QWidget *window);
// Places a control at a position given in twips relative to its container.
void placeTwips(QWidget *control, int left, int top, int width, int height);

} // namespace WindowSetup
