#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "record/event_journal.h"

// Recomputing an event's draw from its seed, for every counted round and redraw over the pool
// as it stood before its roll (the roster's pool less everyone who had won, in loaded order,
// those who may win its level only): the smallest tickets of its slot (lumora/2), or the picks
// of its stop's tick (lumora/1).
namespace DrawReplay {

// The event's seed from its record, its secret and the public numbers.
QByteArray seedOf(const Journal::EventStart &start, const QByteArray &secret,
                  const QString &publicNumbers);

struct Recomputed
{
    const Journal::Entry *entry = nullptr;
    QList<qint64> positions; // the loaded positions the slot (or the stop's tick) gives
    QByteArray slot;         // the slot's label (lumora/2)
    bool matches = false;    // they are the entry's winners, in order
};

// Every entry recomputed, up to and including the first that does not match. `groups`: each
// loaded position's group (empty when every entry may win every level).
// `checkIns`: the event's, in order; an entry whose roll counted check-ins draws only among
// the first `present` of them. `bySlot`: the event draws by slots (EventStart::drawsBySlot).
QList<Recomputed> replay(const QByteArray &seed, const QList<Journal::Entry> &entries,
                         qint64 poolSize, const QStringList &groups,
                         const Roster::PrizeRules &rules,
                         const QList<Journal::CheckIn> &checkIns = {}, bool bySlot = false,
                         const QList<Record::ExtraLevel> &extras = {});

} // namespace DrawReplay
