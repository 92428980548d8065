#pragma once

#include <QRegularExpression>
#include <QStringList>

#include "platform/text_codec.h"

// Reads a results file back into its header and round blocks, checking its shape on the way.
struct ResultsBlock
{
    QString marker;
    QString level;
    int round = 0;
    QStringList winners; // a redraw's replacements
    bool redraw = false;
    QStringList absent; // a redraw's "未到场：" lines, without the prefix
};

struct ResultsRead
{
    QStringList header;
    QList<ResultsBlock> blocks;
    QString error; // empty when the file has the expected shape
    bool crLfOnly = true;
};

inline ResultsRead readResults(const QByteArray &bytes)
{
    ResultsRead read;
    read.crLfOnly =
        bytes.count("\r\n") == bytes.count('\n') && bytes.count('\r') == bytes.count('\n');
    const QStringList lines = TextCodec::splitLines(TextCodec::decode(bytes));
    if (lines.size() < 14) {
        read.error = QStringLiteral("short header");
        return read;
    }
    // The header: 14 lines with the three levels, one more for each further level.
    qsizetype k = lines.indexOf(QStringLiteral("现场特设奖品如下："));
    while (k >= 0 && k < lines.size() && !lines[k].isEmpty())
        ++k;
    k += 2; // the header ends with two empty lines
    if (k < 2 || k > lines.size()) {
        read.error = QStringLiteral("no prize list in the header");
        return read;
    }
    read.header = lines.mid(0, k);
    // A level's marker is two of one character: ★★, ◆◆, ●● for the three, its own for others.
    static const QRegularExpression heading(
        QStringLiteral("^((.)\\2) (.+)第 (\\d+) 次(抽奖|补抽)结果：((.)\\7)$"));
    while (k < lines.size()) {
        const auto m = heading.match(lines[k]);
        if (!m.hasMatch() || m.captured(1) != m.captured(6)) {
            read.error = QStringLiteral("line %1 is no round heading: %2").arg(k + 1).arg(lines[k]);
            return read;
        }
        if (k + 1 >= lines.size() || !lines[k + 1].isEmpty()) {
            read.error = QStringLiteral("no blank line after heading at %1").arg(k + 1);
            return read;
        }
        ResultsBlock block{m.captured(1),
                           m.captured(3),
                           m.captured(4).toInt(),
                           {},
                           m.captured(5) == QStringLiteral("补抽"),
                           {}};
        k += 2;
        static const QString absentPrefix = QStringLiteral("未到场：");
        while (block.redraw && k < lines.size() && lines[k].startsWith(absentPrefix))
            block.absent.append(lines[k++].mid(absentPrefix.size()));
        while (k < lines.size() && !lines[k].isEmpty())
            block.winners.append(lines[k++]);
        if (k >= lines.size()) {
            read.error =
                QStringLiteral("block %1 has no closing blank line").arg(read.blocks.size() + 1);
            return read;
        }
        ++k; // the closing blank line
        if (block.winners.isEmpty()) {
            // A round with no winner has one more blank line.
            if (k < lines.size() && lines[k].isEmpty())
                ++k;
        }
        read.blocks.append(block);
    }
    return read;
}
