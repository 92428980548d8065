/*
 * Turns each check-in outcome into the sentence the guest reads, with a recorded ISO time cut to
 * its hours and minutes.
 */
#include "event/check_in_answer.h"

#include <QDateTime>

namespace CheckInAnswer {

QString clockOf(const QString &recordedTime)
{
    const QDateTime at = QDateTime::fromString(recordedTime, Qt::ISODate);
    // A time that does not parse as ISO 8601 is shown as it was recorded rather than dropped.
    return at.isValid() ? at.toString(QStringLiteral("HH:mm")) : recordedTime;
}

QString text(const DrawEvent::CheckInOutcome &outcome)
{
    using Kind = DrawEvent::CheckInOutcome::Kind;
    switch (outcome.kind) {
    case Kind::CheckedIn:
        return QStringLiteral("签到成功：") + outcome.entryText;
    case Kind::AlreadyCheckedIn:
        return QStringLiteral("已经签到（%1）").arg(clockOf(outcome.time));
    case Kind::NotFound:
        return QStringLiteral("没有找到，请核对工号和姓名");
    case Kind::PhoneUsed:
        return QStringLiteral("这部手机已经为一位来宾签到，请用自己的手机签到");
    case Kind::Closed:
        return QStringLiteral("签到还没有开始，请稍后再试");
    case Kind::NotSaved:
        return QStringLiteral("签到没有保存成功，请稍后再试或请工作人员代签到");
    }
    // Reached only by a kind value outside the listed ones; it gives empty text.
    return QString();
}

} // namespace CheckInAnswer
