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

// What the operator reads after a check-in by hand (代签到): the roster entry's whole text.
QString answerFor(const CheckInResult &result);
// What the guest reads after a check-in from `id` and `name` as typed: of the roster entry, the
// 工号 and the name alone, never the rest of its line (a department, a phone number).
QString guestAnswerFor(const CheckInResult &result, const QString &id, const QString &name);
// "工号 姓名" as the entry spells them: the entry's word that is the typed 工号 and its words
// that are the typed name (folded alike); what was typed where the entry has no such word.
QString personShown(const QString &entryText, const QString &id, const QString &name);
// Whether it is good news.
bool isGood(CheckInResult::Kind kind);

QString tooManyFailures(qint64 waitMs);
QString busy();
QString fillInBoth();
QString tooLong();
QString pressAgainForCookie();
// The phone's address has checked in as many people as one phone may.
QString addressFull();
// Wrong PINs: how long this phone waits, or (`exposed`) that the operator must make a new PIN.
QString pinHeld(qint64 waitMs, bool exposed);

} // namespace Hall::Pages
