#pragma once

#include <QByteArray>
#include <QString>

#include "hall/hall_bridge.h"

// The bundled pages and the texts a guest reads on them.
namespace Hall::Pages {

// The check-in page: an answer above the form (none when `answer` is empty), the form filled
// with `id` and `name` so that a guest can correct a typo.
QByteArray checkIn(const QString &answer, bool good, const QString &id = {},
                   const QString &name = {});
QByteArray remote();
QByteArray remoteScript();

// What the guest reads after a check-in, and whether it is good news.
QString answerFor(const CheckInResult &result);
bool isGood(CheckInResult::Kind kind);

QString tooManyFailures(qint64 waitMs);
QString busy();
QString fillInBoth();
QString tooLong();
QString pressAgainForCookie();

} // namespace Hall::Pages
