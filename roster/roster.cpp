/*
 * Turns a plain roster file into the draw's pool. A line without the separator is one entry; a
 * line with separators gives one entry for each part that shows a character; lines of spaces or
 * only white space give none. buildPool keeps the entries and the accepted lines side by side, and
 * the bytes overload first decodes and splits the file through TextCodec. loadFileLines fills a
 * caller's list and falls back to the failure lines.
 */
#include "roster/roster.h"

#include <QDir>

#include "platform/text_codec.h"

namespace Roster {

QStringList loadFailureLines()
{
    return {QStringLiteral("加载文件加载错误"), QString(),
            QStringLiteral("请确认根目录存在"), QString(),
            QStringLiteral("参与抽奖名单.vok"), QString(),
            QStringLiteral("如果没有，请建立")};
}

void loadFileLines(const QString &path, QStringList &lines)
{
    QStringList read;
    if (!TextCodec::readLines(path, read)) {
        lines = loadFailureLines();
        return;
    }
    // An empty read keeps the caller's earlier lines.
    if (!read.isEmpty())
        lines = std::move(read);
}

bool isBlank(const QString &line)
{
    for (const QChar c : line) {
        if (c != u' ')
            return false;
    }
    return true;
}

bool isNobody(QStringView part)
{
    for (const QChar c : part) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

Pool buildPool(const QStringList &lines)
{
    Pool pool;
    for (const QString &line : lines) {
        if (isBlank(line))
            continue;
        if (!line.contains(kSeparator)) {
            if (isNobody(line))
                continue;
            pool.accepted.append(line);
            pool.entries.append(line); // shares the line's text, no copy
            continue;
        }
        // Only the parts with a character to show are people; a line of none is no line.
        const qsizetype before = pool.entries.size();
        // Parts keep their own spaces: "a |b| " gives the entries "a " and "b", and the line is
        // accepted once.
        for (const QStringView part : QStringView(line).split(kSeparator)) {
            if (!isNobody(part))
                pool.entries.append(part.toString());
        }
        if (pool.entries.size() > before)
            pool.accepted.append(line);
    }
    return pool;
}

Pool buildPool(const QByteArray &rosterBytes)
{
    return buildPool(TextCodec::splitLines(TextCodec::decode(rosterBytes)));
}

QStringList poolEntries(const QByteArray &rosterBytes)
{
    return buildPool(rosterBytes).entries;
}

QString emptyRefusal(const QString &path)
{
    return QStringLiteral("名单文件中没有可以抽奖的人：") + QDir::toNativeSeparators(path);
}

} // namespace Roster
