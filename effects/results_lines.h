#pragma once

#include <QList>
#include <QStringList>

#include "record/event_journal.h"
#include "record/level_names.h"

// The results file's lines as the caption scrolls them, read with the event's own record: which
// line names which winner.
namespace ResultsLines {

// The loaded position of the winner each of `lines` names, -1 for every other line (the header,
// headings, empty lines, "未到场：" lines). `entries`: the rounds and redraws that count, in the
// order of their blocks in the file. Each entry's block is found whole among the lines (after the
// one before it); a block not found there gives none of its lines a winner. A winner a later
// 补抽 found absent is no winner any more: their line gets none either.
QList<qint64> winnerPositions(const QStringList &lines, const QList<Journal::Entry> &entries,
                              const Record::LevelNames &names);

} // namespace ResultsLines
