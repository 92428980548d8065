#include "hall/hall_room.h"

#include "event/check_in_time.h"
#include "event/draw_event.h"
#include "hall/pages.h"
#include "hall/qr_image.h"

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
