#pragma once

#include <QString>

#include "event/draw_event.h"

// What a guest (or the operator at 代签到) is told of a check-in.
namespace CheckInAnswer {

// "签到成功：1005 员工5", "没有找到，请核对工号和姓名", "已经签到（09:41）" …
QString text(const DrawEvent::CheckInOutcome &outcome);
// "09:41" of a recorded time.
QString clockOf(const QString &recordedTime);

} // namespace CheckInAnswer
