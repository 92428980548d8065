#pragma once

#include <QString>

#include "record/level_names.h"

// What sets the prize levels apart; the draw itself is one procedure for all of them.
struct PrizeLevel
{
    int flag;                // the value of nflag while the level is drawn: 1, 2, 3, 4 …
    QString name;            // the button's caption when idle
    QString announcement;    // Label8 during a roll
    QString logStart;        // start of the log line and of the round heading on stage
    QString marker;          // in the results file
    bool stopsWaitingTune;   // at every click
    bool resetsWinnersFont;  // Label2 back to 52 points at a start
    bool showsResultsNotice; // Label6 and Label7 at every stop
    bool endsEvent;          // closes the results file and scrolls it after the last round
};

// The level for nflag 1, 2 or 3 as the three have always been: the first prize ends the event.
const PrizeLevel &prizeLevel(int flag);
// A level beyond the three, drawn as the second prize is.
PrizeLevel extraPrizeLevel(const Record::ExtraLevel &level);

// The stage's heading over a stopped round ("三等奖第 2 次抽奖结果") or its redraw ("…
// 次补抽结果").
QString roundHeading(const PrizeLevel &level, int round, bool redraw);
