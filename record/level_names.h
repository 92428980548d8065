#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The prize levels by number: 1 first, 2 second, 3 third prize as always; 4, 5, … the plan's
// further levels in the plan's order, then each 临时加奖 at the next number free.
namespace Record {

inline bool isClassicLevel(int level)
{
    return level >= 1 && level <= 3;
}

// "一等奖", "二等奖", "三等奖".
QString levelName(int level);
// "●●", "◆◆", "★★"; a further level's marker is two of its own character (never ★, ◆ or ●).
QString levelMarker(int level);

// A level beyond the three: from the settings file's own section, or added during the event
// (临时加奖).
struct ExtraLevel
{
    int number = 0;
    QString name;
    qint16 rounds = 0;  // 抽奖次数 (grown by 临时加奖 of its name)
    qint16 winners = 0; // 每次中奖人数
    QString prize;
    // Added during the event: the groups of a sheet's 类别 column that may not win it, and
    // whether it draws only among those checked in.
    bool added = false;
    QStringList excluded;
    bool presentOnly = false;
    bool operator==(const ExtraLevel &) const = default;
};

// The names of every level an event has: the three, and its further levels.
class LevelNames
{
public:
    LevelNames() = default;
    explicit LevelNames(const QList<ExtraLevel> &extras);
    void add(const ExtraLevel &level);
    QString name(int level) const;
    QString marker(int level) const;
    bool isKnown(int level) const;

private:
    QList<ExtraLevel> m_extras;
};

} // namespace Record
