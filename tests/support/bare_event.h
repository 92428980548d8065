#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "record/level_names.h"

class DrawEvent;

// An event without a stage: its plan confirmed, its roster written as a .vok and loaded, its
// record begun, as the roster load does it. For tests of the event's own interface and for the
// benchmarks.
namespace BareEvent {

struct Setup
{
    int people = 20;
    int rounds = 2;                   // of each of the three levels
    int winners = 2;                  // per round of each of the three levels
    QList<Record::ExtraLevel> extras; // the plan's further levels (4, 5, …)
    QList<int> order;   // empty: 三等奖, 二等奖, 一等奖, then the further levels
    QByteArray secret;  // empty: drawn without a seed
    QStringList groups; // each entry's group (a sheet's 类别); empty: none
};

// The names of the roster: "P001 某001" …
QStringList people(int count);

// Loads `setup` into `event` in `directory`; the results file's path, empty when the record
// could not be started.
QString load(DrawEvent &event, const QString &directory, const Setup &setup);

} // namespace BareEvent
