/*
 * Replays an interrupted event's journal to find which level buttons stood open. Each level starts
 * open when it has configured rounds. Each round closes the other levels unless it was its level's
 * last. Each 临时加奖 takes effect once the entries before it have been replayed, and it moves its
 * level to the front of addedFirst.
 */
#include "event/levels_open.h"

#include <QHash>

LevelsOpen levelsOpenAfter(const Journal::History &history)
{
    LevelsOpen out;
    if (!history.start)
        return out;
    QHash<int, int> left;
    QHash<int, bool> open;
    QList<int> levels = history.start->drawOrder();
    for (const int level : levels) {
        left[level] = history.start->configuredRounds(level);
        open[level] = left[level] > 0;
    }
    qsizetype change = 0;
    // A change made during a roll counts one entry more, so it applies only after that roll's
    // entry. For example, entriesBefore 2 during a roll applies after the third entry.
    auto changesUpTo = [&](qsizetype entriesSoFar) {
        for (; change < history.levelChanges.size(); ++change) {
            const Journal::LevelChange &c = history.levelChanges[change];
            if (c.entriesBefore + (c.duringRoll ? 1 : 0) > entriesSoFar)
                break;
            if (c.isNew)
                levels.append(c.level);
            left[c.level] += c.rounds;
            open[c.level] = true;
            // Removing before prepending keeps a level added twice in addedFirst once, at the
            // front.
            out.addedFirst.removeAll(c.level);
            out.addedFirst.prepend(c.level);
        }
    };
    changesUpTo(0);
    for (qsizetype k = 0; k < history.entries.size(); ++k) {
        const Journal::Entry &e = history.entries[k];
        if (e.kind == Journal::Entry::Kind::Round) {
            // The roll closed every other level; its level's last round opens them again.
            const bool last = --left[e.level] <= 0;
            for (const int level : levels)
                open[level] = level == e.level ? !last : last && left[level] > 0;
        }
        changesUpTo(k + 1);
    }
    changesUpTo(history.entries.size() + 1); // one during a roll the interruption ended
    for (const int level : levels) {
        if (open[level])
            out.open.append(level);
    }
    return out;
}
