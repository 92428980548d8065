#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace Roster {

// How the pool is made from a roster file: a .vok text as it is, or a sheet of HR's with the
// columns the operator chose.
struct Source
{
    enum class Kind { Vok, Xlsx, Csv };
    Kind kind = Kind::Vok;
    int sheet = 0;          // of a workbook, 0-based
    QString sheetName;      // its name, for the reader of the record
    int headerRow = 0;      // the header's row number in the sheet (1-based); 0: its first row
                            // with text. The rows above the header are no people.
    QList<int> textColumns; // joined by one space, in sheet order: a person's text
    int idColumn = -1;      // whose duplicates are refused; -1 none
    int groupColumn = -1;   // the group that decides who may win which level; -1 none
    int photoColumn = -1;   // names each person's photo file in the photo folder; -1 none

    bool isSheet() const { return kind != Kind::Vok; }
    bool operator==(const Source &) const = default;
};

QString kindName(Source::Kind kind); // "vok", "xlsx", "csv"

// Who may win which level: for each level (1 first … 3 third prize), the groups that may not.
// A group not named may win every level, so a group new to the sheet is never shut out.
struct PrizeRules
{
    std::array<QStringList, 3> excluded;

    bool mayWin(int level, const QString &group) const
    {
        return !excluded[size_t(level - 1)].contains(group);
    }
    bool isEmpty() const
    {
        return excluded[0].isEmpty() && excluded[1].isEmpty() && excluded[2].isEmpty();
    }
    bool operator==(const PrizeRules &) const = default;
};

} // namespace Roster
