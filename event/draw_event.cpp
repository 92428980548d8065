#include "event/draw_event.h"

#include <QStringListModel>

#include "event/prize_levels.h"
#include "event/random_pick.h"
#include "record/results_file.h"
#include "roster/roster_sheet.h"

DrawEvent::DrawEvent(QObject *parent)
    : QObject(parent), m_log(new QStringListModel(this)), m_accepted(new QStringListModel(this))
{
    setObjectName(QStringLiteral("event"));
    const char16_t *texts[] = {u"读取验证数据", u"三等奖", u"二等奖",     u"一等奖",  u"奖项设置",
                               u"补抽",         u"关闭",   u"启动抽奖机", u"重要说明"};
    for (size_t k = 0; k < m_buttons.size(); ++k)
        m_buttons[k].text = QString::fromUtf16(texts[k]);
}

DrawEvent::~DrawEvent()
{
    record.close();
}

void DrawEvent::appendLog(const QString &line)
{
    const int row = m_log->rowCount();
    m_log->insertRows(row, 1);
    m_log->setData(m_log->index(row), line);
}

void DrawEvent::setEnabled(int number, bool enabled)
{
    Button &b = m_buttons[size_t(number - 1)];
    if (b.enabled == enabled)
        return;
    b.enabled = enabled;
    emit buttonChanged(number);
}

void DrawEvent::setText(int number, const QString &text)
{
    Button &b = m_buttons[size_t(number - 1)];
    if (b.text == text)
        return;
    b.text = text;
    emit buttonChanged(number);
}

void DrawEvent::press(int number)
{
    if (number >= 1 && number <= kButtons && isEnabled(number))
        emit pressed(number);
}

int DrawEvent::presenterButton(bool rolling, bool redrawWindowOpen) const
{
    if (redrawWindowOpen)
        return 0; // no level starts behind the operator's 补抽 window
    if (redraw.rolling)
        return 6;
    if (rolling && nflag != 0)
        return levelButton(nflag);
    int open = 0;
    for (int flag = 1; flag <= 3; ++flag) {
        if (!isEnabled(levelButton(flag)))
            continue;
        if (open)
            return 0; // more than one level to choose from: the operator chooses
        open = levelButton(flag);
    }
    return open;
}

qint16 &DrawEvent::roundsLeft(int flag)
{
    return flag == 1 ? g1 : flag == 2 ? g2 : g3;
}

qint16 DrawEvent::roundsConfigured(int flag) const
{
    return flag == 1 ? c1 : flag == 2 ? c2 : c3;
}

qint16 DrawEvent::winnersPerRound(int flag) const
{
    return flag == 1 ? n1 : flag == 2 ? n2 : n3;
}

qint32 DrawEvent::eligibleUpperBound(int level) const
{
    if (mayWin.empty())
        return iCount;
    return RosterSheet::eligibleCount(poolOrigin, mayWin, level) - 1;
}

qint32 DrawEvent::rollCount() const
{
    if (redraw.rolling)
        return qint32(redraw.absent.size());
    return nflag != 0 ? winnersPerRound(nflag) : 0;
}

std::vector<qint32> DrawEvent::GetRndNotRepeat(qint32 NumMin, qint32 NumMax, qint32 n)
{
    return pickDistinct(NumMin, NumMax, n, RandomSource::shared(), i);
}

QStringList DrawEvent::pickRoll()
{
    lastPicks.clear();
    QStringList texts;
    if (nflag == 0 && !redraw.rolling)
        return texts;
    if (mayWin.empty()) {
        const std::vector<qint32> picks = GetRndNotRepeat(0, qint32(ST.size()) - 1, rollCount());
        lastPicks.assign(picks.begin() + 1, picks.end());
    } else {
        // Only those whose group may win the level rolling.
        const int level = redraw.rolling ? redraw.level : nflag;
        const std::vector<qint32> eligible =
            RosterSheet::eligiblePositions(poolOrigin, mayWin, level);
        const std::vector<qint32> picks =
            GetRndNotRepeat(0, qint32(eligible.size()) - 1, rollCount());
        for (auto pick = picks.begin() + 1; pick < picks.end(); ++pick)
            lastPicks.push_back(eligible[size_t(*pick)]);
    }
    for (qint32 index : lastPicks)
        texts.append(ST[index]);
    return texts;
}

QList<Journal::Winner> DrawEvent::shownWinners() const
{
    QList<Journal::Winner> winners;
    for (qint32 index : lastPicks)
        winners.append({ST[index], poolOrigin[size_t(index)]});
    return winners;
}

void DrawEvent::takeShownFromPool()
{
    // The winners leave the pool by the very entries the last tick showed.
    removeIndices(ST, lastPicks);
    removeIndices(poolOrigin, lastPicks);
    lastPicks.clear();
    iCount = qint32(ST.size()) - 1;
}

bool DrawEvent::rollCanStop() const
{
    return rollTicked && rollClock.isValid() && rollClock.elapsed() >= minimumRollMs;
}

void DrawEvent::releaseOtherLevels(const PrizeLevel &level)
{
    for (int other : level.others) {
        if (roundsLeft(other) > 0)
            setEnabled(levelButton(other), true);
    }
}

void DrawEvent::replaceStanding(const QList<Journal::Winner> &absent,
                                const QList<Journal::Winner> &replacements)
{
    for (qsizetype k = 0; k < absent.size() && k < replacements.size(); ++k) {
        for (auto &[winner, replaced] : redraw.standing) {
            if (winner.index == absent[k].index) {
                winner = replacements[k];
                replaced = true;
                break;
            }
        }
    }
}

QString DrawEvent::standingText() const
{
    QStringList texts;
    for (const auto &[winner, replaced] : redraw.standing)
        texts.append(replaced ? winner.text + QStringLiteral("（补）") : winner.text);
    return Results::winnersText(texts);
}
