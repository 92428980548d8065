/*
 * Builds the operator's log lines for one journal entry: a heading naming the level and round,
 * then for a 补抽 each absent winner, then the winners as the results file lays them out.
 */
#include "event/event_log.h"

#include "record/results_file.h"

namespace EventLog {

QStringList linesOf(const Journal::Entry &entry, const Record::LevelNames &names)
{
    const QString start =
        names.name(entry.level) + QStringLiteral("第 ") + QString::number(entry.round);
    QStringList lines;
    if (entry.kind == Journal::Entry::Kind::Round) {
        lines.append(start + QStringLiteral(" 次抽奖："));
    } else {
        lines.append(start + QStringLiteral(" 次补抽："));
        for (const Journal::Winner &w : entry.absent)
            lines.append(QStringLiteral("未到场：") + w.text);
    }
    lines.append(Results::winnerLines(Results::winnersText(Journal::textsOf(entry.winners))));
    return lines;
}

} // namespace EventLog
