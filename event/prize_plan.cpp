/*
 * Answers questions about the confirmed plan: the three classic levels read their prizes and
 * counters from the numbered text fields, further levels come from the extras list, and the draw
 * order falls back to 3, 2, 1 then the extras when none is set.
 */
#include "event/prize_plan.h"

#include "platform/numeric_text.h"

QString PrizePlan::prize(int flag) const
{
    if (Record::isClassicLevel(flag))
        return fields[size_t(8 + flag)];
    const Record::ExtraLevel *level = extra(flag);
    return level ? level->prize : QString();
}

bool PrizePlan::countsFilled() const
{
    for (int field = 1; field <= 6; ++field) {
        if (fields[size_t(field)].isEmpty())
            return false;
    }
    return true;
}

std::array<std::optional<qint16>, 9> PrizePlan::counters() const
{
    // c1 c2 c3 g1 g2 g3 n1 n2 n3: the rounds twice (configured and left), then the winners.
    constexpr int kFields[] = {1, 3, 5, 1, 3, 5, 2, 4, 6};
    std::array<std::optional<qint16>, 9> counts;
    for (size_t k = 0; k < counts.size(); ++k)
        counts[k] = NumericText::toInt16(fields[size_t(kFields[k])]);
    return counts;
}

QList<int> PrizePlan::drawOrder() const
{
    if (!order.isEmpty())
        return order;
    QList<int> levels{3, 2, 1};
    for (const Record::ExtraLevel &level : extras)
        levels.append(level.number);
    return levels;
}

const Record::ExtraLevel *PrizePlan::extra(int number) const
{
    for (const Record::ExtraLevel &level : extras) {
        if (level.number == number)
            return &level;
    }
    return nullptr;
}

QString PrizePlan::levelName(int number) const
{
    const Record::ExtraLevel *level = extra(number);
    return level ? level->name : Record::levelName(number);
}
