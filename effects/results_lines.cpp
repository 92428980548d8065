#include "effects/results_lines.h"

#include <QSet>

#include "platform/text_codec.h"
#include "record/event_record.h"

namespace ResultsLines {

namespace {

// Where `block` lies whole among `lines`, from `from` on; -1 when nowhere.
qsizetype find(const QStringList &lines, const QStringList &block, qsizetype from)
{
    if (block.isEmpty())
        return -1;
    for (qsizetype at = lines.indexOf(block.first(), from);
         at >= 0 && at + block.size() <= lines.size(); at = lines.indexOf(block.first(), at + 1)) {
        bool whole = true;
        for (qsizetype k = 1; k < block.size() && whole; ++k)
            whole = lines[at + k] == block[k];
        if (whole)
            return at;
    }
    return -1;
}

} // namespace

QList<qint64> winnerPositions(const QStringList &lines, const QList<Journal::Entry> &entries,
                              const Record::LevelNames &names)
{
    QList<qint64> positions(lines.size(), -1);
    QSet<qint64> absent;
    for (const Journal::Entry &entry : entries) {
        for (const Journal::Winner &winner : entry.absent)
            absent.insert(winner.index);
    }
    qsizetype from = 0;
    for (const Journal::Entry &entry : entries) {
        // The block exactly as the record wrote it, read back as the caption reads the file.
        const QStringList block = TextCodec::splitLines(
            TextCodec::decode(Record::blockBytes(entry, names), TextCodec::Encoding::Gb18030));
        // Heading, empty line, the absent (a redraw's), one line per winner, empty line: a
        // winner's text of its own line breaks would not be one line each.
        const qsizetype firstWinner = 2 + entry.absent.size();
        if (block.size() != firstWinner + entry.winners.size() + 1)
            continue;
        const qsizetype at = find(lines, block, from);
        if (at < 0)
            continue;
        for (qsizetype k = 0; k < entry.winners.size(); ++k) {
            const qint64 index = entry.winners[k].index;
            if (index >= 0 && !absent.contains(index))
                positions[at + firstWinner + k] = index;
        }
        from = at + block.size();
    }
    return positions;
}

} // namespace ResultsLines
