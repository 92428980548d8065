#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include "hall/hall_bridge.h"

// The event as the hall's tests stand it in: it answers what it is told to and records every
// call the server makes (on the UI thread).
struct FakeEvent
{
    struct CheckIn
    {
        QString id;
        QString name;
        QByteArray phone;
    };
    QList<CheckIn> checkIns;
    Hall::CheckInResult answer{
        Hall::CheckInResult::Kind::CheckedIn, QStringLiteral("P0001 张三"), {}};
    // When set, decides the answer instead of `answer`.
    std::function<Hall::CheckInResult(const CheckIn &)> decide;
    Hall::RemoteState state{QStringLiteral("开始：三等奖"), false, true};
    int presses = 0;
    int changes = 0;

    Hall::Bridge bridge()
    {
        Hall::Bridge b;
        b.checkIn = [this](const QString &id, const QString &name, const QByteArray &phone) {
            checkIns.append({id, name, phone});
            return decide ? decide(checkIns.last()) : answer;
        };
        b.remoteState = [this] { return state; };
        b.remotePress = [this] {
            ++presses;
            state.rolling = !state.rolling;
            state.nextPress =
                state.rolling ? QStringLiteral("停止") : QStringLiteral("开始：三等奖");
            return true;
        };
        b.changed = [this] { ++changes; };
        return b;
    }
};
