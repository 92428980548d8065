#include "console/timed_log.h"

#include <QTime>

#include <QRegularExpression>

TimedLog::TimedLog(QAbstractItemModel *log, QObject *parent) : QIdentityProxyModel(parent)
{
    // The prefixes follow the log before the views hear of its new lines.
    connect(log, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                noteRows(first, last, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
            });
    connect(log, &QAbstractItemModel::modelReset, this, [this, log] {
        m_times.clear();
        if (log->rowCount() > 0)
            noteRows(0, log->rowCount() - 1, QStringLiteral("--:--:--"));
    });
    connect(log, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                m_times.remove(first, last - first + 1);
            });
    setSourceModel(log);
    if (log->rowCount() > 0)
        noteRows(0, log->rowCount() - 1, QStringLiteral("--:--:--"));
}

QString TimedLog::levelOf(const QString &line)
{
    // "三等奖第 2 次抽奖：", "总经理加奖第 1 次补抽：": the level's name before "第 ".
    static const QRegularExpression heading(QStringLiteral("^(.+)第 \\d+ 次(抽奖|补抽)：$"));
    const QRegularExpressionMatch match = heading.match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

void TimedLog::noteRows(int first, int last, const QString &time)
{
    for (int row = first; row <= last; ++row)
        m_times.insert(row, time);
}

QVariant TimedLog::data(const QModelIndex &index, int role) const
{
    QVariant value = QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole || index.row() >= m_times.size())
        return value;
    // A line's level is its own heading's, or that of the nearest heading above it.
    QString level;
    for (int row = index.row(); row >= 0 && level.isEmpty(); --row)
        level = levelOf(sourceModel()->index(row, 0).data().toString());
    return m_times[index.row()] + QStringLiteral("  ") + level + QStringLiteral("  ") +
           value.toString();
}
