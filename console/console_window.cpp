/*
 * Builds the operator's console for a DrawEvent and keeps it current: a top strip with projector
 * state, clock, roll time and the next step; the nine command buttons plus buttons for levels
 * beyond the third; a live preview of the stage; roster facts, a level table, and a tab area for
 * log and check-in. The event's buttonChanged and levelsChanged signals update the buttons, while
 * a repeating timer, running only while the console is shown, calls refresh. refresh rewrites
 * every value from an EventSummary::Summary and ends with refreshCheckIns, refreshStrip and
 * refreshPreview. refreshStripSoon coalesces strip updates into one zero-delay call. Type size and
 * preview height follow the height of the screen set by fitScreen, not the window's own height.
 */
#include "console/console_window.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "console/event_summary.h"
#include "console/timed_log.h"
#include "dialogs/added_level_form.h"
#include "dialogs/operator_press.h"
#include "event/draw_event.h"

namespace {

// Smallest preview height; placePreview also uses it as the floor of its cap and of the height it
// sets.
constexpr int kPreviewMinimumHeight = 180;

// Plain text, so names and paths from the event are never read as rich text; selectable, so the
// operator can copy a value.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Returns early when size and weight already match, since scaleType runs on every resize and would
// otherwise reset fonts each time.
void setPixelSize(QWidget *widget, int pixels, bool bold = false)
{
    QFont font = widget->font();
    if (font.pixelSize() == pixels && font.bold() == bold)
        return;
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

// "已滚动 01:05": how long the running roll has rolled.
QString rollTime(const DrawEvent &event, bool rolling)
{
    // A negative elapsed time means no roll time is known. Example: 65000 ms gives 65 s, shown as
    // "已滚动 01:05".
    if (!rolling || event.rollElapsedMs() < 0)
        return QStringLiteral("未在滚动");
    const qint64 seconds = event.rollElapsedMs() / 1000;
    return QStringLiteral("已滚动 %1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// m_stageWindow is taken from the stage's window before the StageView is moved into m_stage.
ConsoleWindow::ConsoleWindow(DrawEvent &event, StageView stage, QWidget *parent)
    : QWidget(parent), m_event(event), m_stage(std::move(stage)), m_stageWindow(m_stage.window)
{
    setObjectName(QStringLiteral("控制台"));
    setWindowTitle(QStringLiteral("Lumora 控制台"));
    setWindowFlag(Qt::Window);
    buildControls();
    // Only buttons 1 to kButtons exist yet; showFurtherLevels fills in the numbers beyond them.
    for (int number = 1; number <= DrawEvent::kButtons; ++number)
        showButton(number);
    connect(&m_event, &DrawEvent::buttonChanged, this, [this](int number) {
        showButton(number);
        // A changed button can change the next step, so the strip is refreshed too, once per
        // event-loop turn.
        refreshStripSoon();
    });
    connect(&m_event, &DrawEvent::levelsChanged, this, [this] {
        showFurtherLevels();
        refresh();
    });
    showFurtherLevels();
    // Started in showEvent and stopped in hideEvent, so a hidden console does no periodic work.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kPreviewIntervalMs);
    connect(m_refresh, &QTimer::timeout, this, &ConsoleWindow::refresh);
    // The presenter line follows the window that has the keyboard.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ConsoleWindow::refreshStripSoon);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &ConsoleWindow::refreshStripSoon);
    // First fill, before any timer tick or event signal.
    refresh();
}

QWidget *ConsoleWindow::buildStrip()
{
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("顶栏"));
    strip->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(strip);
    // Kept so showNextStepPicture can later add the prize picture beside the next-step line and
    // button.
    m_stripGrid = grid;
    m_projector = valueLabel(QStringLiteral("投影状态"), strip);
    m_clock = valueLabel(QStringLiteral("时钟"), strip);
    m_rollTime = valueLabel(QStringLiteral("滚动时间"), strip);
    m_openWindows = valueLabel(QStringLiteral("打开的窗口"), strip);
    m_openWindows->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Long lines wrap in their own room rather than widen the console beyond its screen.
    m_openWindows->setWordWrap(true);
    grid->addWidget(m_projector, 0, 0);
    grid->addWidget(m_clock, 0, 1);
    grid->addWidget(m_rollTime, 0, 2);
    grid->addWidget(m_openWindows, 0, 3);
    // Column 3, the open-windows warning, takes all spare width.
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(32);
    m_nextStep = valueLabel(QStringLiteral("下一步"), strip);
    m_nextStep->setWordWrap(true);
    grid->addWidget(m_nextStep, 1, 0, 1, 4);
    // The presenter's press, for the operator's mouse: no need to find the level's button.
    m_next = new QPushButton(strip);
    m_next->setObjectName(QStringLiteral("下一步按钮"));
    // A click never moves keyboard focus onto this button.
    m_next->setFocusPolicy(Qt::NoFocus);
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_event.pressNext(PressFrom::NextStep);
        refreshStripSoon();
    });
    grid->addWidget(m_next, 2, 0, 1, 4);
    return strip;
}

void ConsoleWindow::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(buildStrip());
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    // The nine buttons, in the stage's order, large enough to hit in a hurry.
    auto *buttons = new QVBoxLayout;
    // The sequence the buttons appear in, top to bottom; m_buttons is indexed by number minus one,
    // so showButton finds a button whatever its place here.
    const int order[] = {5, 1, 8, 2, 3, 4, 6, 7, 9};
    for (int number : order) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Command%1").arg(number));
        connect(button, &QPushButton::clicked, this,
                [this, number] { OperatorPress::press(m_event, number); });
        m_buttons[size_t(number - 1)] = button;
        buttons->addWidget(button);
        // The scroll area for further levels and the add-level button sit directly after button 4.
        if (number == 4) {
            // The levels beyond the three follow 一等奖; they scroll rather than push the console
            // beyond its screen.
            auto *area = new QScrollArea(this);
            area->setObjectName(QStringLiteral("更多奖项"));
            area->setFrameShape(QFrame::NoFrame);
            area->setWidgetResizable(true);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto *inner = new QWidget(area);
            m_furtherLayout = new QVBoxLayout(inner);
            m_furtherLayout->setContentsMargins(0, 0, 0, 0);
            area->setWidget(inner);
            area->setVisible(false);
            m_furtherArea = area;
            buttons->addWidget(area);
            m_addLevel = new QPushButton(QStringLiteral("临时加奖…"), this);
            m_addLevel->setObjectName(QStringLiteral("临时加奖…"));
            connect(m_addLevel, &QPushButton::clicked, this, &ConsoleWindow::addedLevelRequested);
            buttons->addWidget(m_addLevel);
        }
        // After button 4 the gap comes below the add-level button, not the button itself.
        if (number == 8 || number == 4)
            buttons->addSpacing(12);
    }
    buttons->addStretch();
    columns->addLayout(buttons);

    auto *middle = new QVBoxLayout;
    auto *previewBox = new QGroupBox(QStringLiteral("舞台（观众看到的画面）"), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    m_preview = new QLabel(previewBox);
    m_preview->setObjectName(QStringLiteral("舞台预览"));
    m_preview->setMinimumSize(320, kPreviewMinimumHeight);
    m_preview->setAlignment(Qt::AlignCenter);
    // Ignored horizontally so the pixmap's width never pushes the layout; fixed vertically, as
    // placePreview sets the height.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The console filters the preview's resizes to place it again.
    m_preview->installEventFilter(this);
    previewLayout->addWidget(m_preview);
    middle->addWidget(previewBox);

    auto *facts = new QGroupBox(QStringLiteral("抽奖名单与记录"), this);
    auto *form = new QFormLayout(facts);
    m_roster = valueLabel(QStringLiteral("名单文件"), facts);
    m_roster->setWordWrap(true);
    m_pool = valueLabel(QStringLiteral("剩余人数"), facts);
    m_fingerprint = valueLabel(QStringLiteral("名单指纹"), facts);
    m_recordCode = valueLabel(QStringLiteral("记录校验码"), facts);
    form->addRow(QStringLiteral("名单文件："), m_roster);
    form->addRow(QStringLiteral("名单中剩余人数："), m_pool);
    form->addRow(QStringLiteral("名单 SHA-256（前 16 位）："), m_fingerprint);
    form->addRow(QStringLiteral("记录校验码："), m_recordCode);
    // The winners' photos: the folder the next roster load surveys, changeable until the draw.
    auto *photoRow = new QHBoxLayout;
    m_photoFolder = valueLabel(QStringLiteral("照片文件夹"), facts);
    m_photoFolder->setWordWrap(true);
    m_choosePhotoFolder = new QPushButton(QStringLiteral("选择…"), facts);
    m_choosePhotoFolder->setObjectName(QStringLiteral("选择照片文件夹"));
    connect(m_choosePhotoFolder, &QPushButton::clicked, this, &ConsoleWindow::photoFolderRequested);
    photoRow->addWidget(m_photoFolder, 1);
    photoRow->addWidget(m_choosePhotoFolder);
    form->addRow(QStringLiteral("照片文件夹："), photoRow);
    middle->addWidget(facts);
    middle->addStretch();
    columns->addLayout(middle, 6);

    auto *right = new QVBoxLayout;
    // Six columns; the sixth header is the present-only tick, checked against kPresentOnlyColumn
    // when items change.
    m_levels = new QTableWidget(0, 6, this);
    m_levels->setObjectName(QStringLiteral("奖项进度"));
    m_levels->setHorizontalHeaderLabels(
        {QStringLiteral("奖项"), QStringLiteral("奖品"), QStringLiteral("已抽 / 设置轮次"),
         QStringLiteral("每轮人数"), QStringLiteral("状态"), QStringLiteral("只抽已签到的人")});
    m_levels->verticalHeader()->setVisible(false);
    m_levels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_levels->setSelectionMode(QAbstractItemView::NoSelection);
    m_levels->setFocusPolicy(Qt::NoFocus);
    m_levels->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_levels->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_levels->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_levels->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_levels->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no vertical scroll bar and a fixed height that adjusts to contents, the table grows
    // with its rows instead of scrolling.
    m_levels->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Three rows are ready before the first refresh resizes the table to the event's levels.
    setLevelRows(3);
    // A level's "只抽已签到的人", ticked here, counts from its next roll.
    connect(m_levels, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Only the tick column matters; refresh and setLevelRows block signals, so only the
        // operator's ticks reach here.
        if (item->column() != kPresentOnlyColumn)
            return;
        // UserRole holds the row's level flag, set by refresh, or row plus one until then.
        m_event.setPresentOnly(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        refreshStripSoon();
    });
    right->addWidget(m_levels);

    auto *operatorFacts = new QFormLayout;
    // The stage's screen changes only on purpose: the wheel does nothing here, the button asks.
    m_stageScreen = new QComboBox(this);
    m_stageScreen->setObjectName(QStringLiteral("舞台屏幕"));
    // Keyboard focus only from a click; the event filter also drops wheel events, so the choice
    // changes only deliberately.
    m_stageScreen->setFocusPolicy(Qt::ClickFocus);
    m_stageScreen->installEventFilter(this);
    m_switchScreen = new QPushButton(QStringLiteral("切换舞台屏幕"), this);
    m_switchScreen->setObjectName(QStringLiteral("切换舞台屏幕"));
    connect(m_switchScreen, &QPushButton::clicked, this,
            [this] { emit stageScreenChosen(m_stageScreen->currentIndex()); });
    auto *screenRow = new QHBoxLayout;
    screenRow->addWidget(m_stageScreen, 1);
    screenRow->addWidget(m_switchScreen);
    operatorFacts->addRow(QStringLiteral("舞台屏幕："), screenRow);
    m_keys = valueLabel(QStringLiteral("翻页笔"), this);
    m_keys->setWordWrap(true);
    operatorFacts->addRow(QStringLiteral("翻页笔："), m_keys);
    m_lastKeyLabel = valueLabel(QStringLiteral("最近按键"), this);
    operatorFacts->addRow(QStringLiteral("最近一次按键："), m_lastKeyLabel);
    // The draw anyone can recompute: the 承诺码 beside the button for the hall's numbers, and
    // the secret once the event has made it public. Here the log gives up the height they take.
    m_commitment = valueLabel(QStringLiteral("承诺码"), this);
    m_publicNumbers = new QPushButton(QStringLiteral("现场公证数字…"), this);
    m_publicNumbers->setObjectName(QStringLiteral("现场公证数字…"));
    connect(m_publicNumbers, &QPushButton::clicked, this, &ConsoleWindow::publicNumbersRequested);
    auto *commitmentRow = new QHBoxLayout;
    commitmentRow->addWidget(m_commitment, 1);
    commitmentRow->addWidget(m_publicNumbers);
    operatorFacts->addRow(QStringLiteral("承诺码："), commitmentRow);
    m_secret = valueLabel(QStringLiteral("抽奖密钥"), this);
    m_secret->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_secret->setWordWrap(true);
    m_endAndReveal = new QPushButton(QStringLiteral("结束并公开密钥"), this);
    m_endAndReveal->setObjectName(QStringLiteral("结束并公开密钥"));
    m_endAndReveal->setToolTip(
        QStringLiteral("所有轮次已抽完：结束抽奖并公开抽奖密钥，之后不能再补抽"));
    // The arming timer: the first click starts it, and when it expires the five seconds are up and
    // refresh restores the plain caption.
    m_endAndRevealArmed = new QTimer(this);
    m_endAndRevealArmed->setSingleShot(true);
    m_endAndRevealArmed->setInterval(5000);
    connect(m_endAndRevealArmed, &QTimer::timeout, this, &ConsoleWindow::refresh);
    connect(m_endAndReveal, &QPushButton::clicked, this, &ConsoleWindow::endAndRevealClicked);
    auto *secretRow = new QHBoxLayout;
    secretRow->addWidget(m_secret, 1);
    secretRow->addWidget(m_endAndReveal);
    operatorFacts->addRow(QStringLiteral("抽奖密钥："), secretRow);
    right->addLayout(operatorFacts);
    // The log and the hall's phones share the room below, a tab each.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("日志与签到"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_log = new QListView(this);
    m_log->setObjectName(QStringLiteral("抽奖日志"));
    // The TimedLog model is parented to the list view and goes with it.
    m_log->setModel(new TimedLog(m_event.log(), m_log));
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_log->setFocusPolicy(Qt::NoFocus);
    // The newest round at the bottom, in view.
    connect(m_log->model(), &QAbstractItemModel::rowsInserted, m_log, &QListView::scrollToBottom);
    connect(m_log->model(), &QAbstractItemModel::modelReset, m_log, &QListView::scrollToBottom);
    m_tabs->addTab(m_log, QStringLiteral("抽奖日志（每一轮和补抽的中奖者）"));
    m_tabs->addTab(buildCheckInTab(), QStringLiteral("签到与遥控"));
    right->addWidget(m_tabs, 1);
    columns->addLayout(right, 5);
}

void ConsoleWindow::showButton(int number)
{
    QPushButton *button = nullptr;
    if (number <= DrawEvent::kButtons) {
        button = m_buttons[size_t(number - 1)];
    } else {
        // Numbers beyond kButtons are looked up by the "button" property the further buttons
        // carry; if two matched, the last would win.
        for (QPushButton *further : std::as_const(m_furtherButtons)) {
            if (further->property("button").toInt() == number)
                button = further;
        }
    }
    if (!button)
        return; // a level the console shows once levelsChanged comes
    // Text and enabled state both come from the event, never from the console itself.
    const DrawEvent::Button &state = m_event.button(number);
    button->setText(state.text);
    button->setEnabled(state.enabled);
}

void ConsoleWindow::showFurtherLevels()
{
    QList<int> numbers;
    // Only flags above 3 get a further button; levelButton gives the button number for each.
    for (const int flag : m_event.levels()) {
        if (flag > 3)
            numbers.append(DrawEvent::levelButton(flag));
    }
    // Existing buttons are reused and only the count is matched; the click lambda reads the
    // property at click time, so a reused button presses whatever number it now carries.
    while (m_furtherButtons.size() < numbers.size()) {
        auto *button = new QPushButton(m_furtherArea->widget());
        connect(button, &QPushButton::clicked, this, [this, button] {
            OperatorPress::press(m_event, button->property("button").toInt());
        });
        m_furtherLayout->addWidget(button);
        m_furtherButtons.append(button);
    }
    while (m_furtherButtons.size() > numbers.size())
        delete m_furtherButtons.takeLast();
    for (qsizetype k = 0; k < numbers.size(); ++k) {
        QPushButton *button = m_furtherButtons[k];
        button->setObjectName(QStringLiteral("Command%1").arg(numbers[k]));
        button->setProperty("button", numbers[k]);
        // Names and numbers are set again for every button, reused or new, in the event's level
        // order.
        showButton(numbers[k]);
    }
    m_furtherArea->setVisible(!numbers.isEmpty());
    // Sizes the new buttons like the others.
    scaleType();
}

void ConsoleWindow::setScreens(const QStringList &labels, int stageIndex)
{
    m_stageScreen->clear();
    m_stageScreen->addItems(labels);
    m_stageScreen->setCurrentIndex(stageIndex);
}

void ConsoleWindow::setOpenWindows(const QStringList &names)
{
    QStringList lines;
    for (const QString &name : names)
        lines.append(name + QStringLiteral("已打开"));
    m_openWindows->setText(lines.join(QStringLiteral("；")));
}

void ConsoleWindow::notePresenterKey(int key)
{
    // The key's native name and the time it came, e.g. a key name followed by "，14:03:27".
    m_lastKey = QKeySequence(key).toString(QKeySequence::NativeText) + QStringLiteral("，") +
                QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    m_lastKeyLabel->setText(m_lastKey);
    refreshStrip();
}

void ConsoleWindow::refreshStripSoon()
{
    // Any number of calls in one event-loop turn lead to a single refreshStrip.
    if (m_stripPending)
        return;
    m_stripPending = true;
    QTimer::singleShot(0, this, [this] {
        m_stripPending = false;
        refreshStrip();
    });
}

void ConsoleWindow::refreshStrip()
{
    const PresenterRule::Situation situation =
        m_stage.situation ? m_stage.situation() : PresenterRule::Situation{};
    const bool unseen = m_event.stageUnseen();
    m_projector->setText(unseen ? QStringLiteral("投影已断开")
                                : QStringLiteral("投影：已连接 · 直播中"));
    m_projector->setStyleSheet(unseen ? QStringLiteral("color: #c00000;")
                                      : QStringLiteral("color: #007000;"));
    m_clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    m_rollTime->setText(rollTime(m_event, m_event.isRolling()));
    m_nextStep->setText(QStringLiteral("下一步：") + PresenterRule::nextStep(m_event, situation));
    // The situation as if the operator's own button were pressed: keys reach the draw and no
    // window is in front; its answer sets the button's caption and whether it can be clicked.
    PresenterRule::Situation clicked = situation;
    clicked.keysReachTheDraw = true;
    clicked.windowInFront.clear();
    const PresenterRule::Answer answer = PresenterRule::of(m_event, clicked);
    QString caption = QStringLiteral("—");
    if (answer.outcome == PresenterRule::Outcome::Press)
        caption = m_event.isRolling() ? QStringLiteral("停止") : QStringLiteral("开始");
    else if (answer.outcome == PresenterRule::Outcome::HeldByRedraw)
        caption = QStringLiteral("回到补抽窗口");
    // "—" and a disabled button for any outcome other than a press or a hold by a redraw.
    m_next->setText(caption);
    m_next->setEnabled(answer.outcome == PresenterRule::Outcome::Press ||
                       answer.outcome == PresenterRule::Outcome::HeldByRedraw);
    m_keys->setText(PresenterRule::presenterLine(m_event, situation));
    // The level the next step draws: the rolling one, or the one the button starts.
    int level = 0;
    // Level 0 when nothing is rolling and the button would not press, which hides the picture.
    if (m_event.phase() == DrawEvent::Phase::RedrawRolling)
        level = m_event.redraw.level;
    else if (m_event.isRolling())
        level = m_event.nflag;
    else if (answer.outcome == PresenterRule::Outcome::Press)
        level = DrawEvent::levelOfButton(answer.button);
    showNextStepPicture(level);
}

QPixmap ConsoleWindow::prizePicture(int flag, const QSize &box)
{
    // No picture source, or flag 0 or below, gives a null pixmap, which callers treat as no
    // picture.
    if (!m_stage.prizePicture || flag <= 0)
        return QPixmap();
    return m_prizeThumbnails.of(m_stage.prizePicture(flag), box);
}

QSize ConsoleWindow::levelPictureBox() const
{
    // A font set in points has no pixel size, so 16 is used; 16 gives a 32 by 24 box.
    const int base = font().pixelSize() > 0 ? font().pixelSize() : 16;
    return QSize(base * 2, base * 3 / 2); // a row a little taller than its text
}

void ConsoleWindow::showLevelPictures(const QList<int> &flags)
{
    const QSize box = levelPictureBox();
    for (int row = 0; row < flags.size() && row < m_levels->rowCount(); ++row) {
        QTableWidgetItem *prize = m_levels->item(row, 1);
        const QPixmap picture = prizePicture(flags[row], box);
        // The pixmap's cache key, kept in UserRole+1, skips rows whose picture has not changed; no
        // picture is stored as 0, so a row without one is not set again each refresh.
        if (picture.cacheKey() == prize->data(Qt::UserRole + 1).toLongLong())
            continue;
        // The table's icon size is set only when a picture is shown and the box differs.
        if (!picture.isNull() && m_levels->iconSize() != box)
            m_levels->setIconSize(box);
        prize->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
        prize->setData(Qt::UserRole + 1, picture.isNull() ? 0 : picture.cacheKey());
    }
}

void ConsoleWindow::showNextStepPicture(int flag)
{
    // With base 16 the picture fits a 64 by 48 box.
    const int base = font().pixelSize() > 0 ? font().pixelSize() : 16;
    // As tall as the next step's button, beside it and its line.
    const QPixmap picture = prizePicture(flag, QSize(base * 4, base * 3));
    if (picture.isNull()) {
        if (m_nextPicture)
            m_nextPicture->hide();
        return;
    }
    // Created on the first picture, in grid row 1, column 4, spanning the next-step line and the
    // button below it.
    if (!m_nextPicture) {
        m_nextPicture = new QLabel(m_next->parentWidget());
        m_nextPicture->setObjectName(QStringLiteral("下一步奖品图片"));
        m_nextPicture->setAlignment(Qt::AlignCenter);
        m_stripGrid->addWidget(m_nextPicture, 1, 4, 2, 1);
    }
    // The pixmap is set only when it is a different picture.
    if (m_nextPicture->pixmap().cacheKey() != picture.cacheKey())
        m_nextPicture->setPixmap(picture);
    m_nextPicture->show();
}

void ConsoleWindow::refresh()
{
    const bool rolling = m_event.isRolling();
    const EventSummary::Summary summary = EventSummary::of(m_event, m_stage.prizeName, rolling);
    m_roster->setText(summary.roster);
    m_roster->setToolTip(m_event.rosterPath);
    m_pool->setText(summary.poolSize);
    m_fingerprint->setText(summary.fingerprint);
    m_recordCode->setText(summary.recordCode);
    // Once the draw began the folder is the event's and no longer changes: not read again.
    const bool folderOpen = m_event.rollNumber == 0 && !m_event.continued;
    if (folderOpen || m_photoFolder->text().isEmpty()) {
        const QString folder = m_stage.photoFolder ? m_stage.photoFolder() : QString();
        m_photoFolder->setText(folder.isEmpty() ? QStringLiteral("（不使用照片）") : folder);
    }
    m_choosePhotoFolder->setEnabled(folderOpen);
    m_commitment->setText(summary.commitment);
    m_secret->setText(summary.secret);
    m_publicNumbers->setEnabled(m_event.publicNumbersOpen());
    // An empty problem text means a level can be added; otherwise the text becomes the button's
    // tooltip.
    const bool addable = AddedLevelForm::openProblem(m_event).isEmpty();
    m_addLevel->setEnabled(addable);
    m_addLevel->setToolTip(addable ? QString() : AddedLevelForm::openProblem(m_event));
    m_endAndReveal->setEnabled(m_event.canEndAndReveal());
    // The confirming caption shows only while armed and ending is still possible.
    m_endAndReveal->setText(m_endAndRevealArmed->isActive() && m_event.canEndAndReveal()
                                ? QStringLiteral("再按一次：结束并公开")
                                : QStringLiteral("结束并公开密钥"));
    {
        // The levels' ticks set from the event here are not the operator's.
        const QSignalBlocker quiet(m_levels);
        // Rows are added or dropped to match the event's levels; existing rows keep their items.
        if (m_levels->rowCount() != summary.levels.size())
            setLevelRows(int(summary.levels.size()));
        for (int row = 0; row < summary.levels.size(); ++row) {
            const EventSummary::Level &level = summary.levels[row];
            const QString cells[] = {level.name, level.prize, level.rounds, level.perRound,
                                     level.state};
            for (int column = 0; column < 5; ++column) {
                // Cells are written only when their text differs, so an unchanged table is not
                // updated on every tick.
                if (m_levels->item(row, column)->text() != cells[column])
                    m_levels->item(row, column)->setText(cells[column]);
            }
            // Tickable once check-in has opened; ticked by default then.
            QTableWidgetItem *presentOnly = m_levels->item(row, kPresentOnlyColumn);
            // Without flags the tick cannot be changed until check-in has opened.
            presentOnly->setFlags(m_event.checkInOpened
                                      ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                      : Qt::NoItemFlags);
            presentOnly->setCheckState(m_event.drawsPresentOnly(level.flag) ? Qt::Checked
                                                                            : Qt::Unchecked);
            // The level's flag replaces the row-number placeholder that setLevelRows stored.
            presentOnly->setData(Qt::UserRole, level.flag);
        }
    }
    {
        QList<int> flags;
        for (const EventSummary::Level &level : summary.levels)
            flags.append(level.flag);
        showLevelPictures(flags);
    }
    // Check-ins, strip and preview are refreshed after the values above, on every timer tick.
    refreshCheckIns();
    refreshStrip();
    refreshPreview();
}

void ConsoleWindow::setLevelRows(int rows)
{
    // New rows only get items; shrinking drops rows from the bottom.
    const QSignalBlocker quiet(m_levels);
    const int before = m_levels->rowCount();
    m_levels->setRowCount(rows);
    for (int row = before; row < rows; ++row) {
        for (int column = 0; column < 6; ++column)
            m_levels->setItem(row, column, new QTableWidgetItem);
        m_levels->item(row, kPresentOnlyColumn)->setCheckState(Qt::Unchecked);
        // Row plus one serves as the flag until refresh stores the level's own.
        m_levels->item(row, kPresentOnlyColumn)->setData(Qt::UserRole, row + 1);
    }
}

void ConsoleWindow::refreshPreview()
{
    // No preview work while either the stage or the console is hidden.
    if (!m_stageWindow || !m_stageWindow->isVisible() || !isVisible())
        return;
    // The frame the stage last composed, as its window keeps it: no second painting of the
    // stage and no round trip to the window system. A platform that keeps it elsewhere gives
    // the stage's pixels from its screen.
    QImage shot;
    const QImage *frame = nullptr;
    // Only a backing store that paints into a QImage can be read directly.
    if (QBackingStore *store = m_stageWindow->backingStore();
        store && store->paintDevice() && store->paintDevice()->devType() == QInternal::Image)
        frame = static_cast<const QImage *>(store->paintDevice());
    if (!frame || frame->isNull()) {
        QPixmap pixels;
        // grabWindow needs a native window; failing that, or if it gives nothing, the widget is
        // grabbed.
        if (QScreen *screen = m_stageWindow->screen(); screen && m_stageWindow->windowHandle())
            pixels = screen->grabWindow(m_stageWindow->winId());
        if (pixels.isNull())
            pixels = m_stageWindow->grab();
        shot = pixels.toImage();
        frame = &shot;
    }
    if (frame->isNull())
        return;
    // The picture's shape as it is now: the stage covers its screen only once it is shown there.
    if (frame->width() > 0 && frame->height() > 0) {
        // Height over width, e.g. 1080 / 1920 = 0.5625.
        m_stageAspect = double(frame->height()) / frame->width();
        placePreview();
    }
    // A fast scale: the preview only has to show what the hall sees, and the stage's share of
    // the processor must stay with the stage.
    m_preview->setPixmap(QPixmap::fromImage(frame->scaled(
        m_preview->contentsRect().size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

int ConsoleWindow::roomHeight() const
{
    // The screen chosen by fitScreen comes first, then the console's current screen; with neither,
    // the window's own height.
    const QScreen *room = m_fitScreen ? m_fitScreen.data() : screen();
    return room ? room->availableGeometry().height() : height();
}

void ConsoleWindow::placePreview()
{
    // As tall as the stage's shape asks at the preview's width, within two fifths of the screen's
    // room (never of the window's own height, which the preview would then push up): no bars
    // above and below the picture, and none beside it, as a capped preview is narrowed to match.
    const int cap = std::max(kPreviewMinimumHeight, roomHeight() * 2 / 5);
    const int cappedWidth = std::max(1, int(cap / m_stageAspect));
    const bool capped = m_preview->maximumWidth() != QWIDGETSIZE_MAX;
    int wanted = int(m_preview->width() * m_stageAspect);
    // Continuing the example: at width 711, held by a maximum of 711, the height stays 400.
    if (capped && m_preview->width() >= m_preview->maximumWidth()) {
        // Narrowed and still held at its narrowing: the room beside it is wider, so it stays
        // narrowed. Released here, it would widen, be narrowed again, and so on for ever.
        wanted = cap;
        if (m_preview->maximumWidth() != cappedWidth)
            m_preview->setMaximumWidth(cappedWidth);
    } else if (wanted >= cap) {
        wanted = cap;
        m_preview->setMaximumWidth(cappedWidth);
    } else if (capped) {
        m_preview->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    wanted = std::max(wanted, kPreviewMinimumHeight);
    // The fixed height is set only when it changes.
    if (wanted > 0 && m_preview->height() != wanted)
        m_preview->setFixedHeight(wanted);
}

void ConsoleWindow::fitScreen(QScreen *screen)
{
    if (!screen)
        return;
    if (m_fitScreen != screen) {
        // Leaving a screen drops every connection from it to the console, so only the current
        // screen can trigger a refit.
        if (m_fitScreen)
            disconnect(m_fitScreen, nullptr, this, nullptr);
        m_fitScreen = screen;
        connect(screen, &QScreen::availableGeometryChanged, this,
                [this, screen] { fitScreen(screen); });
    }
    // The frame a window manager adds is room the console's own area cannot take.
    QMargins frame;
    if (const QWindow *handle = windowHandle())
        frame = handle->frameMargins();
    m_fittedFrame = frame;
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    // expandedTo keeps the maximum at least 1 by 1 when the frame fills the room.
    setMaximumSize(room.expandedTo(QSize(1, 1)));
    scaleType();
    placePreview();
}

void ConsoleWindow::scaleType()
{
    // 16 px type on a 768-line laptop, 22 px at 1080 lines; the operator reads it at arm's length.
    // From the screen's room: type that followed the window's height would grow the window.
    const int base = std::clamp(roomHeight() / 46, 12, 48);
    setPixelSize(this, base);
    for (QLabel *label : {m_projector, m_clock, m_rollTime, m_openWindows})
        setPixelSize(label, base * 5 / 4, true);
    setPixelSize(m_nextStep, base * 3 / 2, true);
    setPixelSize(m_next, base * 3 / 2, true);
    m_next->setMinimumHeight(base * 3);
    // All nine command buttons get the same type and minimum size as the further buttons below.
    for (QPushButton *button : m_buttons) {
        setPixelSize(button, base * 9 / 8);
        button->setMinimumSize(base * 9, base * 5 / 2);
    }
    for (QPushButton *button : std::as_const(m_furtherButtons)) {
        setPixelSize(button, base * 9 / 8);
        button->setMinimumSize(base * 9, base * 5 / 2);
    }
    setPixelSize(m_addLevel, base);
    m_addLevel->setMinimumSize(base * 9, base * 2);
    // The record's code, read across a desk and written down by the notary.
    QFont code = m_recordCode->font();
    code.setStyleHint(QFont::Monospace);
    code.setFamily(QStringLiteral("monospace"));
    code.setPixelSize(base * 2);
    code.setBold(true);
    // Twice the base size, bold, in a monospace face.
    m_recordCode->setFont(code);
}

void ConsoleWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window manager's frame is known once the window is on the screen: fitted again with it.
    if (m_fitScreen && windowHandle() && windowHandle()->frameMargins() != m_fittedFrame)
        fitScreen(m_fitScreen);
    scaleType();
    placePreview();
}

bool ConsoleWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A touchpad brushed in passing must not show the console to the hall.
    if (watched == m_stageScreen && event->type() == QEvent::Wheel)
        return true;
    // The preview's own resize, not only the console's, places it again.
    if (watched == m_preview && event->type() == QEvent::Resize)
        placePreview();
    return QWidget::eventFilter(watched, event);
}

void ConsoleWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    m_refresh->start();
}

void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    // Closing the console never closes it directly: it is turned into button 7's press, the same
    // as clicking that button.
    event->ignore();
    OperatorPress::press(m_event, 7);
}

void ConsoleWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_refresh->stop();
}

void ConsoleWindow::endAndRevealClicked()
{
    // No 补抽 can follow: a second click, within five seconds, confirms.
    if (!m_endAndRevealArmed->isActive()) {
        m_endAndRevealArmed->start();
    } else {
        m_endAndRevealArmed->stop();
        // Second click while the timer runs: stop it and end; either way refresh updates the
        // caption and enabled states.
        m_event.endAndReveal();
    }
    refresh();
}
