#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

#include "roster/roster_sheet.h"
#include "roster/roster_source.h"

// What the operator chose for HR's sheets, kept in the program directory: the columns for each
// header seen, and who may win which level.
namespace RosterChoices {

QString columnsPath(const QString &programDir); // "名单列设置.json"
QString rulesPath(const QString &programDir);   // "中奖类别设置.json"

// The columns chosen last time for a sheet with this very header.
std::optional<Roster::Source> rememberedColumns(const QString &programDir,
                                                const QStringList &header);
// The columns chosen last time for a header among the table's first rows, that row as the
// header: the row chosen then where it still stands, else the header found, else any of them.
std::optional<Roster::Source> rememberedColumns(const QString &programDir,
                                                const RosterSheet::Table &table);
// The saved column choices exist but cannot be read (a write a full disk cut short, say): the
// operator is told and chooses again.
bool columnsUnreadable(const QString &programDir);
// Keeps the choice, its header row included, for the next sheet with this header.
bool rememberColumns(const QString &programDir, const QStringList &header,
                     const Roster::Source &source);

struct Rules
{
    QStringList groups; // the groups of the sheet read last, for the prize settings
    Roster::PrizeRules rules;
    // The rules file exists but cannot be read: its rules are unknown, never "everyone may win
    // everything".
    bool unreadable = false;
};
Rules loadRules(const QString &programDir);
bool saveRules(const QString &programDir, const Rules &rules);

// Rules as the journal and the files keep them: {"1": [...], "2": [...], "3": [...]}.
QJsonObject rulesObject(const Roster::PrizeRules &rules);
std::optional<Roster::PrizeRules> rulesFrom(const QJsonValue &value);

} // namespace RosterChoices
