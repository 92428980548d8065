/*
 * Builds and drives the projected draw stage: a frameless window of outlined labels, console
 * buttons, hidden lists, moving pictures, timers and two media players, laid out in twips at a
 * fixed design size and scaled to the screen by ProportionalLayout. A DrawEvent holds the draw's
 * state. Button clicks and presenter-remote presses go to it, and the stage is updated from its
 * signals (buttonChanged, phaseChanged, ticked, roundStopped and others). The constructor builds
 * the controls and runs Form_Load, which starts the music and the scrolling caption; showOnStage
 * then puts the window on its screen. The secondary windows are made on first use and opened when
 * the event emits operatorWindowWanted.
 */
#include "draw/main_form.h"
#include "draw/stage_additions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QTimer>
#include <cmath>

#include "dialogs/author_credit.h"
#include "dialogs/instructions_form.h"
#include "dialogs/prize_settings_form.h"
#include "dialogs/start_lock_form.h"
#include "dialogs/window_names.h"
#include "dialogs/window_setup.h"
#include "draw/names_label.h"
#include "draw/presenter_keys.h"
#include "event/prize_levels.h"
#include "event/random_pick.h"
#include "layout/proportional_layout.h"
#include "platform/gui/auto_size_label.h"
#include "platform/gui/design_resources.h"
#include "platform/gui/look.h"
#include "platform/gui/media_player.h"
#include "platform/gui/message_box.h"
#include "platform/gui/picture_box.h"
#include "platform/gui/pointer_hider.h"
#include "platform/gui/text_outline.h"
#include "platform/interval_timer.h"
#include "platform/program_directory.h"

using Look::Face;

namespace {

// The stage's design size: the twips boxes below, and the scale factors in updateStageArea, are
// relative to it.
constexpr int kDesignWidthTwips = 14670;
constexpr int kDesignHeightTwips = 9720;

// The colour is given in the byte order that Look::bgr takes, as are all colours passed to
// stageLabel.
void setForeColor(QWidget *widget, quint32 bgr)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Look::bgr(bgr));
    widget->setPalette(palette);
}

// One set-up for plain, auto-size and names labels. The outline effect gets a content key so that
// it knows when the text has changed: a NamesLabel supplies its own paint key, and other labels
// use TextOutlineEffect::labelKey. An AutoSizeLabel is given a box to fit its text into, not a
// fixed geometry.
template <typename Label>
Label *stageLabel(Label *label, const QRect &box, const QFont &font, quint32 colour,
                  Qt::Alignment alignment)
{
    label->setFont(font);
    label->setAlignment(alignment);
    // Titles, prize names and roster names are shown as typed, never as markup.
    label->setTextFormat(Qt::PlainText);
    setForeColor(label, colour);
    auto *outline = new TextOutlineEffect(label);
    if constexpr (std::is_base_of_v<NamesLabel, Label>)
        outline->setContentKey([label] { return label->paintKey(); });
    else
        outline->setContentKey([label] { return TextOutlineEffect::labelKey(label); });
    label->setGraphicsEffect(outline);
    if constexpr (std::is_base_of_v<AutoSizeLabel, Label>)
        label->setBox(box);
    else
        label->setGeometry(box);
    return label;
}

QLabel *plainLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Every console button has the same left edge, width and height; only its top differs.
QPushButton *consoleButton(const QString &name, const QString &caption, int top, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(Look::twipsRect(13455, top, 1095, 375));
    return button;
}

QListView *hiddenList(const QString &name, QStringListModel *model, const QRect &rect,
                      QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setGeometry(rect);
    list->setVisible(false);
    return list;
}

} // namespace

MainForm::MainForm(QWidget *parent)
    : QWidget(parent), m_event(new DrawEvent(this)), ST(m_event->ST), iCount(m_event->iCount),
      g1(m_event->g1), g2(m_event->g2), g3(m_event->g3), c1(m_event->c1), c2(m_event->c2),
      c3(m_event->c3), n1(m_event->n1), n2(m_event->n2), n3(m_event->n3), nflag(m_event->nflag),
      str2(m_event->str2), resultsPauseMs(m_event->endPauseMs),
      minimumRollMs(m_event->minimumRollMs), m_record(m_event->record),
      m_continued(m_event->continued), m_lastStopWasRedraw(m_event->lastStopWasRedraw),
      m_redraw(m_event->redraw)
{
    // Must run before anything loads a :/design resource, such as the background below and the
    // caption picture in buildControls.
    initDesignResources();
    setObjectName(QStringLiteral("抽奖主"));
    setWindowTitle(QStringLiteral("Lumora"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The stage's picture covers the window: no background is filled beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(Look::twipsRect(0, 0, kDesignWidthTwips, kDesignHeightTwips).size());
    m_designBackground = QImage(QStringLiteral(":/design/stage.jpg"));
    // The controls must exist before Form_Load, which starts their players and hides some of them.
    buildControls();
    Form_Load();
    // The pointer leaves the projected stage alone; a presenter's remote drives the draw.
    m_pointer = new PointerHider(this, 3000);
    m_presenterKeys = new PresenterKeys(this, [this] { presenterPress(); });
    // Installed on the application, so a remote's key is seen whatever window has the keyboard;
    // PresenterKeys decides whether it drives the draw.
    qApp->installEventFilter(m_presenterKeys);
}

RedrawForm *MainForm::openRedrawWindow() const
{
    // A redraw window that is hidden counts as not open.
    return m_redrawForm && m_redrawForm->isVisible() ? m_redrawForm.data() : nullptr;
}

PresenterRule::Situation MainForm::presenterSituation() const
{
    PresenterRule::Situation situation;
    // Keys reach the window that has the keyboard: they drive the draw only in the stage's or
    // the console's.
    const QWidget *active = QApplication::activeWindow();
    situation.keysReachTheDraw =
        active ? m_presenterKeys->drivesTheDraw(active) : m_presenterKeys->reachedTheDrawLately();
    // The window in front is named only when keys go elsewhere, so the operator can be told which
    // window holds them.
    if (active && !situation.keysReachTheDraw)
        situation.windowInFront = WindowNames::of(active);
    return situation;
}

void MainForm::presenterPress()
{
    // The press reached the draw, whichever window had the keyboard a moment ago.
    m_event->pressNext(PressFrom::PresenterKey);
}

void MainForm::setStageUnseen(bool unseen)
{
    m_stageUnseen = unseen;
    m_event->setStageUnseen(unseen);
    m_unseenBanner->setVisible(unseen);
    if (unseen)
        m_unseenBanner->raise();
}

QPushButton *MainForm::commandButton(int number) const
{
    QPushButton *const buttons[] = {Command1, Command2, Command3, Command4, Command5,
                                    Command6, Command7, Command8, Command9};
    // The array holds nine buttons; numbers outside 1 to kButtons give nullptr.
    return number >= 1 && number <= DrawEvent::kButtons ? buttons[number - 1] : nullptr;
}

bool MainForm::isRolling() const
{
    return m_event->isRolling();
}

void MainForm::openOperatorWindow(int number)
{
    // Numbers not listed, such as the prize-level buttons 2 to 4, open no window here.
    switch (number) {
    case 1:
        readRoster();
        break;
    case 5:
        openPrizeSettings();
        break;
    case 6:
        openRedrawWindowForward();
        break;
    case 7:
        confirmClose();
        break;
    case 8:
        openStartLock();
        break;
    case 9:
        openInstructions();
        break;
    default:
        break;
    }
}

QString MainForm::prizeName(int flag) const
{
    return m_event->prizeOf(flag);
}

void MainForm::setButtonColumnShown(bool shown)
{
    m_buttonColumnShown = shown;
    for (int number = 1; number <= DrawEvent::kButtons; ++number)
        commandButton(number)->setVisible(shown);
    // The 更多奖项 button follows the column's visibility too.
    showMoreLevels();
}

MainForm::~MainForm()
{
    // The record is closed before the windows and the event go.
    m_record.close();
    delete m_addedLevel.data(); // before the event it holds
    delete m_prizeSettings.data();
    delete m_instructions.data();
    delete m_redrawForm.data();
}

void MainForm::buildControls()
{
    const auto twips = Look::twipsRect;
    // Labels first: they lie beneath the buttons, lists and picture boxes.
    Label4 =
        stageLabel(new AutoSizeLabel(QStringLiteral("Label4"), this), twips(1065, 225, 12705, 960),
                   Look::font(Face::SongTi, 48, true), 0x0000FFFF, Qt::AlignHCenter | Qt::AlignTop);
    Label4->setCaption(QStringLiteral("Lumora"));
    Label9 = stageLabel(plainLabel(QStringLiteral("Label9"), QStringLiteral("大奖属于你"), this),
                        twips(90, 1395, 14370, 1005), Look::font(Face::SongTi, 42, true),
                        0x00000000, Qt::AlignHCenter | Qt::AlignTop);
    Label5 = stageLabel(plainLabel(QStringLiteral("Label5"), QString(), this),
                        twips(135, 2610, 14010, 1065), Look::font(Face::LiShu, 48, true),
                        0x00FF0000, Qt::AlignHCenter | Qt::AlignTop);
    Label1 = stageLabel(new NamesLabel(QStringLiteral("Label1"), this),
                        twips(6465, 3510, 555, 1035), Look::font(Face::SongTi, 51.75, true),
                        0x0000FF00, Qt::AlignHCenter | Qt::AlignTop);
    Label2 = stageLabel(new NamesLabel(QStringLiteral("Label2"), this),
                        twips(6570, 3600, 555, 1035), Look::font(Face::LiShu, 51.75, true),
                        0x0000FFFF, Qt::AlignHCenter | Qt::AlignTop);
    // The roll and its result page alike.
    Label1->setPartner(Label2);
    Label2->setPartner(Label1);
    Label6 =
        stageLabel(plainLabel(QStringLiteral("Label6"),
                              QStringLiteral("抽奖结果已经保存到目录下中奖名单中，请查询"), this),
                   twips(225, 8370, 13245, 600), Look::font(Face::SongTi, 24, true), 0x00FF00FF,
                   Qt::AlignHCenter | Qt::AlignTop);
    // Between the caption's box and Label6, so it never stands on other text.
    m_recordCode = stageLabel(plainLabel(QStringLiteral("recordCode"), QString(), this),
                              twips(225, 8040, 13245, 330), Look::font(Face::SongTi, 14, true),
                              0x00FF00FF, Qt::AlignHCenter | Qt::AlignTop);
    m_recordCode->setVisible(false);
    buildNotaryControls();
    buildCheckInControls();
    Label8 = stageLabel(plainLabel(QStringLiteral("Label8"), QString(), this),
                        twips(3690, 8550, 9480, 630), Look::font(Face::XinWei, 36, false),
                        0x0000FFFF, Qt::AlignLeft | Qt::AlignTop);
    Label8->setVisible(false);
    Label7 = stageLabel(plainLabel(QStringLiteral("Label7"), AuthorCredit::stageLine(), this),
                        twips(180, 9000, 13110, 600), Look::font(Face::SongTi, 21.75, true),
                        0x0000C000, Qt::AlignHCenter | Qt::AlignTop);
    Label3 =
        stageLabel(plainLabel(QStringLiteral("Label3"), QStringLiteral("当前被选序号"), this),
                   twips(12375, 225, 1455, 525), font(), 0x000000FF, Qt::AlignLeft | Qt::AlignTop);
    Label3->setAutoFillBackground(true);
    Label3->setVisible(false);
    // Shown only on the laptop, after the projector went: the hall cannot see it.
    m_unseenBanner = plainLabel(QStringLiteral("投影已断开"), QStringLiteral("投影已断开"), this);
    m_unseenBanner->setGeometry(twips(0, 0, kDesignWidthTwips, 900));
    m_unseenBanner->setAlignment(Qt::AlignCenter);
    m_unseenBanner->setFont(Look::font(Face::HeiTi, 28, true));
    m_unseenBanner->setStyleSheet(QStringLiteral("background: #c00000; color: white;"));
    m_unseenBanner->setVisible(false);

    Command5 = consoleButton(QStringLiteral("Command5"), QStringLiteral("奖项设置"), 3150, this);
    Command1 =
        consoleButton(QStringLiteral("Command1"), QStringLiteral("读取验证数据"), 3735, this);
    Command8 = consoleButton(QStringLiteral("Command8"), QStringLiteral("启动抽奖机"), 4275, this);
    Command2 = consoleButton(QStringLiteral("Command2"), QStringLiteral("三等奖"), 4875, this);
    Command3 = consoleButton(QStringLiteral("Command3"), QStringLiteral("二等奖"), 5580, this);
    Command4 = consoleButton(QStringLiteral("Command4"), QStringLiteral("一等奖"), 6345, this);
    Command6 = consoleButton(QStringLiteral("Command6"), QStringLiteral("补抽"), 7425, this);
    Command7 = consoleButton(QStringLiteral("Command7"), QStringLiteral("关闭"), 8505, this);
    Command9 = consoleButton(QStringLiteral("Command9"), QStringLiteral("重要说明"), 9090, this);
    // Keyboard order, which differs from the column's top-to-bottom order: 奖项设置 comes after 补抽.
    QWidget *order[] = {Command1, Command2, Command3, Command4, Command6,
                        Command5, Command7, Command8, Command9};
    // Each button is linked to the one before it, so k starts at 1.
    for (size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);
    // The buttons show the event's buttons; each click is the handler of its own name, one
    // press of the event.
    connect(Command1, &QPushButton::clicked, this, &MainForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &MainForm::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &MainForm::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &MainForm::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &MainForm::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &MainForm::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &MainForm::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &MainForm::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &MainForm::Command9_Click);
    // The event decides what a press means; these slots only show its decisions on the stage.
    connect(m_event, &DrawEvent::operatorWindowWanted, this, &MainForm::openOperatorWindow);
    connect(m_event, &DrawEvent::levelPressed, this, &MainForm::onLevelPressed);
    connect(m_event, &DrawEvent::phaseChanged, this, &MainForm::onPhaseChanged);
    connect(m_event, &DrawEvent::rollStarted, this, &MainForm::onRollStarted);
    connect(m_event, &DrawEvent::ticked, this, &MainForm::showTick);
    connect(m_event, &DrawEvent::roundStopped, this, &MainForm::onRoundStopped);
    connect(m_event, &DrawEvent::redrawStopped, this, &MainForm::onRedrawStopped);
    connect(m_event, &DrawEvent::stopNotRecorded, this, &MainForm::onStopNotRecorded);
    connect(m_event, &DrawEvent::eventEnded, this, &MainForm::onEventEnded);
    connect(m_event, &DrawEvent::resultsDue, this, &MainForm::showResultsCaption);
    buildMoreLevels();
    const auto showButton = [this](int number) {
        if (number > DrawEvent::kButtons) {
            showMoreLevels(); // a further level's button is reached through 更多奖项
            return;
        }
        const DrawEvent::Button &state = m_event->button(number);
        commandButton(number)->setEnabled(state.enabled);
        commandButton(number)->setText(state.text);
    };
    connect(m_event, &DrawEvent::buttonChanged, this, showButton);
    // Applied once for every button, so the console matches the event's state before any change
    // arrives.
    for (int number = 1; number <= DrawEvent::kButtons; ++number)
        showButton(number);
    m_list1Items = m_event->log();
    m_list2Items = m_event->acceptedLines();
    // The lists show the event's own models, so they follow the log and the accepted lines with no
    // copying.
    List1 = hiddenList(QStringLiteral("List1"), m_list1Items, twips(225, 180, 1410, 600), this);
    List2 = hiddenList(QStringLiteral("List2"), m_list2Items, twips(180, 855, 1500, 600), this);

    移动图1 = new PictureBox(QStringLiteral("移动图1"), this);
    移动图1->setGeometry(twips(4095, 2580, 6450, 5460));
    移动图2 = new PictureBox(QStringLiteral("移动图2"), this);
    // 移动图2 and 移动图3 start past the left edge of the window.
    移动图2->setGeometry(twips(-6120, 2430, 6450, 5460));
    移动图2->setFont(Look::font(Face::SongTi, 21.75, true));
    移动图3 = new PictureBox(QStringLiteral("移动图3"), this);
    移动图3->setGeometry(twips(-6120, 9405, 6720, 5595));
    移动图3->setPicture(QImage(QStringLiteral(":/design/caption.bmp")));

    // The stage's mirror of the event's roll: on while names roll. The event's own clock ticks
    // every 60 ms; Timer1 has no interval of its own.
    Timer1 = new IntervalTimer(QStringLiteral("Timer1"), 0, false, this);
    Timer2 = new IntervalTimer(QStringLiteral("Timer2"), 300, true, this);
    Timer3 = new IntervalTimer(QStringLiteral("Timer3"), 250, true, this);
    timScrollText = new IntervalTimer(QStringLiteral("timScrollText"), 1, false, this);
    connect(Timer1, &IntervalTimer::Timer, this, &MainForm::Timer1_Timer);
    connect(Timer2, &IntervalTimer::Timer, this, &MainForm::Timer2_Timer);
    connect(Timer3, &IntervalTimer::Timer, this, &MainForm::Timer3_Timer);
    connect(timScrollText, &IntervalTimer::Timer, this, &MainForm::timScrollText_Timer);
    m_captionFrames = new QTimer(this);
    // Precise timing keeps the caption's frames evenly spaced.
    m_captionFrames->setTimerType(Qt::PreciseTimer);
    connect(m_captionFrames, &QTimer::timeout, this, &MainForm::composeCaptionFrame);

    WindowsMediaPlayer1 = new MediaPlayer(100, this);
    WindowsMediaPlayer1->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
    WindowsMediaPlayer2 = new MediaPlayer(50, this);
    WindowsMediaPlayer2->setObjectName(QStringLiteral("WindowsMediaPlayer2"));
    updateStageArea();
}

void MainForm::Form_Load()
{
    const QString directory = ProgramDirectory::path();
    WindowsMediaPlayer2->setUrl(directory + QStringLiteral("/Varneth - 默.mp3"));
    // A play count of 1000 keeps the background music repeating throughout the event.
    WindowsMediaPlayer2->setPlayCount(1000);
    WindowsMediaPlayer2->play();

    // The scrolling caption's lines come from the roster file in the program directory.
    LoadFileLines(directory + QStringLiteral("/参与抽奖名单.vok"), mstrScrollText);
    InitScrollText();
    StartScrollText(5);

    // Records the controls' design geometry; ResizeForm scales from it on every resize, so it must
    // run after all controls exist.
    ResizeInit(this);

    for (QWidget *widget : {static_cast<QWidget *>(Label6), static_cast<QWidget *>(Label7),
                            static_cast<QWidget *>(List2)})
        widget->setVisible(false);

    WindowsMediaPlayer1->setUrl(directory + QStringLiteral("/Ostrevel - 西班牙斗牛士.mp3"));
    WindowsMediaPlayer1->setPlayCount(1000);
    // Loaded but stopped: this is the second track, ready to be played later.
    WindowsMediaPlayer1->stop();

    mstrPath = ProgramDirectory::withSeparator(directory);

    // Missing or not a picture: the stage shows its design background, nothing is reported.
    picTemp = QImage(mstrPath + QStringLiteral("./B3.jpg"));
}

void MainForm::showOnStage(QScreen *stageScreen)
{
    if (stageScreen)
        WindowSetup::moveToScreen(this, stageScreen);
    if (QScreen *current = stageScreen ? stageScreen : screen()) {
        setGeometry(current->geometry());
        // The default font grows with a large screen, as a desktop's display scaling would
        // make it, so the operator can read the buttons on a 4K projector.
        QFont consoleFont = Look::defaultFont();
        // For example, a 2160-line screen doubles the point size, while a 720-line screen keeps
        // it, since the factor is never below 1.
        consoleFont.setPointSizeF(consoleFont.pointSizeF() *
                                  std::max(1.0, current->geometry().height() / 1080.0));
        for (QPushButton *button : {Command1, Command2, Command3, Command4, Command5, Command6,
                                    Command7, Command8, Command9, m_moreLevels})
            button->setFont(consoleFont);
    }
    showMaximized();
}

void MainForm::ResizeInit(QWidget *FormName)
{
    ProportionalLayout::ResizeInit(FormName, mlngDesignWidth, mlngDesignHeight);
}

void MainForm::ResizeForm(QWidget *FormName)
{
    ProportionalLayout::ResizeForm(FormName, mlngDesignWidth, mlngDesignHeight);
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Controls are scaled first, so the caption height read next is the new one.
    ResizeForm(this);
    // The first pass begins at the bottom of the display as the screen shows it: the stage
    // covers the screen only after the pass was set up at the design size.
    const int captionHeight = int(std::lround(移动图1->scaleHeight()));
    // During the first pass the scroll position moves by the change in caption height: a caption
    // growing from 364 to 546 px shifts it by 182, and the text keeps its place in the pass.
    if (m_firstPass && captionHeight != m_captionHeight) {
        mlngScrollPos += captionHeight - m_captionHeight;
        m_captionHeight = captionHeight;
    }
    updateStageArea();
    update();
}

void MainForm::updateStageArea()
{
    // Where a round's names may go: between the round heading and the results notice, left of
    // the button column.
    const double h = width() * Look::kTwipsPerPixel / kDesignWidthTwips;
    const double v = height() * Look::kTwipsPerPixel / kDesignHeightTwips;
    auto area = [&](int top) {
        // The area runs from 135 to 13320 design twips across and from `top` down to 8370, the top
        // of the results notice Label6.
        return Look::twipsRect(int(135 * h), int(top * v), int((13320 - 135) * h),
                               int((8370 - top) * v));
    };
    // Names stay readable from the back of the hall: a round too large is shown page by page.
    Label1->setMinimumTextHeight(height() / 30.0);
    Label2->setMinimumTextHeight(height() / 30.0);
    // Outlines of 1.5 px at 1080 lines, in proportion on other stages.
    const int outline = std::clamp(int(std::lround(1.5 * height() / 1080.0)), 1, 4);
    for (TextOutlineEffect *effect : findChildren<TextOutlineEffect *>())
        effect->setWidth(outline);
    // The names stand under the titles, whatever their own design boxes say.
    const int titlesCentre = Label9->geometry().center().x();
    Label1->setCentreX(titlesCentre);
    Label2->setCentreX(titlesCentre);
    // The roll and its result share one area, so a round that rolls on one page stops on one.
    QRect names = area(3600);
    placePrizePicture(names);
    Label1->setStageArea(names);
    Label2->setStageArea(names);
    scaleAdditions();
}

void MainForm::scaleAdditions()
{
    // The titles keep their point sizes; what the program adds grows with the stage.
    const auto scale = [this](QWidget *label, double share) {
        if (!label)
            return;
        QFont type = label->font();
        const int pixels = StageAdditions::pixels(height(), share);
        // A label already at the wanted size keeps its font, so nothing is laid out again.
        if (type.pixelSize() == pixels)
            return;
        type.setPixelSize(pixels);
        label->setFont(type);
    };
    scale(m_commitment, StageAdditions::kCommitment);
    scale(m_recordCode, StageAdditions::kRecordCode);
    scale(m_checkInText, StageAdditions::kCheckInText);
    scale(m_unseenBanner, StageAdditions::kUnseenBanner);
}

void MainForm::paintEvent(QPaintEvent *event)
{
    // The picture stretched over the whole window, scaled once per size and picture.
    const QImage &background = picTemp.isNull() ? m_designBackground : picTemp;
    if (m_stagePicture.size() != size() || m_stagePictureSource != background.cacheKey()) {
        m_stagePicture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        // The window colour is filled first, so transparent parts of the picture show it rather
        // than leftover pixels.
        m_stagePicture.fill(palette().color(QPalette::Window));
        QPainter scale(&m_stagePicture);
        scale.drawImage(m_stagePicture.rect(), background);
        m_stagePictureSource = background.cacheKey();
    }
    QPainter painter(this);
    // Source mode copies the picture's pixels straight onto the window, which matches
    // WA_OpaquePaintEvent: nothing beneath is kept.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Only the rectangles that need repainting are copied out of the cached picture.
    for (const QRect &r : event->region())
        painter.drawImage(r.topLeft(), m_stagePicture, r);
}

void MainForm::Command1_Click()
{
    // The event decides what the press does; a window opens only when it emits
    // operatorWindowWanted.
    pressAsOperator(1);
}

void MainForm::Command5_Click()
{
    pressAsOperator(5);
}

void MainForm::Command7_Click()
{
    pressAsOperator(7);
}

void MainForm::Command8_Click()
{
    pressAsOperator(8);
}

void MainForm::Command9_Click()
{
    pressAsOperator(9);
}

void MainForm::openPrizeSettings()
{
    // The results notice and record code leave the stage while the settings are open.
    Label6->setVisible(false);
    m_recordCode->setVisible(false);
    prizeSettings()->showForward();
}

PrizeSettingsForm *MainForm::prizeSettings()
{
    if (!m_prizeSettings) {
        // Made on first use and kept; its titles reach the stage as soon as they are changed.
        m_prizeSettings = new PrizeSettingsForm();
        connect(m_prizeSettings, &PrizeSettingsForm::titlesChanged, this,
                [this](const QString &company, const QString &activity) {
                    Label4->setCaption(company);
                    Label9->setText(activity);
                });
        connect(m_prizeSettings, &PrizeSettingsForm::accepted, this, &MainForm::onSettingsAccepted);
    }
    return m_prizeSettings;
}

void MainForm::onSettingsAccepted()
{
    // The plan is read only when the form is accepted.
    m_event->confirmPlan(m_prizeSettings->plan());
}

void MainForm::openStartLock()
{
    if (!m_startLock) {
        // The signals are connected before Form_Load, since Form_Load emits loaded at once.
        m_startLock = new StartLockForm();
        connect(m_startLock, &StartLockForm::loaded, this, [this] { List2->setVisible(false); });
        connect(m_startLock, &StartLockForm::unlocked, this, &MainForm::onUnlocked);
        m_startLock->Form_Load();
    }
    m_startLock->showForward();
}

void MainForm::onUnlocked()
{
    // The event is unlocked first, then the stage changes from the waiting caption to the draw.
    m_event->unlock();
    closePublicNumbers();
    showCommitment();
    m_unlocked = true;
    showCheckInCount();
    m_firstPass = false; // the start-up caption ends here
    移动图3->setVisible(false);
    移动图1->setVisible(false);
    移动图2->setVisible(false);
    // The scrolling caption's timer interval is set to 0 together with the end of the first pass.
    timScrollText->setInterval(0);
    if (m_continued)
        showLastCountedRound();
}

void MainForm::openInstructions()
{
    if (!m_instructions)
        m_instructions = new InstructionsForm();
    m_instructions->showForward();
}

void MainForm::confirmClose()
{
    const auto answer =
        showMessage(QStringLiteral("确定要关闭抽奖系统吗？"), QStringLiteral("抽奖系统警告"),
                    MessageBoxService::Icon::None, MessageBoxService::Buttons::OkCancel);
    if (answer != MessageBoxService::Answer::Ok)
        return;
    // Done before the record closes, while the results can still be shown.
    revealIfFinished();
    m_record.close();
    for (QWidget *window : {static_cast<QWidget *>(m_prizeSettings.data()),
                            static_cast<QWidget *>(m_instructions.data())}) {
        if (window) {
            window->close();
            // deleteLater lets each window finish its close before it goes.
            window->deleteLater();
        }
    }
    close();
}

void MainForm::closeEvent(QCloseEvent *event)
{
    revealIfFinished();
    m_record.close();
    // Set before the secondary windows close, while the form still exists for any slot that checks
    // it.
    m_closing = true;
    // Hidden secondary windows would keep the program alive; the start lock stays open.
    for (QWidget *window : {static_cast<QWidget *>(m_prizeSettings.data()),
                            static_cast<QWidget *>(m_instructions.data())}) {
        if (window)
            window->close();
    }
    // The close is always accepted once the confirmation, if any, has been given.
    event->accept();
}
