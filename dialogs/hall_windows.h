#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace Hall {
class Room;
}

// The operator's windows over the hall: the controls (the console's tab, the F2 window) and
// 代签到. The hall itself has no widget.
class HallWindows : public QObject
{
    Q_OBJECT
public:
    explicit HallWindows(Hall::Room &room, QObject *parent = nullptr);

    // A new view of the server's controls (the console's tab, the F2 window).
    QWidget *makeControls(QWidget *parent);
    // 签到与遥控 as a window of its own, for a stage without a console (F2).
    void openWindow(QWidget *stage);
    // 代签到, over `parent`.
    void openByHand(QWidget *parent);

private:
    Hall::Room &m_room;
    QPointer<QWidget> m_window;
};
