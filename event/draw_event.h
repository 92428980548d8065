#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "event/check_ins.h"
#include "record/event_record.h"
#include "roster/roster.h"

class QStringListModel;
struct PrizeLevel;

// The event itself, without a widget: the pool, the counters, the levels, the state of the nine
// buttons, the pick, the redraw and the record. The stage and the console both present it and
// both act on it; neither keeps state of its own.
class DrawEvent : public QObject
{
    Q_OBJECT
public:
    // The nine buttons, by the number in their names: Command1 … Command9.
    static constexpr int kButtons = 9;
    struct Button
    {
        QString text;
        bool enabled = true;
    };

    explicit DrawEvent(QObject *parent = nullptr);
    ~DrawEvent() override; // closes the record's files

    // The state of the run, under the names the stage has always used.
    qint32 i = 0;                  // pick and winner loop counter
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
    int levelInProgress = 0;        // a continued event's level begun and not finished
    bool continued = false;         // this run continues an interrupted event
    bool lastStopWasRedraw = false; // of the continued event, before the interruption
    std::vector<qint32> lastPicks;  // the pool indices the last tick showed
    bool rollTicked = false;        // the running roll has shown names
    QElapsedTimer rollClock;        // since the running roll started
    struct LevelsBeforeRoll
    {
        std::array<bool, 3> enabled{};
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
        std::array<bool, 3> levelsEnabled{}; // the level buttons before the redraw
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
    // Whether `level` draws only among those checked in now.
    bool drawsPresentOnly(int level) const
    {
        return checkInOpened && presentOnly[size_t(level - 1)];
    }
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

    // The nine buttons' texts and enabled states; every view shows these.
    const Button &button(int number) const { return m_buttons[size_t(number - 1)]; }
    bool isEnabled(int number) const { return button(number).enabled; }
    void setEnabled(int number, bool enabled);
    void setText(int number, const QString &text);
    // A click on a button of any view: the stage's handler runs, once, for whichever view.
    void press(int number);
    // The button of a level: Command4 for the first prize, Command3, Command2.
    static int levelButton(int flag) { return flag == 1 ? 4 : flag == 2 ? 3 : 2; }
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

    // The roster loaded and the event's record begun: the pool (loaded positions 0…), who may
    // win which level, the accepted lines, the buttons of the next step.
    // `ids`: each entry's ID cell for a sheet with an ID column, for check-in's look-up.
    void load(const QString &resultsPath, Roster::Pool pool, const QStringList &groups,
              const Journal::EventStart &start, Roster::PackedTexts ids = {});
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
    void pressed(int number);
    void checkInsChanged();

private:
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
    Journal::EventStart m_start; // as recorded, for the seed

    std::array<Button, kButtons> m_buttons;
    QStringListModel *m_log;
    QStringListModel *m_accepted;
};
