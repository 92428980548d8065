/*
 * Maps prize level numbers to their names and markers. The three classic levels have fixed ones,
 * and LevelNames looks a further level's name up among its extra levels by number before it falls
 * back to levelName.
 */
#include "record/level_names.h"

#include <iterator>

namespace Record {

QString levelName(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("一等奖");
    case 2:
        return QStringLiteral("二等奖");
    // Any number other than 1 and 2 gets the third prize's name; LevelNames::name checks its extra
    // levels before it comes here.
    default:
        return QStringLiteral("三等奖");
    }
}

QString levelMarker(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("●●");
    case 2:
        return QStringLiteral("◆◆");
    case 3:
        return QStringLiteral("★★");
    default:
        break;
    }
    // Characters every Chinese code page has, none like the three levels' own.
    static const char16_t kMarks[] = u"■▲◎☆◇○□△※";
    // The literal's terminating zero is not a mark, hence the minus one. Level 4 takes ■, level 5
    // takes ▲, and level 13 wraps back to ■.
    constexpr int kCount = int(std::size(kMarks)) - 1;
    const QChar mark(kMarks[(level - 4) % kCount]);
    return QString(2, mark);
}

LevelNames::LevelNames(const QList<ExtraLevel> &extras) : m_extras(extras) {}

void LevelNames::add(const ExtraLevel &level)
{
    for (ExtraLevel &known : m_extras) {
        if (known.number == level.number) {
            known = level;
            return;
        }
    }
    m_extras.append(level);
}

QString LevelNames::name(int level) const
{
    for (const ExtraLevel &extra : m_extras) {
        if (extra.number == level)
            return extra.name;
    }
    return levelName(level);
}

QString LevelNames::marker(int level) const
{
    return levelMarker(level);
}

bool LevelNames::isKnown(int level) const
{
    if (isClassicLevel(level))
        return true;
    for (const ExtraLevel &extra : m_extras) {
        if (extra.number == level)
            return true;
    }
    return false;
}

} // namespace Record
