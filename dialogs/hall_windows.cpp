/*
 * Builds the operator's views over the hall: controls forms that each read the one server, the
 * 签到与遥控 window with one such form plus a check-in count and a 代签到 button, and the 代签到 form whose
 * check-ins go to the room. The window is held through a guarded pointer, so later calls only
 * bring it forward. Closing deletes it and empties the pointer, so the next call builds it again.
 */
#include "dialogs/hall_windows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/check_in_by_hand_form.h"
#include "dialogs/hall_controls_form.h"
#include "event/draw_event.h"
#include "hall/hall_room.h"

HallWindows::HallWindows(Hall::Room &room, QObject *parent) : QObject(parent), m_room(room) {}

QWidget *HallWindows::makeControls(QWidget *parent)
{
    // Each call makes a separate form. It shows the PIN in full, since setPinOnRequest is not
    // called here.
    return new HallControlsForm(m_room.server(), parent);
}

void HallWindows::openWindow(QWidget *stage)
{
    if (!m_window) {
        auto *window = new QDialog(stage);
        window->setObjectName(QStringLiteral("签到与遥控"));
        window->setWindowTitle(QStringLiteral("签到与遥控"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(window);
        auto *controls = new HallControlsForm(m_room.server(), window);
        // With one screen this window is on the projector: the remote's PIN only when asked.
        controls->setPinOnRequest(true);
        layout->addWidget(controls);
        auto *row = new QHBoxLayout;
        auto *count = new QLabel(window);
        count->setObjectName(QStringLiteral("已签到人数"));
        count->setTextFormat(Qt::PlainText);
        row->addWidget(count, 1);
        auto *byHand = new QPushButton(QStringLiteral("代签到…"), window);
        byHand->setObjectName(QStringLiteral("代签到"));
        row->addWidget(byHand);
        layout->addLayout(row);
        DrawEvent &event = m_room.event();
        // The count line is read from the event each time it changes. With `count` as the context,
        // both connections end when the window and its label are deleted.
        const auto showCount = [&event, count] { count->setText(event.checkIns.countLine()); };
        showCount();
        connect(&event, &DrawEvent::checkInsChanged, count, showCount);
        connect(&event, &DrawEvent::buttonChanged, count, showCount); // a roster read
        // The 代签到 form is a child of this window, so it is deleted along with the window.
        connect(byHand, &QPushButton::clicked, window, [this, window] { openByHand(window); });
        // Wide enough that a warning takes the lines kept for it, never more.
        window->resize(std::max(window->sizeHint().width(), window->fontMetrics().height() * 36),
                       window->sizeHint().height());
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void HallWindows::openByHand(QWidget *parent)
{
    auto *form = new CheckInByHandForm(
        [this](const QString &id, const QString &name) { return m_room.checkInByHand(id, name); },
        parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}
