#pragma once

#include <QIdentityProxyModel>
#include <QStringList>

// The operator's log as the console shows it: each line with the time it was added and its level
// ("21:04:37 三等奖  张三"). Lines of a continued event, added before this run, carry no time.
class TimedLog : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit TimedLog(QAbstractItemModel *log, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    // The level a heading line names ("三等奖第 2 次抽奖：" names 三等奖), or empty.
    static QString levelOf(const QString &line);

private:
    void noteRows(int first, int last, const QString &time);

    QStringList m_times; // one per line of the log
};
