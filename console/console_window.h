#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "console/prize_thumbnails.h"
#include "event/presenter_rule.h"

class DrawEvent;
class QComboBox;
class QGridLayout;
class QLabel;
class QListView;
class QTabWidget;
class QVBoxLayout;
class QPushButton;
class QScreen;
class QScrollArea;
class QTableWidget;
class QTimer;

// "控制台": the operator's window on the laptop while the stage has the projector. It presents the
// same event as the stage: at the top the projector's state, the clock, the roll's time, the next
// step and one large button that takes it; the nine buttons (a click here is the same press as
// on the stage), a preview of what the hall sees, the roster, the levels, the log and the
// record's code.
class ConsoleWindow : public QWidget
{
    Q_OBJECT
public:
    // What the console reads of the stage and asks of it.
    struct StageView
    {
        QWidget *window = nullptr;                           // previewed
        std::function<QString(int)> prizeName;               // a level's prize
        std::function<PresenterRule::Situation()> situation; // where the keyboard is
        std::function<QString()> photoFolder;     // the next load's, as shown; empty: none
        std::function<QString(int)> prizePicture; // a level's picture file; empty: none
    };
    ConsoleWindow(DrawEvent &event, StageView stage, QWidget *parent = nullptr);

    // The screens to choose the stage from, as labels, with the stage's own.
    void setScreens(const QStringList &labels, int stageIndex);
    // The operator's windows open now ("补抽窗口"), said at the top while any is.
    void setOpenWindows(const QStringList &names);
    // A presenter key reached the program.
    void notePresenterKey(int key);
    // Everything the console shows, read again from the event now (the preview too).
    void refresh();
    // The hall server's controls, shown in the tab 签到与遥控.
    void setHallControls(QWidget *controls);
    bool hasHallControls() const { return m_hallControls != nullptr; }
    // Keeps the console within the available room of the screen it is given, whatever it holds:
    // its type follows that screen, never the window's own height, so nothing can grow it
    // beyond the screen, and a maximise or restore keeps it there.
    void fitScreen(QScreen *screen);

    static constexpr int kPreviewIntervalMs = 500; // 2 frames a second, within the 4 allowed

signals:
    // 切换舞台屏幕 with a screen chosen; the switch itself is confirmed first.
    void stageScreenChosen(int index);
    // "现场公证数字…" was clicked.
    void publicNumbersRequested();
    // "代签到…" was clicked.
    void checkInByHandRequested();
    // "临时加奖…" was clicked.
    void addedLevelRequested();
    // The photo folder's "选择…" was clicked.
    void photoFolderRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Its close box is 关闭: the stage never stays behind without its buttons.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildStrip();
    void showButton(int number);
    // One button per level beyond the three, under 一等奖, in the order they are drawn.
    void showFurtherLevels();
    void refreshPreview();
    // The level table's rows: one per level, the three first.
    void setLevelRows(int rows);
    void refreshStrip();
    // Once the press that changed the buttons has run to its end.
    void refreshStripSoon();
    // Type that grows with the window, so that the console is read across a desk.
    void scaleType();
    void placePreview();
    // The height the console may take: its screen's available height.
    int roomHeight() const;
    // The prize pictures, small: beside each level in the table, and beside the next step for
    // the level it draws (the rolling one, or the one it starts). Without pictures, nothing.
    QPixmap prizePicture(int flag, const QSize &box);
    void showLevelPictures(const QList<int> &flags);
    void showNextStepPicture(int flag);
    QSize levelPictureBox() const;

    DrawEvent &m_event;
    StageView m_stage;
    QPointer<QWidget> m_stageWindow;
    std::array<QPushButton *, 9> m_buttons{};
    QScrollArea *m_furtherArea = nullptr; // scrolls when the levels outgrow the screen
    QVBoxLayout *m_furtherLayout = nullptr;
    QList<QPushButton *> m_furtherButtons; // by their place in the order of the further levels
    QPushButton *m_addLevel = nullptr;     // "临时加奖…"
    QLabel *m_projector = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_rollTime = nullptr;
    QLabel *m_openWindows = nullptr;
    QLabel *m_nextStep = nullptr;
    QPushButton *m_next = nullptr;
    QGridLayout *m_stripGrid = nullptr;
    QLabel *m_nextPicture = nullptr; // made when a level first has a picture
    PrizeThumbnails m_prizeThumbnails;
    QLabel *m_preview = nullptr;
    QLabel *m_roster = nullptr;
    QLabel *m_photoFolder = nullptr;
    QPushButton *m_choosePhotoFolder = nullptr;
    QLabel *m_pool = nullptr;
    QLabel *m_fingerprint = nullptr;
    QLabel *m_recordCode = nullptr;
    QLabel *m_commitment = nullptr;
    QLabel *m_secret = nullptr;
    // "结束并公开密钥": a first click asks, a second within a few seconds ends the event.
    QPushButton *m_endAndReveal = nullptr;
    QTimer *m_endAndRevealArmed = nullptr;
    void endAndRevealClicked();
    QPushButton *m_publicNumbers = nullptr;
    QLabel *m_keys = nullptr;
    QLabel *m_lastKeyLabel = nullptr;
    QTableWidget *m_levels = nullptr;
    QListView *m_log = nullptr;
    QTabWidget *m_tabs = nullptr;
    static constexpr int kPresentOnlyColumn = 5;
    // 签到与遥控: the server's controls (given by the program), the count, the last check-ins.
    QWidget *buildCheckInTab();
    void refreshCheckIns();
    QVBoxLayout *m_hallControlsPlace = nullptr;
    QWidget *m_hallControls = nullptr;
    QLabel *m_checkInCount = nullptr;
    QLabel *m_lastCheckIns = nullptr;
    QPushButton *m_byHand = nullptr;
    QComboBox *m_stageScreen = nullptr;
    QPushButton *m_switchScreen = nullptr;
    QTimer *m_refresh = nullptr;
    QString m_lastKey; // the last presenter key seen, with its time
    bool m_stripPending = false;
    double m_stageAspect = 9.0 / 16.0; // the stage's height over its width, as last seen
    QPointer<QScreen> m_fitScreen;     // the screen the console was fitted to
    QMargins m_fittedFrame;            // the window manager's frame it was fitted with
};
