/*
 * Rereads the journal of a results file and drops each record's chain members before the caller's
 * change sees the record. It then re-encodes every record with seq counted from 0 and prev taken
 * from the record before, and overwrites the file.
 */
#include "support/journal_forgery.h"

#include <QFile>
#include <QJsonDocument>

#include "record/event_journal.h"

bool rewriteJournal(const QString &resultsPath, const std::function<void(QJsonObject &)> &change)
{
    QFile file(Journal::journalPathFor(resultsPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QByteArray out;
    QByteArray prev;
    qint64 seq = 0;
    for (const QByteArray &line : lines) {
        // Blank lines, such as the one after the final newline, are skipped and use up no seq.
        if (line.isEmpty())
            continue;
        QJsonObject o = QJsonDocument::fromJson(line).object();
        for (const char *member : {"seq", "prev", "hash"})
            o.remove(QLatin1String(member));
        change(o);
        out += Journal::encode(o, seq++, prev, &prev);
    }
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}
