#include "hall/hall_room.h"

#include "event/check_in_time.h"
#include "event/draw_event.h"
#include "hall/pages.h"
#include "hall/qr_image.h"
#include "windows/check_in_by_hand_form.h"
#include "windows/hall_controls_form.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Hall {

namespace {

CheckInResult::Kind kindOf(DrawEvent::CheckInOutcome::Kind kind)
{
    using From = DrawEvent::CheckInOutcome::Kind;
    using To = CheckInResult::Kind;
    switch (kind) {
    case From::CheckedIn:
        return To::CheckedIn;
    case From::AlreadyCheckedIn:
        return To::AlreadyCheckedIn;
    case From::NotFound:
        return To::NotFound;
    case From::PhoneUsed:
        return To::PhoneUsed;
    case From::Closed:
        return To::Closed;
    case From::NotSaved:
        return To::NotSaved;
    }
    return To::NotSaved;
}

// The press reaches the draw whatever window has the keyboard, as the console's 下一步 does.
PresenterRule::Situation asPressed(PresenterRule::Situation situation)
{
    situation.keysReachTheDraw = true;
    situation.windowInFront.clear();
    return situation;
}

} // namespace

Room::Room(DrawEvent &event, std::function<PresenterRule::Situation()> situation,
           std::function<void()> press, QObject *parent)
    : QObject(parent), m_event(event)
{
    Bridge bridge;
    bridge.checkIn = [&event](const QString &id, const QString &name, const QByteArray &phone) {
        return checkIn(event, id, name, phone);
    };
    bridge.remoteState = [&event, situation] { return remoteState(event, situation()); };
    bridge.remotePress = [&event, situation, press] {
        if (!remoteState(event, situation()).pressable)
            return false;
        press();
        return true;
    };
    m_server = std::make_unique<Server>(std::move(bridge), this);
    connect(m_server.get(), &Server::runningChanged, this, &Room::onRunningChanged);
}

Room::~Room()
{
    // The stage may be half destroyed by now: nothing of the server's stopping reaches it.
    disconnect(m_server.get(), nullptr, this, nullptr);
    m_server->stop();
}

CheckInResult Room::checkIn(DrawEvent &event, const QString &id, const QString &name,
                            const QByteArray &phone)
{
    const DrawEvent::CheckInOutcome outcome = event.checkIn(id, name, QString::fromLatin1(phone));
    CheckInResult result;
    result.kind = kindOf(outcome.kind);
    result.entryText = outcome.entryText;
    result.time = checkInClock(outcome.time);
    return result;
}

QString Room::checkInByHand(const QString &id, const QString &name)
{
    // The operator's 代签到 reads what a guest's phone would, and no phone is counted.
    return Pages::answerFor(checkIn(m_event, id, name, QByteArray()));
}

RemoteState Room::remoteState(const DrawEvent &event, PresenterRule::Situation situation)
{
    situation = asPressed(situation);
    const PresenterRule::Answer answer = PresenterRule::of(event, situation);
    RemoteState state;
    state.rolling = situation.rolling;
    state.pressable = answer.outcome == PresenterRule::Outcome::Press;
    if (state.pressable && situation.rolling)
        state.nextPress = QStringLiteral("停止");
    else if (state.pressable)
        state.nextPress = PresenterRule::nextStep(event, situation);
    else if (answer.outcome == PresenterRule::Outcome::HeldByRedraw)
        state.nextPress = QStringLiteral("补抽窗口打开：请在电脑上完成补抽");
    else if (answer.outcome == PresenterRule::Outcome::StageUnseen)
        state.nextPress = QStringLiteral("投影已断开：只能在电脑上操作");
    else if (answer.outcome == PresenterRule::Outcome::ChooseLevel)
        state.nextPress = QStringLiteral("请在电脑上选择奖项");
    return state;
}

QWidget *Room::makeControls(QWidget *parent)
{
    return new HallControlsForm(*m_server, parent);
}

void Room::onRunningChanged(bool running)
{
    if (!running) {
        emit codeGone();
        return;
    }
    // Open from now on: every level draws only among those present, unless the operator says
    // otherwise on the console.
    m_event.openCheckIn();
    emit codeShown(qrImage(m_server->url()), m_server->url());
}

} // namespace Hall

namespace Hall {

void Room::openWindow(QWidget *stage)
{
    if (!m_window) {
        auto *window = new QDialog(stage);
        window->setObjectName(QStringLiteral("签到与遥控"));
        window->setWindowTitle(QStringLiteral("签到与遥控"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(window);
        auto *controls = new HallControlsForm(*m_server, window);
        // With one screen this window is on the projector: the remote's PIN only when asked.
        controls->setPinOnRequest(true);
        layout->addWidget(controls);
        auto *row = new QHBoxLayout;
        auto *count = new QLabel(window);
        count->setObjectName(QStringLiteral("已签到人数"));
        row->addWidget(count, 1);
        auto *byHand = new QPushButton(QStringLiteral("代签到…"), window);
        byHand->setObjectName(QStringLiteral("代签到"));
        row->addWidget(byHand);
        layout->addLayout(row);
        const auto showCount = [this, count] { count->setText(m_event.checkIns.countLine()); };
        showCount();
        connect(&m_event, &DrawEvent::checkInsChanged, count, showCount);
        connect(&m_event, &DrawEvent::buttonChanged, count, showCount); // a roster read
        connect(byHand, &QPushButton::clicked, window, [this, window] { openByHand(window); });
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void Room::openByHand(QWidget *parent)
{
    auto *form = new CheckInByHandForm(
        [this](const QString &id, const QString &name) { return checkInByHand(id, name); }, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}

} // namespace Hall
