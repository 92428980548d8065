#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "dialogs/added_level_form.h"
#include "dialogs/instructions_form.h"
#include "dialogs/prize_settings_form.h"
#include "dialogs/public_numbers_form.h"
#include "dialogs/redraw_form.h"
#include "dialogs/start_lock_form.h"
#include "effects/caption_frame.h"
#include "event/draw_event.h"
#include "event/presenter_rule.h"
#include "record/event_record.h"
#include "roster/photo_folder.h"
#include "roster/roster_sheet.h"

class AutoSizeLabel;
class CaptionPhotos;
class IntervalTimer;
class MediaPlayer;
class NamesLabel;
class PhotoLoader;
class PictureBox;
class PointerHider;
class PresenterKeys;
class QEventLoop;
class QLabel;
class QListView;
class QPushButton;
class QScreen;
class QStringListModel;
class QTimer;
struct PrizeLevel;

// "抽奖主": the stage. It presents the event (DrawEvent) and acts on it; with one screen it is
// the operator's desk too, with its button column.
class MainForm : public QWidget
{
    Q_OBJECT
    // The event this stage presents; first, as the state members below are the event's own.
    DrawEvent *const m_event;

public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override; // closes the results file

    // Covers the screen (its own, or `stageScreen`), with or without a window manager.
    void showOnStage(QScreen *stageScreen = nullptr);

    DrawEvent &event() const { return *m_event; }

    // The state of the run: the event's, under the stage's names.
    QStringList &ST;      // the roster pool: who is still in the draw
    qint32 &iCount;       // upper bound of ST; -1 when it is empty
    qint16 &g1, &g2, &g3; // rounds still to draw: first, second, third prize
    qint16 &c1, &c2, &c3; // rounds configured
    qint16 &n1, &n2, &n3; // winners per round
    qint16 &nflag;        // level being drawn: 0 none, 3 third, 2 second, 1 first prize
    QString &str2;        // this run's results file
    QString mstrPath;     // the program directory, ending in exactly one separator
    QImage picTemp;       // the stretched background

    void ResizeInit(QWidget *FormName);
    void ResizeForm(QWidget *FormName);

    // The prize settings window, loaded (not shown) when it is not open yet.
    PrizeSettingsForm *prizeSettings();
    StartLockForm *startLock() const { return m_startLock; }
    InstructionsForm *instructions() const { return m_instructions; }

    const QStringList &scrollTextLines() const { return mstrScrollText; }
    qint32 scrollPosition() const { return mlngScrollPos; }
    // One tick of the caption at `elapsedNs` on a monotonic clock: the caption moves one pixel
    // for every interval of timScrollText that passed since the last tick, at least one, so a
    // late tick moves it further rather than slowing it down. A negative time (no clock: a tick
    // while timScrollText is not ticking) moves it one pixel. timScrollText_Timer calls it.
    void captionTick(qint64 elapsedNs);
    // Draws the caption's newest position if it moved since the last frame; the screen's refresh
    // calls it.
    void composeCaptionFrame();
    bool captionFramePending() const { return m_captionFramePending; }
    const CaptionFrame &captionFrame() const { return m_captionFrame; }
    // The winners' photos beside their lines of the scrolling results; nullptr before any.
    CaptionPhotos *captionPhotos() const { return m_captionPhotos; }
    const ResultsFile &resultsFile() const { return m_record.resultsFile(); }
    // Whether a level's roll or a redraw is running now.
    bool isRolling() const;
    // How long the stage waits before the results scroll: the event's end pause (5 s).
    int &resultsPauseMs;
    // A stop counts only this long after its roll started (0.5 s; tests that draw many rounds
    // set it to 0).
    int &minimumRollMs;
    // With a console on the operator's screen the stage shows only the show: no button column.
    void setButtonColumnShown(bool shown);

    PointerHider *pointerHider() const { return m_pointer; }
    PresenterKeys *presenterKeys() const { return m_presenterKeys; }
    // What the program around the event is doing, for the presenter's rule; whether keys reach
    // the draw is read from the window that has the keyboard now.
    PresenterRule::Situation presenterSituation() const;
    // A press of the presenter's remote, or of the console's 下一步 button: the button the draw
    // needs next, or the 补抽 window brought forward while it waits.
    void presenterPress();
    // The projector went while two screens were in use, and the stage stands on the laptop: a
    // start or a stop is asked first, the remote does neither, and the stage says so.
    void setStageUnseen(bool unseen);
    bool stageUnseen() const { return m_stageUnseen; }
    // The 补抽 window, open and waiting for its answer; nullptr when none is.
    RedrawForm *openRedrawWindow() const;
    // A level's prize name as the prize settings hold it; empty before they are loaded.
    QString prizeName(int flag) const;

    // At the end of the start-up: offers to continue an unfinished event of the program directory.
    void offerUnfinishedEvent();

    // 现场公证数字: the hall's public numbers, until the unlock.
    void openPublicNumbers();
    // At the unlock: an open 现场公证数字 window closes, its unconfirmed text dropped and said.
    void closePublicNumbers();

    // 签到 open: the check-in page's QR code (one pixel a module) and address on the stage, with
    // the count of those checked in, until the unlock.
    void showCheckIn(const QImage &code, const QString &address);
    void hideCheckIn();

    // 临时加奖 (F4, or the console's button): its window, or why it cannot open yet.
    void openAddedLevel();

    // The photo folder of this event (照片 in the program folder unless another is set), its
    // survey at the roster's load, and the loader of the winners' photos.
    void setPhotoFolder(const QString &folder) { m_photoFolderChoice = folder; }
    // The folder the next roster load surveys: the one chosen, else the settings file's, else
    // 照片 in the program folder; empty when that folder does not exist.
    QString photoFolderToUse() const;
    // The folder the operator chose (or the settings file names), whether or not it exists;
    // empty when none was chosen.
    QString chosenPhotoFolder() const;
    // F5 and the console's 选择…: the folder dialog, the choice kept in the settings file. Only
    // before the first roll; a roster already read takes it when it is read again.
    void choosePhotoFolder();
    const PhotoFolder::Report &photoReport() const { return m_photoReport; }
    PhotoLoader *photoLoader() const { return m_photoLoader; }

signals:
    // F2: 签到与遥控, for the operator of a stage without a console.
    void checkInWindowRequested();
    // The operator chose another photo folder (the console shows it).
    void photoFolderChanged();

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void timScrollText_Timer();

protected:
    void closeEvent(QCloseEvent *event) override; // the window is being closed, by any means
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void LoadFileLines(const QString &strPath, QStringList &strLines);
    // HR's sheet: its columns and rules, chosen in 名单列设置; nullopt when unreadable or
    // cancelled.
    struct SheetChoice
    {
        Roster::Source source;
        RosterSheet::Pool pool;
        Roster::PrizeRules rules;
    };
    std::optional<SheetChoice> chooseSheetColumns(const QByteArray &bytes,
                                                  Roster::Source::Kind kind, const QString &path);
    void InitScrollText();
    void StartScrollText(qint16 nInterval);
    // After a roster is read: the caption scrolls its lines (a sheet's shown texts).
    void scrollRosterLines(const QStringList &lines);

    // The stage follows the event: a press goes in, its signals come out.
    void pressAsOperator(int number);
    void openOperatorWindow(int number);
    void readRoster();
    void openPrizeSettings();
    void openStartLock();
    void openInstructions();
    void confirmClose();
    void onPhaseChanged();
    void onLevelPressed(int flag);
    void onRollStarted(int flag, bool redraw);
    void showTick(const QStringList &names);
    void onRoundStopped(int flag, int round, const QString &winners);
    void onRedrawStopped(int flag, int round);
    void onStopNotRecorded();
    void onEventEnded();
    // Winners' photos: surveyed before the event, shown beside the names after a stop.
    void surveyPhotos(const QString &folder, const QStringList &entries,
                      const Roster::PackedTexts &ids, const Roster::PackedTexts &photoNames,
                      const QString &recordedFingerprint, const QByteArray &recordedListing = {});
    void showWinnerPhotos();
    void clearWinnerPhotos();
    // The results' lines that name a winner with a photo show it while they scroll.
    void showResultPhotos();
    // The level's prize picture beside the names, from its roll to the next; the names keep
    // clear of it.
    void showPrizePicture(int flag);
    void hidePrizePicture();
    void placePrizePicture(QRect &namesArea);
    // The workbook's sheet of the levels' pictures, from the plan.
    void namePrizePictures(const PrizePlan &plan);
    // A box that follows a press: at once for the operator's click, after the answer otherwise.
    void afterPress(const std::function<void()> &tell);
    void afterRecordWrite();
    void reportWriteFailure();
    void showRecordCode();
    // The draw anyone can recompute: the 承诺码 on stage from the roster's load to the
    // unlock, 现场公证数字 (F3), and the secret made public once the event is finished.
    void buildNotaryControls();
    void buildCheckInControls();
    void showCheckInCount();
    void showCommitment();
    void revealIfFinished();
    // Label6, Label7 and the record's code share their lines with Label8: a roll takes the
    // lines, and its stop gives them back when they were shown before it.
    void showResultsNotice(bool shown);
    // A roll after the end steps have begun has the stage to itself: the results caption stops
    // and hides, and comes back, read again from the file, the end's pause after the stop.
    void clearStageForLateRoll();
    void showResultsCaption();
    void reportWorkbookFailure(bool afterStop = false); // once per event
    bool continueEvent(const Record::UnfinishedEvent &event);

    // 补抽: its window opened, or brought forward with its reminder while it waits.
    void openRedrawWindowForward();
    QPushButton *commandButton(int number) const;
    // The levels beyond the three, reached from one small button under the level buttons.
    void buildMoreLevels();
    void showMoreLevels();
    void fillMoreLevelsMenu();
    void moreLevelsClicked();

    void onSettingsAccepted();
    void onUnlocked();
    // After continuing: the stage where the event stood, the end steps if the first prize is in.
    void showLastCountedRound();
    void updateStageArea();
    // The program's additions to the stage, their type sized from the stage's height.
    void scaleAdditions();

    // Controls, named as on the stage.
    AutoSizeLabel *Label4 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label5 = nullptr;
    NamesLabel *Label1 = nullptr;
    NamesLabel *Label2 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *m_recordCode = nullptr; // the record's code beside Label6, for the hall's photographs
    // "投影已断开", on the laptop the stage fell back to.
    QLabel *m_unseenBanner = nullptr;
    bool m_stageUnseen = false;
    QLabel *m_commitment = nullptr; // the 承诺码 on stage until the unlock
    QPointer<PublicNumbersForm> m_publicNumbers;
    class QrView *m_checkInQr = nullptr;
    QLabel *m_checkInText = nullptr;
    QString m_checkInAddress;
    bool m_checkInOnStage = false;
    bool m_unlocked = false;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr,
                *Command9 = nullptr;
    QPushButton *m_moreLevels = nullptr; // "更多奖项", shown while the event has further levels
    class QMenu *m_moreLevelsMenu = nullptr;
    bool m_buttonColumnShown = true;
    QPointer<AddedLevelForm> m_addedLevel;
    QListView *List1 = nullptr;
    QListView *List2 = nullptr;
    QStringListModel *m_list1Items = nullptr;
    QStringListModel *m_list2Items = nullptr;
    PictureBox *移动图1 = nullptr; // the caption's display
    PictureBox *移动图2 = nullptr; // its work buffer
    PictureBox *移动图3 = nullptr; // its background
    IntervalTimer *Timer1 = nullptr;
    IntervalTimer *Timer2 = nullptr;
    IntervalTimer *Timer3 = nullptr;
    IntervalTimer *timScrollText = nullptr;
    MediaPlayer *WindowsMediaPlayer1 = nullptr; // the drawing tune
    MediaPlayer *WindowsMediaPlayer2 = nullptr; // the waiting tune

    QStringList mstrScrollText;
    qint32 mlngScrollPos = 0;
    QTimer *m_captionFrames = nullptr; // one tick per screen refresh while the caption moves
    qint32 m_captionFramePosition = 0;
    bool m_captionFramePending = false;
    CaptionFrame m_captionFrame;
    QElapsedTimer m_captionClock;
    qint64 m_captionLastTickNs = -1; // -1: no tick on the clock yet
    double m_captionOwed = 0;        // pixels the clock is owed beyond those moved
    qint32 mlngDesignWidth = 0;
    qint32 mlngDesignHeight = 0;

    QImage m_designBackground;
    QImage m_stagePicture; // the background as painted, at the window's size
    qint64 m_stagePictureSource = 0;
    // The event's record and draw state, under the stage's former names.
    Record::EventRecord &m_record;
    bool &m_continued;
    bool &m_lastStopWasRedraw;
    bool m_noticeBeforeRoll = false; // Label6 was shown when the running roll started
    DrawEvent::Redraw &m_redraw;
    QPointer<RedrawForm> m_redrawForm;
    PointerHider *m_pointer = nullptr;
    PresenterKeys *m_presenterKeys = nullptr;
    int m_captionHeight = 0; // the display's height when the pass began
    bool m_firstPass = true; // the start-up caption's first pass
    bool m_closing = false;

    QLabel *m_prizePicture = nullptr; // made when a level first has a picture
    QString m_prizePicturePath;       // empty: none shown
    QString m_prizePictureKey;        // what the shown pixels were decoded for
    QString m_photoFolderChoice;
    PhotoFolder::Report m_photoReport; // empty folder: no photos this event
    PhotoLoader *m_photoLoader = nullptr;
    quint64 m_photoRequest = 0;
    CaptionPhotos *m_captionPhotos = nullptr; // made when the results first scroll with photos

    QPointer<PrizeSettingsForm> m_prizeSettings;
    QPointer<StartLockForm> m_startLock;
    QPointer<InstructionsForm> m_instructions;
};
