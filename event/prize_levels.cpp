/*
 * Builds the PrizeLevel records: a fixed table for nflag 1 to 3, a record assembled from an extra
 * level's name and number, and the stage heading made from a level's log start.
 */
#include "event/prize_levels.h"

const PrizeLevel &prizeLevel(int flag)
{
    static const std::array<PrizeLevel, 3> levels = {{
        {1, QStringLiteral("一等奖"), QStringLiteral("一等奖的抽奖正在火热进行中 ……"),
         QStringLiteral("一等奖第 "), QStringLiteral("●●"), false, false, true, true},
        {2, QStringLiteral("二等奖"), QStringLiteral("二等奖的抽奖正在火热进行中 ……"),
         QStringLiteral("二等奖第 "), QStringLiteral("◆◆"), false, false, false, false},
        {3, QStringLiteral("三等奖"), QStringLiteral("三等奖的抽奖正在火热进行中 ……"),
         QStringLiteral("三等奖第 "), QStringLiteral("★★"), true, true, false, false},
    }};
    // flag - 1 indexes the table, so nflag 3 gives the third prize; at() throws std::out_of_range
    // outside 1 to 3.
    return levels.at(size_t(flag - 1));
}

PrizeLevel extraPrizeLevel(const Record::ExtraLevel &level)
{
    return {level.number,
            level.name,
            level.name + QStringLiteral("的抽奖正在火热进行中 ……"),
            level.name + QStringLiteral("第 "),
            Record::levelMarker(level.number),
            false,
            false,
            false,
            false};
}

QString roundHeading(const PrizeLevel &level, int round, bool redraw)
{
    // Level 3, round 2, no redraw gives "三等奖第 2 次抽奖结果".
    return level.logStart + QString::number(round) +
           (redraw ? QStringLiteral(" 次补抽结果") : QStringLiteral(" 次抽奖结果"));
}
