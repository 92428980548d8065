#pragma once

#include <QDateTime>
#include <QString>

// "09:41" of a check-in's recorded time, as a guest reads it in "已经签到（09:41）".
inline QString checkInClock(const QString &recordedTime)
{
    const QDateTime at = QDateTime::fromString(recordedTime, Qt::ISODate);
    return at.isValid() ? at.toString(QStringLiteral("HH:mm")) : recordedTime;
}
