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

} // namespace

Room::Room(DrawEvent &event, QObject *parent) : QObject(parent), m_event(event)
{
    Bridge bridge;
    bridge.checkIn = [&event](const QString &id, const QString &name, const QByteArray &phone) {
        return checkIn(event, id, name, phone);
    };
    bridge.remoteState = [&event] { return remoteState(event); };
    // Answered at once in every phase: the stop is counted before the answer, the end's pause
    // runs on without it.
    bridge.remotePress = [&event] { return event.pressNext(PressFrom::Phone).performed(); };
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

RemoteState Room::remoteState(const DrawEvent &event)
{
    const PressAnswer answer = event.answerNext(PressFrom::Phone);
    RemoteState state;
    state.rolling = event.isRolling();
    // The remote offers only what the event would do; a stop in the roll's first half second
    // is the stop all the same, a moment early.
    state.pressable = answer.performed() || answer.reason == PressAnswer::Reason::TooSoon;
    if (state.pressable && state.rolling)
        state.nextPress = QStringLiteral("停止");
    else if (state.pressable)
        state.nextPress = PresenterRule::nextStep(event, {});
    else
        state.nextPress = answer.why;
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
