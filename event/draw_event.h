#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "event/check_ins.h"
#include "event/levels_open.h"
#include "event/press.h"
#include "event/prize_plan.h"
#include "platform/interval_timer.h"
#include "record/event_record.h"
#include "roster/roster.h"

#include "event/prize_levels.h"

class QStringListModel;

// The event itself, without a widget: the pool, the counters, the levels, the state of the nine
// buttons, the pick, the redraw and the record. The stage and the console both present it and
// both act on it; neither keeps state of its own.
class DrawEvent : public QObject
{
    Q_OBJECT
public:
    // The nine buttons, by the number in their names: Command1 … Command9. A level beyond the
    // three has a button of its own after them (levelButton).
    static constexpr int kButtons = 9;
    struct Button
    {
        QString text;
        bool enabled = true;
    };

    explicit DrawEvent(QObject *parent = nullptr);
    ~DrawEvent() override; // closes the record's files

    // Where the event stands. The views follow phaseChanged; nothing else moves it.
    //   NoRoster --读取验证数据--> Loaded --启动抽奖机--> Idle
    //   Idle --level pressed--> Rolling --stop--> Idle, or EndPause after the last level's
    //   last round; Idle --补抽 started--> RedrawRolling --stop--> Idle
    //   EndPause --5 s--> Finished; a roll may start in either and comes back to EndPause
    enum class Phase { NoRoster, Loaded, Idle, Rolling, RedrawRolling, EndPause, Finished };
    Phase phase() const { return m_phase; }
    bool isRolling() const { return m_phase == Phase::Rolling || m_phase == Phase::RedrawRolling; }

    // What holds the event from outside: the 补抽 window waiting for its answer, a question to
    // the operator (继续抽奖), the projector gone so that the hall cannot see the stage.
    void setRedrawWindowOpen(bool open);
    bool redrawWindowOpen() const { return m_redrawWindowOpen; }
    // `waitingFor`: what the open question asks ("是否继续未完成的抽奖"); empty when it closed.
    void setQuestionOpen(const QString &waitingFor);
    bool questionOpen() const { return !m_question.isEmpty(); }
    void setStageUnseen(bool unseen);
    bool stageUnseen() const { return m_stageUnseen; }

    // The one place a press is decided, from any view: a button (Command1 … Command9), the
    // console's 下一步, a presenter key, a phone's tap. `answer` tells what it would do now;
    // `press` does it. A mouse press on a start or a stop while the stage is unseen is asked
    // first: pressed again with `confirmed` once the operator said yes.
    PressAnswer answer(int button, PressFrom from) const;
    PressAnswer press(int button, PressFrom from = PressFrom::Mouse, bool confirmed = false);
    // The press the draw needs next (the presenter's, 下一步's, the phone's), and doing it.
    PressAnswer answerNext(PressFrom from) const;
    PressAnswer pressNext(PressFrom from);
    // 补抽 of the ticked positions among the last stop's winners, from the 补抽 window.
    PressAnswer startRedraw(const QList<int> &ticked, bool confirmed = false);

    // Every level of the event in the order they are drawn: the plan's, then each 临时加奖.
    const QList<int> &levels() const { return m_order; }
    // A level as the stage shows it; the last of the plan's order ends the event.
    PrizeLevel level(int flag) const;
    QString levelName(int flag) const { return level(flag).name; }
    // A level's prize: the plan's, or a 临时加奖's own.
    QString prizeOf(int flag) const;
    // The names of every level, for the record's texts.
    Record::LevelNames levelNames() const { return Record::LevelNames(m_extras); }
    // The level whose last round closes the results file: the last of the plan's order.
    int endingLevel() const { return m_endingLevel; }
    // 临时加奖: a new level drawn next, or `added.rounds` more rounds of the level of that name.
    // Journaled and synced before anything shows it. Empty when done; else why not (nothing
    // changed).
    QString addLevel(Record::ExtraLevel added);
    // The name a new 临时加奖 is offered: 临时加奖, then 临时加奖 2 …
    QString nextAddedName() const;
    // The groups of the sheet's 类别 column, each once, sorted; empty for a roster without one.
    QStringList groupNames() const;

    // The run's plan: the titles and levels 奖项设置 confirmed (or the continued event's).
    const PrizePlan &plan() const { return m_plan; }
    void setPlan(const PrizePlan &plan);
    // 奖项设置 confirmed with usable counts: the roster can be read next.
    void confirmPlan(PrizePlan plan);

    // Where the last performed press came from: a box that follows it waits for the press to be
    // answered unless it was the operator's own click.
    PressFrom lastPressFrom() const { return m_lastPressFrom; }

    // The names on stage now: the last tick's, or at a slot's stop its winners, untrimmed.
    const QStringList &shownNames() const { return m_shownNames; }

    // One tick of the running roll: the event's own clock calls it every 60 ms.
    void tick();
    // The pause after the last level's last round before the results scroll (5 s).
    int endPauseMs = 5000;

    // The state of the run, under the names the stage has always used.
    QStringList ST;                // the roster pool: who is still in the draw
    qint32 iCount = 0;             // upper bound of ST; -1 when it is empty
    qint16 g1 = 0, g2 = 0, g3 = 0; // rounds still to draw: first, second, third prize
    qint16 c1 = 0, c2 = 0, c3 = 0; // rounds configured
    qint16 n1 = 0, n2 = 0, n3 = 0; // winners per round
    qint16 nflag = 0;              // level being drawn: 0 none, 3 third, 2 second, 1 first prize
    QString str2;                  // this run's results file
    // A stop counts only this long after its roll started (0.5 s; tests that draw many rounds
    // set it to 0).
    int minimumRollMs = 500;

    Record::EventRecord record;
    std::vector<qint32> poolOrigin; // each pool entry's position in the pool as loaded
    std::vector<quint8> mayWin;     // by loaded position: the levels each may win; empty: all
    bool continued = false;         // this run continues an interrupted event
    bool lastStopWasRedraw = false; // of the continued event, before the interruption
    std::vector<qint32> lastPicks;  // the pool indices the last tick showed
    bool rollTicked = false;        // the running roll has shown names
    // How long the running roll has rolled, in milliseconds; -1 when none has started.
    qint64 rollElapsedMs() const;
    // The monotonic clock the roll's half second is measured on (milliseconds). Tests that draw
    // many rounds move it on by the half second instead of waiting it out.
    void setClock(std::function<qint64()> monotonicMs) { m_clock = std::move(monotonicMs); }
    struct LevelsBeforeRoll
    {
        QHash<int, bool> enabled; // by level
        qint16 nflag = 0;
    } beforeRoll; // what a stop that cannot be recorded returns to
    struct Redraw
    {
        int level = 0;
        int round = 0;
        QList<Journal::Winner> winners; // who can be redrawn: the last stop's names
        QList<Journal::Winner> absent;  // ticked, while their replacements roll
        // The round's winners as they now stand, in stage order: true for a replacement.
        QList<std::pair<Journal::Winner, bool>> standing;
        bool rolling = false;
        QHash<int, bool> levelsEnabled; // the level buttons before the redraw, by level
        int redrawsCounted = 0;         // of this round: the next 补抽's slot is one more
    } redraw;

    // The draw anyone can recompute: the secret committed at the roster's load, the hall's
    // public numbers (changeable until the unlock), the seed made at the unlock, and the number
    // of the running roll (every roll of the event, from 1) and of its last tick (from 1).
    // Without a secret the ticks come from the clock's source, as in an event drawn before.
    QByteArray secret;
    QString commitment;
    QString publicNumbers;
    QByteArray seed;
    qint64 rollNumber = 0;
    qint64 tickNumber = 0;
    // False when the numbers can no longer change (after the unlock) or were not recorded.
    bool setPublicNumbers(const QString &text);
    bool publicNumbersOpen() const
    {
        return !secret.isEmpty() && seed.isEmpty() && rollNumber == 0;
    }
    // The secret made public in the journal: at the end of a finished event and at its close.
    void revealSecret();
    // The secret made public when nothing is left to draw: at 关闭 once every level's rounds
    // are drawn. Never while a stop can follow: it foretells every slot still to come.
    void revealIfFinished();
    // "结束并公开密钥": every round drawn and no roll running, the event ends here (no 补抽
    // after it) and its secret is made public. False when a draw could still follow or the
    // reveal never reached the disk.
    bool canEndAndReveal() const;
    bool endAndReveal();
    // The event draws by slots (lumora/2): a stop shows and records its slot's winners, the
    // smallest tickets among the roll's candidates; the ticks are only the show.
    bool drawsBySlot() const { return m_start.drawsBySlot() && !seed.isEmpty(); }
    // "1a2b 3c4d 5e6f 7a8b": the 承诺码 as the hall photographs it; empty without one.
    QString commitmentCode() const;

    // 签到: who is present. Once the operator opens check-in, each level draws by default only
    // among those checked in when its roll starts (只抽已签到的人); late arrivals count for
    // later rolls.
    CheckIns checkIns;
    bool checkInOpened = false;
    std::array<bool, 3> presentOnly{}; // by level, 1 first … 3 third prize
    qint64 rollPresent = -1; // the running roll draws among the first N check-ins; -1 everyone
    // Check-in opens (again): the first time, every level draws only among those present.
    void openCheckIn();
    // 只抽已签到的人 for `level`, as the console's level table sets it.
    void setPresentOnly(int level, bool only);
    bool isPresentOnly(int level) const;
    // Whether `level` draws only among those checked in now.
    bool drawsPresentOnly(int level) const { return checkInOpened && isPresentOnly(level); }
    struct CheckInOutcome
    {
        enum class Kind { CheckedIn, AlreadyCheckedIn, NotFound, PhoneUsed, Closed, NotSaved };
        Kind kind = Kind::NotFound;
        QString entryText; // the roster entry
        QString time;      // of the check-in that stands
    };
    // A guest's 工号 and 姓名; `phone`: the hash of their phone's cookie, empty when the operator
    // checks someone in by hand (代签到). Recorded and synced before it is answered.
    CheckInOutcome checkIn(const QString &id, const QString &name, const QString &phone);

    // What the console shows of the roster: its file and the first 16 hex digits of its SHA-256.
    QString rosterPath;
    QString rosterSha256;

    // The operator's log (List1) and the roster's accepted lines (List2).
    QStringListModel *log() const { return m_log; }
    QStringListModel *acceptedLines() const { return m_accepted; }
    void appendLog(const QString &line);

    // The buttons' texts and enabled states; every view shows these.
    const Button &button(int number) const { return m_buttons[size_t(number - 1)]; }
    int buttonCount() const { return int(m_buttons.size()); }
    bool isEnabled(int number) const { return button(number).enabled; }
    void setEnabled(int number, bool enabled);
    void setText(int number, const QString &text);
    // The button of a level: Command4 for the first prize, Command3, Command2; 10, 11, … for
    // the levels beyond the three.
    static int levelButton(int flag)
    {
        return flag == 1 ? 4 : flag == 2 ? 3 : flag == 3 ? 2 : flag + kButtons - 3;
    }
    // The level of a button; 0 for a button that is no level's.
    static int levelOfButton(int button)
    {
        return button == 4         ? 1
               : button == 3       ? 2
               : button == 2       ? 3
               : button > kButtons ? button - kButtons + 3
                                   : 0;
    }
    // The button a presenter's key presses now: the rolling one, else the one level left open;
    // 0 when the keys do nothing. `redrawWindowOpen`: the 补抽 window is the operator's.
    int presenterButton(bool rolling, bool redrawWindowOpen) const;

    qint16 &roundsLeft(int flag);
    qint16 roundsLeft(int flag) const { return const_cast<DrawEvent *>(this)->roundsLeft(flag); }
    qint16 roundsConfigured(int flag) const;
    qint16 winnersPerRound(int flag) const;
    // The pool's upper bound (iCount's kind) among those who may win `level`.
    qint32 eligibleUpperBound(int level) const;
    // How many names a tick shows: the level's winners per round, or the redraw's absent.
    qint32 rollCount() const;
    // One tick of a roll: distinct names among those who may win, kept as lastPicks; their texts.
    QStringList pickRoll();
    // The names the last tick showed, with their loaded positions.
    QList<Journal::Winner> shownWinners() const;
    // They leave the pool.
    void takeShownFromPool();
    bool rollCanStop() const;
    // After a level's last round: the other levels with rounds left open again.
    void releaseOtherLevels(const PrizeLevel &level);
    // Whether every level's rounds are drawn.
    bool allRoundsDrawn() const;
    // The levels whose buttons are open now.
    int openLevelCount() const;

    // The roster loaded and the event's record begun: the pool (loaded positions 0…), who may
    // win which level, the accepted lines, the buttons of the next step.
    // `ids`: each entry's ID cell for a sheet with an ID column, for check-in's look-up.
    // `secret`: the draw's secret, committed in `start`; empty for an event drawn without one.
    void load(const QString &resultsPath, Roster::Pool pool, const QStringList &groups,
              const Journal::EventStart &start, Roster::PackedTexts ids = {},
              const QByteArray &secret = {});
    // The counters c1 c2 c3 g1 g2 g3 n1 n2 n3 in this order, up to the first that is not a
    // number: the rest keep their values.
    void setCounters(const std::array<std::optional<qint16>, 9> &counts);
    // An interrupted event taken up again: the pool less every winner, the counters, the log,
    // and its last round ready to be shown (and redrawn, unless a roll started after it).
    void continueFrom(const Record::UnfinishedEvent &event, Roster::Pool pool,
                      const QStringList &groups, Roster::PackedTexts ids = {});

    // A click on a level's button: what it does now. Refused leaves the levels as they were
    // (`refusal` says why, or nothing when no rounds are left); Start and Stop are the roll's.
    struct LevelClick
    {
        enum class Kind { Refused, Start, Stop } kind = Kind::Refused;
        QString refusal;
    };
    LevelClick clickLevel(const PrizeLevel &level, bool rolling);
    // Whether a click on an idle level's button would start its roll: rounds left and enough
    // people who may win it.
    bool levelCanStart(int flag) const;
    // A level's roll starts: the last stop can no longer be redrawn, the button says 停止.
    void beginRoll(const PrizeLevel &level);
    // A level's stop: the round's number and its winners as the last tick showed them; false
    // when the round never reached the disk, and the levels are as they were before the roll.
    struct Stop
    {
        bool counted = false;
        int round = 0;
        QList<Journal::Winner> winners;
    };
    Stop recordStop(const PrizeLevel &level);
    // After a counted stop: the round's count, its log lines from the names the stage showed,
    // the winners out of the pool, and the round ready to be redrawn.
    void countStop(const PrizeLevel &level, const Stop &stop, const QStringList &shownLines);
    // After a level's last round: its button closes, the others with rounds left open again.
    void closeLevel(const PrizeLevel &level);
    // The start-lock opened: the levels that may be drawn now.
    void unlock();

    // 补抽 of the ticked positions among the last stop's winners: false when too few may win.
    bool beginRedraw(const QList<int> &ticked);
    // The redraw's stop; false when it never reached the disk (the levels are as before).
    bool recordRedrawStop(QList<Journal::Winner> *replacements);

    // Each absent winner's place in the round taken by their replacement.
    void replaceStanding(const QList<Journal::Winner> &absent,
                         const QList<Journal::Winner> &replacements);
    // The round as it stands, replacements marked "（补）".
    QString standingText() const;

    std::vector<qint32> GetRndNotRepeat(qint32 NumMin, qint32 NumMax, qint32 n);

signals:
    void buttonChanged(int number);
    // The event's levels changed: a 临时加奖 (a new button), or a plan taken up.
    void levelsChanged();
    void checkInsChanged();
    void phaseChanged(DrawEvent::Phase phase);
    // A press that opens one of the operator's windows: 读取验证数据, 奖项设置, the 补抽 window
    // (opened, or brought forward while it holds the event), 关闭, 启动抽奖机, 重要说明.
    void operatorWindowWanted(int button);
    // A level's button went down: performed or refused by its pool (the waiting tune stops).
    void levelPressed(int flag);
    // A roll began: a level's (`redraw` false) or a 补抽 of `level`.
    void rollStarted(int level, bool redraw);
    // A tick's names, in the order the stage shows them.
    void ticked(const QStringList &names);
    // A counted stop: the round's winners as the last tick showed them, blanks trimmed.
    void roundStopped(int level, int round, const QString &winnersText);
    void redrawStopped(int level, int round);
    // A stop whose record never reached the disk: the roll is void.
    void stopNotRecorded(bool redraw);
    // The last level's last round: the results file is closed, the end pause begins.
    void eventEnded();
    // The end pause is over: the results scroll.
    void resultsDue();

private:
    void setPhase(Phase phase);
    PressAnswer answerLevel(int flag, PressFrom from) const;
    PressAnswer answerStop(int button, PressFrom from) const;
    void performStart(int flag);
    void performStop(int flag);
    void performRedrawStop();
    // A level's roll and a 补抽 begin and end alike; they differ in what they record.
    void enterRoll(Phase rolling, int level);
    bool leaveRoll(bool counted); // false when the stop was not counted
    void startEndPause();
    void onEndPauseOver();
    // The phase between rolls: Idle, or EndPause/Finished once the event has ended.
    Phase restingPhase() const;
    // The last tick's names as the stage shows them, one per line.
    QString shownText() const;

    std::function<qint64()> m_clock;
    qint64 m_rollStartedMs = -1;
    Phase m_phase = Phase::NoRoster;
    PrizePlan m_plan;
    PressFrom m_lastPressFrom = PressFrom::Mouse;
    bool m_redrawWindowOpen = false;
    QString m_question;
    bool m_stageUnseen = false;
    bool m_endPauseRunning = false;
    IntervalTimer *m_tickClock;
    QTimer *m_endPause;
    QStringList m_shownNames; // the names of the last tick

    // The pool as loaded (positions 0…), who may win which level, the accepted lines, the
    // record's file and the roster's fingerprint; 读取验证数据 and 奖项设置 close.
    void takePool(const QString &resultsPath, Roster::Pool pool, const QStringList &groups,
                  const Journal::EventStart &start, Roster::PackedTexts ids);
    // The positions into the pool the running roll draws among: those who may win `level`, and
    // of them, when the roll counts check-ins, those among its first `rollPresent`.
    std::vector<qint32> drawablePositions(int level) const;
    // Those who may win `level` among the first `count` check-ins.
    std::vector<qint32> presentPositions(int level, qint64 count) const;
    // The seed's roll and tick as a stop records them: none in an event drawn without a seed.
    qint64 recordedRoll() const { return seed.isEmpty() ? 0 : rollNumber; }
    qint64 recordedTick() const { return seed.isEmpty() ? 0 : tickNumber; }
    // The seed from the secret, the event's record and the public numbers, once.
    void fixSeed();
    // The running roll's slot ranked off the UI thread from its start, so that a stop with a
    // large pool shows at once: its candidates (pool indices) and their smallest tickets.
    void startRanking(int level, int round, int redrawNumber, qint32 count);
    // The slot's winners become the stop's names (lastPicks and the names shown).
    void showSlotWinners();
    std::vector<qint32> m_rankCandidates;
    std::future<std::vector<std::int32_t>> m_ranking;
    Journal::EventStart m_start; // as recorded, for the seed

    std::vector<Button> m_buttons;
    // The levels beyond the three (the plan's and each 临时加奖), their rounds left, the order
    // all are drawn in, and the levels added during the event, the latest first: drawn next.
    QList<Record::ExtraLevel> m_extras;
    std::vector<qint16> m_extraLeft;
    QList<int> m_order{3, 2, 1};
    QList<int> m_addedFirst;
    int m_endingLevel = 1;
    QHash<int, bool> m_extraPresentOnly;
    // A 临时加奖's own rule of who may win it (bit 0), from the sheet's groups; empty: anyone.
    QHash<int, std::vector<quint8>> m_extraMayWin;
    QStringList m_groups;    // each loaded entry's group, for a 临时加奖's rule
    QList<int> m_openAtStop; // 临时加奖 announced during a level's roll, opened at its stop
    // A continued event's buttons as they stood at the interruption, opened at the unlock.
    LevelsOpen m_continuedOpen;
    // The plan's levels (and those added on continuing) take their buttons and rounds.
    void takeLevels(const QList<Record::ExtraLevel> &extras, const QList<int> &order);
    // Who may win `level`: the masks and the bit to read in them.
    const std::vector<quint8> &masksOf(int level, int *bit) const;
    const Record::ExtraLevel *extraLevel(int flag) const;
    // A 临时加奖's own rules: who may win it and whether it draws only among those present.
    void ruleAddedLevel(const Record::ExtraLevel &added);
    // Why a 临时加奖 cannot be added as given; empty when it can.
    QString addedLevelProblem(const Record::ExtraLevel &added, int existing) const;
    QStringListModel *m_log;
    QStringListModel *m_accepted;
};
