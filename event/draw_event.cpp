#include "event/draw_event.h"

#include <QStringListModel>
#include <memory>
#include <numeric>
#include <utility>

#include "event/event_log.h"
#include "event/levels_open.h"
#include "event/prize_levels.h"
#include "event/public_numbers.h"
#include "event/random_pick.h"
#include "record/draw_replay.h"
#include "record/keyed_draw.h"
#include "record/results_file.h"
#include "roster/roster_sheet.h"
#include "settings/prize_levels_settings.h"

namespace {

constexpr int kTickMs = 60;
const QString kCrLf = QStringLiteral("\r\n");

PressAnswer refused(PressAnswer::Reason reason, int button, const QString &why,
                    const QString &message = QString())
{
    PressAnswer answer;
    answer.kind = PressAnswer::Kind::Refused;
    answer.reason = reason;
    answer.button = button;
    answer.why = why;
    answer.message = message;
    return answer;
}

PressAnswer performed(int button)
{
    PressAnswer answer;
    answer.kind = PressAnswer::Kind::Performed;
    answer.button = button;
    return answer;
}

} // namespace

DrawEvent::DrawEvent(QObject *parent)
    : QObject(parent), m_tickClock(new IntervalTimer(QStringLiteral("rollClock"), 0, false, this)),
      m_endPause(new QTimer(this)), m_log(new QStringListModel(this)),
      m_accepted(new QStringListModel(this))
{
    setObjectName(QStringLiteral("event"));
    m_buttons.resize(size_t(kButtons));
    m_clock = [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
    // At the start only 奖项设置, 关闭 and 重要说明 can be pressed.
    for (int number : {1, 2, 3, 4, 6, 8})
        m_buttons[size_t(number - 1)].enabled = false;
    m_tickClock->setInterval(kTickMs);
    connect(m_tickClock, &IntervalTimer::Timer, this, &DrawEvent::tick);
    m_endPause->setSingleShot(true);
    // A coarse timer may fire 5 % early: the pause is never shorter than its five seconds.
    m_endPause->setTimerType(Qt::PreciseTimer);
    connect(m_endPause, &QTimer::timeout, this, &DrawEvent::onEndPauseOver);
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

int DrawEvent::presenterButton(bool rolling, bool redrawWindowOpen) const
{
    if (redrawWindowOpen)
        return 0; // no level starts behind the operator's 补抽 window
    if (redraw.rolling)
        return 6;
    if (rolling && nflag != 0)
        return levelButton(nflag);
    // A 临时加奖 just announced is drawn next; then the levels in the plan's order. A level
    // that cannot start (too few who may win it) is passed over for one that can.
    QList<int> priority = m_addedFirst;
    priority.append(m_order);
    int firstOpen = 0;
    for (const int flag : priority) {
        if (!isEnabled(levelButton(flag)) || roundsLeft(flag) <= 0)
            continue;
        if (levelCanStart(flag))
            return levelButton(flag);
        if (!firstOpen)
            firstOpen = levelButton(flag);
    }
    return firstOpen;
}

int DrawEvent::openLevelCount() const
{
    int open = 0;
    for (const int flag : m_order)
        open += isEnabled(levelButton(flag)) ? 1 : 0;
    return open;
}

const Record::ExtraLevel *DrawEvent::extraLevel(int flag) const
{
    const qsizetype at = flag - 4;
    return at >= 0 && at < m_extras.size() ? &m_extras[at] : nullptr;
}

qint16 &DrawEvent::roundsLeft(int flag)
{
    if (flag >= 4 && size_t(flag - 4) < m_extraLeft.size())
        return m_extraLeft[size_t(flag - 4)];
    static qint16 none;
    none = 0;
    return flag == 1 ? g1 : flag == 2 ? g2 : flag == 3 ? g3 : none;
}

qint16 DrawEvent::roundsConfigured(int flag) const
{
    if (const Record::ExtraLevel *extra = extraLevel(flag))
        return extra->rounds;
    return flag == 1 ? c1 : flag == 2 ? c2 : flag == 3 ? c3 : 0;
}

qint16 DrawEvent::winnersPerRound(int flag) const
{
    if (const Record::ExtraLevel *extra = extraLevel(flag))
        return extra->winners;
    return flag == 1 ? n1 : flag == 2 ? n2 : flag == 3 ? n3 : 0;
}

PrizeLevel DrawEvent::level(int flag) const
{
    PrizeLevel level;
    if (const Record::ExtraLevel *extra = extraLevel(flag))
        level = extraPrizeLevel(*extra);
    else
        level = prizeLevel(flag);
    level.endsEvent = flag == m_endingLevel;
    // The level that ends the event says where the results are, as the first prize always has.
    level.showsResultsNotice = level.showsResultsNotice || level.endsEvent;
    return level;
}

QString DrawEvent::prizeOf(int flag) const
{
    if (const Record::ExtraLevel *extra = extraLevel(flag))
        return extra->prize;
    return m_plan.prize(flag);
}

const std::vector<quint8> &DrawEvent::masksOf(int level, int *bit) const
{
    *bit = level;
    if (Record::isClassicLevel(level))
        return mayWin;
    static const std::vector<quint8> anyone;
    const auto own = m_extraMayWin.constFind(level);
    *bit = 1;
    return own == m_extraMayWin.cend() ? anyone : *own;
}

qint32 DrawEvent::eligibleUpperBound(int level) const
{
    if (drawsPresentOnly(level)) // among everyone checked in now
        return qint32(presentPositions(level, checkIns.count()).size()) - 1;
    int bit = 0;
    const std::vector<quint8> &masks = masksOf(level, &bit);
    if (masks.empty())
        return iCount;
    return RosterSheet::eligibleCount(poolOrigin, masks, bit) - 1;
}

std::vector<qint32> DrawEvent::drawablePositions(int level) const
{
    if (rollPresent < 0) {
        int bit = 0;
        const std::vector<quint8> &masks = masksOf(level, &bit);
        return RosterSheet::eligiblePositions(poolOrigin, masks, bit);
    }
    return presentPositions(level, rollPresent);
}

void DrawEvent::setPresentOnly(int level, bool only)
{
    if (Record::isClassicLevel(level))
        presentOnly[size_t(level - 1)] = only;
    else
        m_extraPresentOnly[level] = only;
    emit phaseChanged(m_phase); // what the next press would do may change with it
}

bool DrawEvent::isPresentOnly(int level) const
{
    if (Record::isClassicLevel(level))
        return presentOnly[size_t(level - 1)];
    return m_extraPresentOnly.value(level);
}

std::vector<qint32> DrawEvent::presentPositions(int level, qint64 count) const
{
    std::vector<qint32> present;
    const QList<Journal::CheckIn> &list = checkIns.list();
    for (qsizetype k = 0; k < list.size() && k < count; ++k)
        present.push_back(qint32(list[k].position));
    int bit = 0;
    const std::vector<quint8> &masks = masksOf(level, &bit);
    return RosterSheet::eligiblePositionsAmong(poolOrigin, masks, bit, present);
}

void DrawEvent::openCheckIn()
{
    if (!checkInOpened) {
        presentOnly = {true, true, true};
        for (const Record::ExtraLevel &extra : m_extras)
            m_extraPresentOnly[extra.number] = true;
    }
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
    qint32 loop = 0; // the pick's loop counter, as the generator counts it
    if (seed.isEmpty())
        return pickDistinct(NumMin, NumMax, n, RandomSource::shared(), loop);
    // Each call is reseeded from the event's seed, the roll and the tick.
    KeyedDraw::TickStream stream(seed, rollNumber, tickNumber);
    return KeyedDraw::distinctValues(
        NumMin, NumMax, n, [&stream] { return stream.next(); }, loop);
}

bool DrawEvent::setPublicNumbers(const QString &text)
{
    if (!publicNumbersOpen())
        return false;
    const PublicNumbers::Checked checked = PublicNumbers::check(text);
    if (!checked.refusal.isEmpty())
        return false; // the window refuses such text before it comes here
    const QString trimmed = checked.text;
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
    int bit = 0;
    const int rolling = redraw.rolling ? redraw.level : nflag;
    if (masksOf(rolling, &bit).empty() && rollPresent < 0) {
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

qint64 DrawEvent::rollElapsedMs() const
{
    return m_rollStartedMs < 0 ? -1 : m_clock() - m_rollStartedMs;
}

bool DrawEvent::rollCanStop() const
{
    return rollTicked && m_rollStartedMs >= 0 && rollElapsedMs() >= minimumRollMs;
}

void DrawEvent::releaseOtherLevels(const PrizeLevel &level)
{
    for (const int other : m_order) {
        if (other != level.flag && roundsLeft(other) > 0)
            setEnabled(levelButton(other), true);
    }
}

bool DrawEvent::allRoundsDrawn() const
{
    for (const int flag : m_order) {
        if (roundsLeft(flag) > 0)
            return false;
    }
    return true;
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
    for (const int f : m_order)
        before.enabled[f] = isEnabled(levelButton(f));
    before.nflag = nflag;
    nflag = qint16(flag);
    for (const int other : m_order) {
        if (other != flag)
            setEnabled(levelButton(other), false);
    }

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
    m_rollStartedMs = m_clock();
    setText(levelButton(level.flag), QStringLiteral("停止"));
    fixSeed();
    ++rollNumber;
    tickNumber = 0;
    rollPresent = drawsPresentOnly(level.flag) ? checkIns.count() : -1;
    record.recordRoll(level.flag, recordedRoll());
    if (drawsBySlot()) {
        const int round = roundsConfigured(level.flag) - roundsLeft(level.flag) + 1;
        startRanking(level.flag, round, 0, winnersPerRound(level.flag));
    }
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
        for (const int flag : m_order)
            setEnabled(levelButton(flag), beforeRoll.enabled.value(flag));
        nflag = beforeRoll.nflag;
    }
    return stop;
}

void DrawEvent::countStop(const PrizeLevel &level, const Stop &stop, const QStringList &shownLines)
{
    qint16 &left = roundsLeft(level.flag);
    left = qint16(left - 1);
    appendLog(level.logStart + QString::number(stop.round) + QStringLiteral(" 次抽奖："));
    for (const QString &line : shownLines)
        appendLog(line);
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

void DrawEvent::startRanking(int level, int round, int redrawNumber, qint32 count)
{
    // The candidates as the roll starts: the pool less every winner, those who may win the
    // level, and those present when it draws only among them.
    m_rankCandidates = drawablePositions(level);
    std::vector<std::int32_t> positions;
    positions.reserve(m_rankCandidates.size());
    for (const qint32 index : m_rankCandidates)
        positions.push_back(poolOrigin[size_t(index)]);
    const QByteArray key =
        KeyedDraw::slotKey(seed, KeyedDraw::slotLabel(level, round, redrawNumber));
    m_ranking = std::async(std::launch::async, [key, positions = std::move(positions), count] {
        return KeyedDraw::smallestTickets(key, positions, count);
    });
}

void DrawEvent::showSlotWinners()
{
    if (!m_ranking.valid())
        return;
    lastPicks.clear();
    m_shownNames.clear();
    for (const std::int32_t k : m_ranking.get()) {
        const qint32 index = m_rankCandidates[size_t(k)];
        lastPicks.push_back(index);
        m_shownNames.append(ST[index]);
    }
    m_rankCandidates.clear();
}

void DrawEvent::unlock()
{
    // The seed is fixed now: the public numbers confirmed until this moment are in it.
    fixSeed();
    if (continued) {
        // A level begun before the interruption is finished before another starts.
        // The levels open as they were at the interruption (a level begun closes the others
        // until its last round; a 临时加奖 opens its own).
        for (const int level : m_order)
            setEnabled(levelButton(level), m_continuedOpen.open.contains(level));
        setEnabled(6, !redraw.winners.isEmpty());
    } else {
        for (const int level : m_order)
            setEnabled(levelButton(level), Record::isClassicLevel(level) || roundsLeft(level) > 0);
    }
    setEnabled(8, false);
    // A continued event whose last level was drawn shows its results again after the pause.
    if (record.hasEnded())
        startEndPause();
    setPhase(restingPhase());
}

bool DrawEvent::beginRedraw(const QList<int> &ticked)
{
    if (record.hasRevealed() && drawsBySlot())
        return false; // the secret is public: a slot drawn now could be chosen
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
    for (const int flag : m_order) {
        const int number = levelButton(flag);
        redraw.levelsEnabled[flag] = isEnabled(number);
        setEnabled(number, false);
    }
    setText(6, QStringLiteral("停止"));
    rollTicked = false;
    m_rollStartedMs = m_clock();
    fixSeed();
    ++rollNumber;
    tickNumber = 0;
    rollPresent = drawsPresentOnly(redraw.level) ? checkIns.count() : -1;
    if (!seed.isEmpty())
        record.recordRedrawRoll(redraw.level, redraw.round, rollNumber);
    if (drawsBySlot()) {
        startRanking(redraw.level, redraw.round, redraw.redrawsCounted + 1,
                     qint32(redraw.absent.size()));
    }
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
    for (const int flag : m_order)
        setEnabled(levelButton(flag), redraw.levelsEnabled.value(flag));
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
    for (const QString &line : EventLog::linesOf(entry, levelNames()))
        appendLog(line);
    // The replacements leave the pool; the absent winners were drawn and stay out of it.
    takeShownFromPool();
    // The round as it now stands; a replacement who is absent too can be redrawn in turn.
    replaceStanding(redraw.absent, *replacements);
    ++redraw.redrawsCounted;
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
    m_groups = groups;
    m_extraMayWin.clear();
    takeLevels(start.extraLevels, start.drawOrder());
    setEnabled(1, false);
    setEnabled(5, false);
}

void DrawEvent::load(const QString &resultsPath, Roster::Pool pool, const QStringList &groups,
                     const Journal::EventStart &start, Roster::PackedTexts ids,
                     const QByteArray &secret)
{
    this->secret = secret;
    const bool anyone = !pool.accepted.isEmpty();
    takePool(resultsPath, std::move(pool), groups, start, std::move(ids));
    setEnabled(8, anyone);
    setPhase(Phase::Loaded);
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

    // The plan as it stood at the interruption: the start's, with every 临时加奖.
    takeLevels(event.history.extraLevels(), event.history.drawOrder());
    for (const Journal::LevelChange &change : event.history.levelChanges) {
        if (change.isNew)
            ruleAddedLevel(change.added);
    }
    // An event with check-ins draws among those present again, every level alike.
    if (checkInOpened) {
        for (const Record::ExtraLevel &extra : m_extras)
            m_extraPresentOnly[extra.number] = true;
    }
    // The buttons open as they stood, and the 临时加奖 still to be drawn first.
    m_continuedOpen = levelsOpenAfter(event.history);
    m_addedFirst = m_continuedOpen.addedFirst;
    qint16 *const configured[] = {&c1, &c2, &c3};
    qint16 *const perRound[] = {&n1, &n2, &n3};
    for (const int level : m_order) {
        const qint16 c = event.history.configuredRounds(level);
        const int drawn = event.history.roundsDrawn(level);
        if (Record::isClassicLevel(level)) {
            *configured[level - 1] = c;
            *perRound[level - 1] = start.winnersPerRound(level);
        }
        roundsLeft(level) = qint16(c - drawn);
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
                ++redraw.redrawsCounted;
            }
        }
    }

    QStringList log;
    const Record::LevelNames names = levelNames();
    for (const Journal::Entry &entry : event.history.entries)
        log.append(EventLog::linesOf(entry, names));
    m_log->setStringList(log);
    setEnabled(8, true);
    setPhase(Phase::Loaded);
}

// The event's sequence: one decision for every press, the roll's clock, the stop, the end pause.

void DrawEvent::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

void DrawEvent::setPlan(const PrizePlan &plan)
{
    m_plan = plan;
    emit phaseChanged(m_phase); // the views show the levels' prizes
}

void DrawEvent::confirmPlan(PrizePlan plan)
{
    plan.confirmed = true;
    setPlan(plan);
    setEnabled(1, true);
    setEnabled(5, false);
    // The levels' rounds as configured, before any roster: the load sets the same again.
    setCounters(plan.counters());
    takeLevels(plan.extras, plan.drawOrder());
}

void DrawEvent::takeLevels(const QList<Record::ExtraLevel> &extras, const QList<int> &order)
{
    m_extras = extras;
    m_extraLeft.clear();
    for (const Record::ExtraLevel &extra : extras)
        m_extraLeft.push_back(extra.rounds);
    m_order = order;
    m_addedFirst.clear();
    // Once check-in has opened every level draws only among those present unless unticked.
    m_extraPresentOnly.clear();
    for (const Record::ExtraLevel &extra : extras)
        m_extraPresentOnly[extra.number] = checkInOpened;
    // The last of the plan's own order ends the event; a 临时加奖 never does.
    m_endingLevel = 1;
    for (auto flag = order.crbegin(); flag != order.crend(); ++flag) {
        const Record::ExtraLevel *extra = extraLevel(*flag);
        if (!extra || !extra->added) {
            m_endingLevel = *flag;
            break;
        }
    }
    const size_t buttons = size_t(kButtons) + size_t(extras.size());
    while (m_buttons.size() > buttons)
        m_buttons.pop_back();
    while (m_buttons.size() < buttons) {
        const int flag = int(m_buttons.size()) + 1 - kButtons + 3;
        m_buttons.push_back({extraLevel(flag)->name, false});
    }
    for (const Record::ExtraLevel &extra : extras)
        m_buttons[size_t(levelButton(extra.number) - 1)].text = extra.name;
    emit levelsChanged();
}

void DrawEvent::setRedrawWindowOpen(bool open)
{
    m_redrawWindowOpen = open;
    emit phaseChanged(m_phase);
}

void DrawEvent::setQuestionOpen(const QString &waitingFor)
{
    m_question = waitingFor;
    emit phaseChanged(m_phase);
}

void DrawEvent::setStageUnseen(bool unseen)
{
    m_stageUnseen = unseen;
    emit phaseChanged(m_phase);
}

DrawEvent::Phase DrawEvent::restingPhase() const
{
    if (!record.hasEnded())
        return Phase::Idle;
    return m_endPauseRunning ? Phase::EndPause : Phase::Finished;
}

PressAnswer DrawEvent::answerStop(int button, PressFrom from) const
{
    if (m_stageUnseen && from != PressFrom::Mouse) {
        return refused(PressAnswer::Reason::StageUnseen, button,
                       QStringLiteral("投影已断开：只能在电脑上操作"));
    }
    // A stop before the roll has shown names, or sooner than the hall can see it roll (a double
    // click, a double press of the remote), is ignored: the roll goes on.
    if (!rollCanStop())
        return refused(PressAnswer::Reason::TooSoon, button, QStringLiteral("滚动刚刚开始"));
    PressAnswer answer = performed(button);
    if (m_stageUnseen) {
        answer.kind = PressAnswer::Kind::Ask;
        answer.question = QStringLiteral("投影已断开，观众看不到舞台。仍要停止吗？");
    }
    return answer;
}

PressAnswer DrawEvent::answerLevel(int flag, PressFrom from) const
{
    const int button = levelButton(flag);
    if (button > buttonCount() || !isEnabled(button))
        return refused(PressAnswer::Reason::Disabled, button, QString());
    if (m_redrawWindowOpen) {
        return refused(PressAnswer::Reason::HeldByRedraw, button,
                       QStringLiteral("补抽窗口打开：请在电脑上完成补抽"));
    }
    if (m_phase == Phase::Rolling && nflag == flag)
        return answerStop(button, from);
    if (isRolling())
        return refused(PressAnswer::Reason::Disabled, button, QString());
    if (roundsLeft(flag) <= 0)
        return refused(PressAnswer::Reason::NothingToPress, button, QString());
    if (eligibleUpperBound(flag) <= winnersPerRound(flag)) {
        QString why;
        if (drawsPresentOnly(flag)) {
            why = QStringLiteral("已签到的人不够一轮：需要 %1 人，还有 %2 人")
                      .arg(winnersPerRound(flag) + 2)
                      .arg(eligibleUpperBound(flag) + 1);
        } else {
            why = QStringLiteral("%1的名单不够一轮").arg(levelName(flag));
        }
        // The box the operator has always had, for a click of the mouse.
        const QString message = iCount > 0
                                    ? QStringLiteral("参与抽奖人数小于奖项数量，不用进行抽奖，"
                                                     "请重新检查读入抽奖名单或者奖项设置！")
                                    : QStringLiteral("请加载抽奖名单数据！");
        return refused(PressAnswer::Reason::TooFewPeople, button, why,
                       from == PressFrom::Mouse ? message : QString());
    }
    if (m_stageUnseen && from != PressFrom::Mouse) {
        return refused(PressAnswer::Reason::StageUnseen, button,
                       QStringLiteral("投影已断开：只能在电脑上操作"));
    }
    PressAnswer answer = performed(button);
    if (m_stageUnseen) {
        answer.kind = PressAnswer::Kind::Ask;
        answer.question = QStringLiteral("投影已断开，观众看不到舞台。仍要开始吗？");
    }
    return answer;
}

PressAnswer DrawEvent::answer(int button, PressFrom from) const
{
    if (button < 1 || button > buttonCount())
        return refused(PressAnswer::Reason::NothingToPress, 0, QString());
    if (const int flag = levelOfButton(button))
        return answerLevel(flag, from);
    if (button == 6 && m_phase == Phase::RedrawRolling)
        return answerStop(button, from);
    if (!isEnabled(button))
        return refused(PressAnswer::Reason::Disabled, button, QString());
    // The operator's windows open only for a click of the operator's own.
    if (from != PressFrom::Mouse)
        return refused(PressAnswer::Reason::NothingToPress, button, QString());
    return performed(button);
}

PressAnswer DrawEvent::press(int button, PressFrom from, bool confirmed)
{
    PressAnswer answer = this->answer(button, from);
    const int flag = levelOfButton(button);
    // The 补抽 window comes forward instead of a level starting behind it.
    if (answer.reason == PressAnswer::Reason::HeldByRedraw && from != PressFrom::Phone)
        emit operatorWindowWanted(6);
    if (answer.kind == PressAnswer::Kind::Ask && confirmed)
        answer.kind = PressAnswer::Kind::Performed;
    const bool starting = flag && !isRolling();
    if (starting && (answer.performed() || answer.reason == PressAnswer::Reason::TooFewPeople))
        emit levelPressed(flag);
    if (!answer.performed())
        return answer;
    m_lastPressFrom = from;
    if (flag && m_phase == Phase::Rolling)
        performStop(flag);
    else if (flag)
        performStart(flag);
    else if (button == 6 && m_phase == Phase::RedrawRolling)
        performRedrawStop();
    else
        emit operatorWindowWanted(button);
    return answer;
}

PressAnswer DrawEvent::answerNext(PressFrom from) const
{
    if (m_redrawWindowOpen) {
        return refused(PressAnswer::Reason::HeldByRedraw, 6,
                       QStringLiteral("补抽窗口打开：请在电脑上完成补抽"));
    }
    if (questionOpen() && !isRolling())
        return refused(PressAnswer::Reason::HeldByQuestion, 0,
                       QStringLiteral("等待回答：") + m_question);
    const int button = presenterButton(isRolling(), false);
    if (button == 0)
        return refused(PressAnswer::Reason::NothingToPress, 0, QString());
    const PressAnswer next = answer(button, from);
    // No open level can start: the operator chooses what to do, each level says why not.
    if (next.reason == PressAnswer::Reason::TooFewPeople && openLevelCount() > 1)
        return refused(PressAnswer::Reason::ChooseLevel, 0, QStringLiteral("请在电脑上选择奖项"));
    return next;
}

PressAnswer DrawEvent::pressNext(PressFrom from)
{
    const PressAnswer next = answerNext(from);
    if (next.reason == PressAnswer::Reason::HeldByRedraw && from != PressFrom::Phone)
        emit operatorWindowWanted(6);
    if (!next.performed() || next.button == 0)
        return next;
    return press(next.button, from);
}

void DrawEvent::performStart(int flag)
{
    const PrizeLevel level = this->level(flag);
    const LevelClick click = clickLevel(level, false);
    if (click.kind != LevelClick::Kind::Start)
        return; // answerLevel let through only what clickLevel starts
    beginRoll(level);
    enterRoll(Phase::Rolling, flag);
}

void DrawEvent::enterRoll(Phase rolling, int level)
{
    // A roll after the end has the stage: the results come back after its stop's pause.
    m_endPause->stop();
    m_endPauseRunning = false;
    m_shownNames.clear();
    setPhase(rolling);
    m_tickClock->setEnabled(true);
    emit rollStarted(level, rolling == Phase::RedrawRolling);
}

bool DrawEvent::leaveRoll(bool counted)
{
    m_tickClock->setEnabled(false);
    // A 临时加奖 announced during the roll is open from its stop.
    for (const int flag : std::exchange(m_openAtStop, {}))
        setEnabled(levelButton(flag), true);
    if (!counted)
        m_shownNames.clear();
    if (record.hasEnded())
        startEndPause(); // a stop after the end joins the results that scroll
    setPhase(restingPhase());
    return counted;
}

void DrawEvent::tick()
{
    if (!isRolling())
        return;
    m_shownNames = pickRoll();
    rollTicked = true;
    emit ticked(m_shownNames);
}

QString DrawEvent::shownText() const
{
    QString text;
    for (const QString &name : m_shownNames)
        text += name + kCrLf;
    return Results::trimBlanks(text);
}

void DrawEvent::performStop(int flag)
{
    const PrizeLevel level = this->level(flag);
    m_tickClock->setEnabled(false);
    if (drawsBySlot())
        showSlotWinners(); // the slot's winners, whatever the tick
    const Stop stop = recordStop(level);
    if (!leaveRoll(stop.counted)) {
        emit stopNotRecorded(false);
        return;
    }
    // The round's winners are the names on stage at this instant.
    const QString winners = shownText();
    countStop(level, stop, Results::winnerLines(winners));
    const bool lastRound = roundsLeft(flag) == 0;
    emit roundStopped(flag, stop.round, winners);
    if (lastRound) {
        closeLevel(level);
        if (level.endsEvent) {
            // The secret stays unrevealed while a 补抽 can follow: it foretells every slot.
            record.endEvent();
            startEndPause();
            setPhase(restingPhase());
            emit eventEnded();
        }
    }
    if (nflag == flag)
        nflag = 0;
    // After the end's pause too.
    setEnabled(6, !redraw.winners.isEmpty());
}

PressAnswer DrawEvent::startRedraw(const QList<int> &ticked, bool confirmed)
{
    if (m_stageUnseen && !confirmed) {
        PressAnswer ask;
        ask.kind = PressAnswer::Kind::Ask;
        ask.button = 6;
        ask.question = QStringLiteral("投影已断开，观众看不到舞台。仍要开始吗？");
        return ask;
    }
    m_lastPressFrom = PressFrom::Mouse;
    if (record.hasRevealed() && drawsBySlot()) {
        return refused(PressAnswer::Reason::NothingToPress, 6,
                       QStringLiteral("抽奖密钥已公开，不能再补抽"),
                       QStringLiteral("抽奖密钥已公开，不能再补抽。"));
    }
    if (!beginRedraw(ticked)) {
        return refused(PressAnswer::Reason::TooFewPeople, 6, QStringLiteral("剩余人数不足"),
                       QStringLiteral("剩余人数不足，无法补抽！"));
    }
    if (redraw.rolling)
        enterRoll(Phase::RedrawRolling, redraw.level);
    return performed(6); // or nobody was ticked
}

void DrawEvent::performRedrawStop()
{
    const int level = redraw.level;
    const int round = redraw.round;
    QList<Journal::Winner> replacements;
    m_tickClock->setEnabled(false);
    if (drawsBySlot())
        showSlotWinners();
    if (!leaveRoll(recordRedrawStop(&replacements))) {
        emit stopNotRecorded(true);
        return;
    }
    emit redrawStopped(level, round);
}

void DrawEvent::startEndPause()
{
    m_endPauseRunning = true;
    m_endPause->start(endPauseMs);
}

void DrawEvent::onEndPauseOver()
{
    m_endPauseRunning = false;
    if (isRolling())
        return; // the roll's stop starts the pause again
    setPhase(restingPhase());
    emit resultsDue();
}

bool DrawEvent::canEndAndReveal() const
{
    return !str2.isEmpty() && !secret.isEmpty() && !record.hasRevealed() && !isRolling() &&
           !m_redrawWindowOpen && allRoundsDrawn();
}

bool DrawEvent::endAndReveal()
{
    if (!canEndAndReveal() || !record.reveal(secret))
        return false;
    // Nothing is drawn after the reveal: the last round can no longer be redrawn.
    redraw = Redraw();
    setEnabled(6, false);
    emit phaseChanged(m_phase);
    return true;
}

void DrawEvent::revealIfFinished()
{
    // Only once nothing is left to draw: the secret foretells every tick still to come.
    if (!str2.isEmpty() && allRoundsDrawn())
        revealSecret();
}

// 临时加奖: a level announced on the spot, or more rounds of one the event has.

QString DrawEvent::nextAddedName() const
{
    const QString base = QStringLiteral("临时加奖");
    QStringList names;
    for (const int flag : m_order)
        names.append(levelName(flag));
    if (!names.contains(base))
        return base;
    for (int k = 2;; ++k) {
        const QString name = base + u' ' + QString::number(k);
        if (!names.contains(name))
            return name;
    }
}

QStringList DrawEvent::groupNames() const
{
    QStringList names = m_groups;
    names.removeDuplicates();
    names.sort();
    return names;
}

void DrawEvent::ruleAddedLevel(const Record::ExtraLevel &added)
{
    m_extraPresentOnly[added.number] = added.presentOnly;
    if (added.excluded.isEmpty() || m_groups.isEmpty())
        return;
    std::vector<quint8> masks;
    masks.reserve(size_t(m_groups.size()));
    for (const QString &group : m_groups)
        masks.push_back(added.excluded.contains(group) ? 0 : 1);
    m_extraMayWin.insert(added.number, std::move(masks));
}

QString DrawEvent::addedLevelProblem(const Record::ExtraLevel &added, int existing) const
{
    if (str2.isEmpty() || !record.isOpen() || m_phase == Phase::NoRoster ||
        m_phase == Phase::Loaded)
        return QStringLiteral("请先读取抽奖名单并启动抽奖机，再临时加奖");
    // The secret foretells every slot: a level drawn after its reveal could be chosen.
    if (record.hasRevealed() && drawsBySlot())
        return QStringLiteral("抽奖密钥已公开，不能再临时加奖");
    if (added.rounds < 1)
        return QStringLiteral("抽奖次数须为 1 到 32767 的整数");
    if (existing) {
        if (added.winners != winnersPerRound(existing)) {
            return QStringLiteral("%1每次中奖 %2 人：加抽时每次中奖人数须相同")
                .arg(levelName(existing))
                .arg(winnersPerRound(existing));
        }
        if (int(roundsConfigured(existing)) + added.rounds > 32767)
            return QStringLiteral("抽奖次数须为 1 到 32767 的整数");
    } else if (added.winners < 1) {
        return QStringLiteral("每次中奖人数须为 1 到 32767 的整数");
    }
    // Everyone still to win it must be in the pool now: the rounds it adds and, for an existing
    // level, the rounds it still had.
    const int flag = existing ? existing : 0;
    qint64 mayWinIt = 0;
    if (flag) {
        mayWinIt = eligibleUpperBound(flag) + 1;
    } else {
        for (qsizetype k = 0; k < ST.size(); ++k) {
            const QString group = m_groups.value(poolOrigin[size_t(k)]);
            mayWinIt += added.excluded.contains(group) ? 0 : 1;
        }
    }
    // The running roll's winners leave the pool at its stop.
    if (m_phase == Phase::Rolling)
        mayWinIt -= rollCount();
    // A round starts only with more than its winners and one in the pool, as every level's.
    const qint64 needed =
        std::max(qint64(added.winners) * (added.rounds + (flag ? roundsLeft(flag) : 0)),
                 qint64(added.winners) + 2);
    if (needed > mayWinIt) {
        return QStringLiteral("剩余可中奖的人不够：需要 %1 人，还有 %2 人")
            .arg(needed)
            .arg(mayWinIt);
    }
    return QString();
}

QString DrawEvent::addLevel(Record::ExtraLevel added)
{
    added.name = added.name.trimmed();
    int existing = 0;
    for (const int flag : m_order) {
        if (levelName(flag) == added.name)
            existing = flag;
    }
    if (!existing) {
        QStringList taken;
        for (const int flag : m_order)
            taken.append(levelName(flag));
        if (const QString problem = PrizeLevelsSettings::levelNameProblem(added.name, taken);
            !problem.isEmpty())
            return problem;
    }
    if (const QString problem = addedLevelProblem(added, existing); !problem.isEmpty())
        return problem;

    const int flag = existing ? existing : 4 + int(m_extras.size());
    if (existing) {
        if (!record.recordRoundsAdded(flag, added.rounds))
            return QStringLiteral("临时加奖无法写入抽奖记录（%1），没有加奖")
                .arg(record.failedPath());
        roundsLeft(flag) = qint16(roundsLeft(flag) + added.rounds);
        qint16 *const configured[] = {&c1, &c2, &c3};
        if (Record::isClassicLevel(flag))
            *configured[flag - 1] = qint16(*configured[flag - 1] + added.rounds);
        else
            m_extras[flag - 4].rounds = qint16(m_extras[flag - 4].rounds + added.rounds);
    } else {
        added.number = flag;
        added.added = true;
        if (!record.recordLevelAdded(added))
            return QStringLiteral("临时加奖无法写入抽奖记录（%1），没有加奖")
                .arg(record.failedPath());
        m_extras.append(added);
        m_extraLeft.push_back(added.rounds);
        m_order.append(flag);
        m_buttons.push_back({added.name, false});
        ruleAddedLevel(added);
    }
    // Drawn next: its button opens now, or when the running roll's levels come back.
    m_addedFirst.removeAll(flag);
    m_addedFirst.prepend(flag);
    beforeRoll.enabled[flag] = true;
    redraw.levelsEnabled[flag] = true;
    if (m_phase == Phase::Rolling)
        m_openAtStop.append(flag); // the running roll's stop opens it
    else if (!redraw.rolling)
        setEnabled(levelButton(flag), true);
    emit levelsChanged();
    emit phaseChanged(m_phase);
    return QString();
}
