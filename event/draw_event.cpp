#include "event/draw_event.h"

#include <QStringListModel>
#include <numeric>

#include "event/event_log.h"
#include "event/prize_levels.h"
#include "event/random_pick.h"
#include "record/draw_replay.h"
#include "record/keyed_draw.h"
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
    if (drawsPresentOnly(level)) // among everyone checked in now
        return qint32(presentPositions(level, checkIns.count()).size()) - 1;
    if (mayWin.empty())
        return iCount;
    return RosterSheet::eligibleCount(poolOrigin, mayWin, level) - 1;
}

std::vector<qint32> DrawEvent::drawablePositions(int level) const
{
    if (rollPresent < 0)
        return RosterSheet::eligiblePositions(poolOrigin, mayWin, level);
    return presentPositions(level, rollPresent);
}

std::vector<qint32> DrawEvent::presentPositions(int level, qint64 count) const
{
    std::vector<qint32> present;
    const QList<Journal::CheckIn> &list = checkIns.list();
    for (qsizetype k = 0; k < list.size() && k < count; ++k)
        present.push_back(qint32(list[k].position));
    return RosterSheet::eligiblePositionsAmong(poolOrigin, mayWin, level, present);
}

void DrawEvent::openCheckIn()
{
    if (!checkInOpened)
        presentOnly = {true, true, true};
    checkInOpened = true;
}

DrawEvent::CheckInOutcome DrawEvent::checkIn(const QString &id, const QString &name,
                                             const QString &phone)
{
    using Kind = CheckInOutcome::Kind;
    CheckInOutcome outcome;
    if (str2.isEmpty() || !record.isOpen()) {
        outcome.kind = Kind::Closed;
        return outcome;
    }
    const QList<qint64> found = checkIns.find(id, name);
    if (found.isEmpty())
        return outcome; // NotFound
    // Two entries of the same ID and name: the first not yet checked in.
    qint64 position = -1;
    for (const qint64 candidate : found) {
        if (checkIns.ordinalOf(candidate) < 0) {
            position = candidate;
            break;
        }
    }
    if (position < 0) {
        const Journal::CheckIn &first = checkIns.list()[checkIns.ordinalOf(found.first())];
        outcome.kind = Kind::AlreadyCheckedIn;
        outcome.entryText = checkIns.entryText(found.first());
        outcome.time = first.time;
        return outcome;
    }
    if (!phone.isEmpty() && checkIns.phoneUsed(phone)) {
        outcome.kind = Kind::PhoneUsed;
        return outcome;
    }
    Journal::CheckIn checkIn;
    checkIn.position = position;
    checkIn.phone = phone;
    if (!record.recordCheckIn(position, phone, &checkIn.time)) {
        outcome.kind = Kind::NotSaved;
        return outcome;
    }
    checkIns.add(checkIn);
    outcome.kind = Kind::CheckedIn;
    outcome.entryText = checkIns.entryText(position);
    outcome.time = checkIn.time;
    emit checkInsChanged();
    return outcome;
}

qint32 DrawEvent::rollCount() const
{
    if (redraw.rolling)
        return qint32(redraw.absent.size());
    return nflag != 0 ? winnersPerRound(nflag) : 0;
}

std::vector<qint32> DrawEvent::GetRndNotRepeat(qint32 NumMin, qint32 NumMax, qint32 n)
{
    if (seed.isEmpty())
        return pickDistinct(NumMin, NumMax, n, RandomSource::shared(), i);
    // Each call is reseeded from the event's seed, the roll and the tick.
    KeyedDraw::TickStream stream(seed, rollNumber, tickNumber);
    return KeyedDraw::distinctValues(
        NumMin, NumMax, n, [&stream] { return stream.next(); }, i);
}

bool DrawEvent::setPublicNumbers(const QString &text)
{
    if (!publicNumbersOpen())
        return false;
    const QString trimmed = text.trimmed();
    if (!record.recordPublicNumbers(trimmed))
        return false;
    publicNumbers = trimmed;
    return true;
}

void DrawEvent::revealSecret()
{
    record.reveal(secret);
}

QString DrawEvent::commitmentCode() const
{
    return commitment.isEmpty() ? QString() : Record::codeOf(commitment.toLatin1());
}

QStringList DrawEvent::pickRoll()
{
    lastPicks.clear();
    QStringList texts;
    if (nflag == 0 && !redraw.rolling)
        return texts;
    ++tickNumber;
    if (mayWin.empty() && rollPresent < 0) {
        const std::vector<qint32> picks = GetRndNotRepeat(0, qint32(ST.size()) - 1, rollCount());
        lastPicks.assign(picks.begin() + 1, picks.end());
    } else {
        // Only those whose group may win the level rolling (and who were present at its start).
        const int level = redraw.rolling ? redraw.level : nflag;
        const std::vector<qint32> eligible = drawablePositions(level);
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

DrawEvent::LevelClick DrawEvent::clickLevel(const PrizeLevel &level, bool rolling)
{
    const int flag = level.flag;
    LevelsBeforeRoll before;
    for (int f = 1; f <= 3; ++f)
        before.enabled[size_t(f - 1)] = isEnabled(levelButton(f));
    before.nflag = nflag;
    nflag = qint16(flag);
    for (int other : level.others)
        setEnabled(levelButton(other), false);

    const bool poolTooSmall = !(eligibleUpperBound(flag) > winnersPerRound(flag));
    if (!levelCanStart(flag)) {
        LevelClick refused;
        if (poolTooSmall) {
            refused.refusal = iCount > 0 ? QStringLiteral("参与抽奖人数小于奖项数量，不用进行抽奖，"
                                                          "请重新检查读入抽奖名单或者奖项设置！")
                                         : QStringLiteral("请加载抽奖名单数据！");
        }
        // A refused click must not lock the other levels for the rest of the event.
        nflag = 0;
        releaseOtherLevels(level);
        return refused;
    }
    if (button(levelButton(flag)).text == level.name && !rolling) {
        beforeRoll = before;
        return {LevelClick::Kind::Start, QString()};
    }
    return {LevelClick::Kind::Stop, QString()};
}

bool DrawEvent::levelCanStart(int flag) const
{
    return eligibleUpperBound(flag) > winnersPerRound(flag) && roundsLeft(flag) > 0;
}

void DrawEvent::beginRoll(const PrizeLevel &level)
{
    // The last round's winners can no longer be redrawn once the next roll starts.
    redraw = Redraw();
    setEnabled(6, false);
    rollTicked = false;
    rollClock.start();
    setText(levelButton(level.flag), QStringLiteral("停止"));
    fixSeed();
    ++rollNumber;
    tickNumber = 0;
    rollPresent = drawsPresentOnly(level.flag) ? checkIns.count() : -1;
    record.recordRoll(level.flag, recordedRoll());
}

DrawEvent::Stop DrawEvent::recordStop(const PrizeLevel &level)
{
    Stop stop;
    stop.round = roundsConfigured(level.flag) - roundsLeft(level.flag) + 1;
    // The winners are the entries the last tick showed, by their loaded positions. Nothing of
    // the stop counts unless its record reached the disk.
    stop.winners = shownWinners();
    stop.counted = record.recordRound(level.flag, stop.round, stop.winners, recordedRoll(),
                                      recordedTick(), rollPresent);
    setText(levelButton(level.flag), level.name);
    if (!stop.counted) {
        lastPicks.clear();
        for (int flag = 1; flag <= 3; ++flag)
            setEnabled(levelButton(flag), beforeRoll.enabled[size_t(flag - 1)]);
        nflag = beforeRoll.nflag;
    }
    return stop;
}

void DrawEvent::countStop(const PrizeLevel &level, const Stop &stop, const QStringList &shownLines)
{
    qint16 &left = roundsLeft(level.flag);
    left = qint16(left - 1);
    appendLog(level.logStart + QString::number(stop.round) + QStringLiteral(" 次抽奖："));
    for (i = 0; i < shownLines.size(); ++i)
        appendLog(shownLines[i]);
    takeShownFromPool();
    redraw.level = level.flag;
    redraw.round = stop.round;
    redraw.winners = stop.winners;
    for (const Journal::Winner &w : stop.winners)
        redraw.standing.append({w, false});
    // Open during the end's pause too.
    setEnabled(6, !redraw.winners.isEmpty());
}

void DrawEvent::closeLevel(const PrizeLevel &level)
{
    setEnabled(levelButton(level.flag), false);
    releaseOtherLevels(level);
}

void DrawEvent::fixSeed()
{
    if (!secret.isEmpty() && seed.isEmpty())
        seed = DrawReplay::seedOf(m_start, secret, publicNumbers);
}

void DrawEvent::unlock()
{
    // The seed is fixed now: the public numbers confirmed until this moment are in it.
    fixSeed();
    if (continued) {
        // A level begun before the interruption is finished before another starts.
        for (int level = 1; level <= 3; ++level) {
            setEnabled(levelButton(level),
                       levelInProgress ? level == levelInProgress : roundsLeft(level) > 0);
        }
        setEnabled(6, !redraw.winners.isEmpty());
    } else {
        for (int number : {2, 3, 4})
            setEnabled(number, true);
    }
    setEnabled(8, false);
}

bool DrawEvent::beginRedraw(const QList<int> &ticked)
{
    if (eligibleUpperBound(redraw.level) + 1 < ticked.size())
        return false;
    redraw.absent.clear();
    for (int position : ticked) {
        if (position >= 0 && position < redraw.winners.size())
            redraw.absent.append(redraw.winners[position]);
    }
    if (redraw.absent.isEmpty())
        return true;
    redraw.rolling = true;
    for (int flag = 1; flag <= 3; ++flag) {
        const int number = levelButton(flag);
        redraw.levelsEnabled[size_t(flag - 1)] = isEnabled(number);
        setEnabled(number, false);
    }
    setText(6, QStringLiteral("停止"));
    rollTicked = false;
    rollClock.start();
    fixSeed();
    ++rollNumber;
    tickNumber = 0;
    rollPresent = drawsPresentOnly(redraw.level) ? checkIns.count() : -1;
    if (!seed.isEmpty())
        record.recordRedrawRoll(redraw.level, redraw.round, rollNumber);
    return true;
}

bool DrawEvent::recordRedrawStop(QList<Journal::Winner> *replacements)
{
    *replacements = shownWinners();
    const bool recorded =
        record.recordRedraw(redraw.level, redraw.round, redraw.absent, *replacements,
                            recordedRoll(), recordedTick(), rollPresent);
    setText(6, QStringLiteral("补抽"));
    redraw.rolling = false;
    for (int flag = 1; flag <= 3; ++flag)
        setEnabled(levelButton(flag), redraw.levelsEnabled[size_t(flag - 1)]);
    if (!recorded) {
        // Not counted: the same absent winners can be redrawn again once the disk is mended.
        lastPicks.clear();
        redraw.absent.clear();
        setEnabled(6, true);
        return false;
    }
    Journal::Entry entry;
    entry.kind = Journal::Entry::Kind::Redraw;
    entry.level = redraw.level;
    entry.round = redraw.round;
    entry.absent = redraw.absent;
    entry.winners = *replacements;
    for (const QString &line : EventLog::linesOf(entry))
        appendLog(line);
    // The replacements leave the pool; the absent winners were drawn and stay out of it.
    takeShownFromPool();
    // The round as it now stands; a replacement who is absent too can be redrawn in turn.
    replaceStanding(redraw.absent, *replacements);
    redraw.winners = *replacements;
    redraw.absent.clear();
    setEnabled(6, !redraw.winners.isEmpty());
    return true;
}

void DrawEvent::takePool(const QString &resultsPath, Roster::Pool pool, const QStringList &groups,
                         const Journal::EventStart &start, Roster::PackedTexts ids)
{
    // A new event starts with nobody checked in; check-in itself stays as open as it was.
    checkIns.reset(pool.entries, std::move(ids));
    rollPresent = -1;
    str2 = resultsPath;
    m_start = start;
    commitment = start.commitment;
    seed.clear();
    rollNumber = tickNumber = 0;
    rosterPath = start.rosterPath;
    rosterSha256 = start.rosterSha256;
    m_accepted->setStringList(pool.accepted);
    ST = std::move(pool.entries);
    iCount = qint32(ST.size()) - 1;
    poolOrigin.resize(size_t(ST.size()));
    std::iota(poolOrigin.begin(), poolOrigin.end(), 0);
    mayWin = RosterSheet::mayWinMasks(groups, start.rules);
    setEnabled(1, false);
    setEnabled(5, false);
}

void DrawEvent::load(const QString &resultsPath, Roster::Pool pool, const QStringList &groups,
                     const Journal::EventStart &start, Roster::PackedTexts ids)
{
    const bool anyone = !pool.accepted.isEmpty();
    takePool(resultsPath, std::move(pool), groups, start, std::move(ids));
    setEnabled(8, anyone);
}

void DrawEvent::setCounters(const std::array<std::optional<qint16>, 9> &counts)
{
    qint16 *const counters[] = {&c1, &c2, &c3, &g1, &g2, &g3, &n1, &n2, &n3};
    for (size_t k = 0; k < counts.size(); ++k) {
        if (!counts[k])
            return; // the remaining counters stay as they were
        *counters[k] = *counts[k];
    }
}

void DrawEvent::continueFrom(const Record::UnfinishedEvent &event, Roster::Pool pool,
                             const QStringList &groups, Roster::PackedTexts ids)
{
    const Journal::EventStart &start = *event.history.start;
    continued = true;
    takePool(event.resultsPath, std::move(pool), groups, start, std::move(ids));
    // Everyone checked in stays so; an event with check-ins draws among those present again.
    checkIns.restore(event.history.checkIns);
    if (!event.history.checkIns.isEmpty())
        openCheckIn();
    // The same secret and numbers, and roll numbers that never repeat.
    secret = Record::secretOf(event.history, event.resultsPath);
    publicNumbers = event.history.publicNumbers;
    rollNumber = event.history.lastRoll;

    // The pool less everyone who won, by their loaded positions.
    std::vector<qint32> won;
    for (qint64 index : event.history.wonIndices())
        won.push_back(qint32(index));
    removeIndices(ST, won);
    removeIndices(poolOrigin, won);
    iCount = qint32(ST.size()) - 1;

    qint16 *const configured[] = {&c1, &c2, &c3};
    qint16 *const left[] = {&g1, &g2, &g3};
    qint16 *const perRound[] = {&n1, &n2, &n3};
    levelInProgress = 0;
    for (int level = 1; level <= 3; ++level) {
        const qint16 c = start.configuredRounds(level);
        const int drawn = event.history.roundsDrawn(level);
        *configured[level - 1] = c;
        *left[level - 1] = qint16(c - drawn);
        *perRound[level - 1] = start.winnersPerRound(level);
        if (drawn > 0 && drawn < c)
            levelInProgress = level;
    }

    // The last counted round as it stands, for the stage after the unlock. Its last stop's names
    // can still be redrawn, as before the interruption, unless a level's roll had started since.
    redraw = Redraw();
    lastStopWasRedraw = false;
    if (!event.history.entries.isEmpty()) {
        const Journal::Entry &last = event.history.entries.last();
        redraw.level = last.level;
        redraw.round = last.round;
        lastStopWasRedraw = last.kind == Journal::Entry::Kind::Redraw;
        if (!event.history.rolledAfterLastStop)
            redraw.winners = last.winners;
        for (const Journal::Entry &entry : event.history.entries) {
            if (entry.level != last.level || entry.round != last.round)
                continue;
            if (entry.kind == Journal::Entry::Kind::Round) {
                for (const Journal::Winner &w : entry.winners)
                    redraw.standing.append({w, false});
            } else {
                replaceStanding(entry.absent, entry.winners);
            }
        }
    }

    QStringList log;
    for (const Journal::Entry &entry : event.history.entries)
        log.append(EventLog::linesOf(entry));
    m_log->setStringList(log);
    setEnabled(8, true);
}
