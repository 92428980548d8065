#pragma once

#include <QList>

#include "record/event_journal.h"

// Which levels' buttons stood open when an event was interrupted, followed from its journal as
// the running event opened and closed them: a level's round closes the others until its last
// round opens those with rounds left again, and a 临时加奖 opens its level (at the stop of the
// roll it came during) and is drawn first.
struct LevelsOpen
{
    QList<int> open;       // the levels whose buttons are open
    QList<int> addedFirst; // the levels added during the event, the latest first
};

LevelsOpen levelsOpenAfter(const Journal::History &history);
