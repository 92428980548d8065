#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
namespace Hall {
// What a check-in came to.
struct CheckInResult
{
    enum class Kind { CheckedIn, AlreadyCheckedIn, NotFound, PhoneUsed, Closed, NotSaved };
    Kind kind = Kind::NotFound;
    QString entryText; // CheckedIn, AlreadyCheckedIn: the roster entry's text
    QString time;      // AlreadyCheckedIn: when the person checked in, "HH:mm"
};
// What the remote's page shows and what its press does.
struct RemoteState
{
    QString nextPress; // what the next press will do, e.g. "开始：三等奖" / "停止" / "" (nothing)
    bool rolling = false;
    bool pressable = false; // a press would do something now
};
// What the server asks of the event. The server calls each function on the UI thread (it hops
// there itself and waits at most a few seconds); the functions never block for long.
struct Bridge
{
    // phone: a hash of the phone's cookie (hex), so that one phone checks in one person.
    std::function<CheckInResult(const QString &id, const QString &name, const QByteArray &phone)>
        checkIn;
    std::function<RemoteState()> remoteState;
    std::function<bool()> remotePress; // the presenter's press; true when it did something
    std::function<void()>
        changed; // optional: something the console shows changed (a phone paired, …)
};
} // namespace Hall
