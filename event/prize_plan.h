#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "record/level_names.h"

// The run's plan as the operator confirmed it in 奖项设置: the titles and the three levels, as
// the texts the journal records (fields 1 … 11 of the window), the further levels and the order
// they are all drawn in. The window edits it; the event, the journal and the views read it;
// nothing reads it back from a widget.
struct PrizePlan
{
    // Field numbers: 1, 2 rounds and winners of the first prize; 3, 4 the second's; 5, 6 the
    // third's; 7 the company; 8 the activity; 9, 10, 11 the prizes of the first, second, third.
    std::array<QString, 12> fields;
    // Each level's picture, by nflag: its name in 奖品图片; empty for none.
    std::array<QString, 4> pictures;
    // The further levels' pictures, by the level's name.
    QHash<QString, QString> extraPictures;
    bool confirmed = false; // 奖项设置 was confirmed (or the plan came from a continued event)
    // The levels beyond the three, numbered 4, 5, … in the order they are drawn.
    QList<Record::ExtraLevel> extras;
    // Every level's number in the order they are drawn; empty: 三等奖, 二等奖, 一等奖.
    QList<int> order;

    QString company() const { return fields[7]; }
    QString activity() const { return fields[8]; }
    // The level's prize, by nflag (1 first … 3 third, then the further levels).
    QString prize(int flag) const;
    QString picture(int flag) const
    {
        if (flag >= 0 && flag < int(pictures.size()))
            return pictures[size_t(flag)];
        const Record::ExtraLevel *level = extra(flag);
        return level ? extraPictures.value(level->name) : QString();
    }
    // Whether every count field holds something.
    bool countsFilled() const;
    // The counters c1 c2 c3 g1 g2 g3 n1 n2 n3 as the roster load converts them: nullopt from the
    // first text that does not convert.
    std::array<std::optional<qint16>, 9> counters() const;
    // The order the levels are drawn in: `order`, or 3, 2, 1 followed by the further levels.
    QList<int> drawOrder() const;
    // Whether the plan holds only the three levels in their own order: the files stay as they
    // have always been.
    bool isClassic() const { return extras.isEmpty() && drawOrder() == QList<int>{3, 2, 1}; }
    const Record::ExtraLevel *extra(int number) const;
    QString levelName(int number) const;
};
