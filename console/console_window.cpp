#include "console/console_window.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "console/event_summary.h"
#include "event/draw_event.h"

namespace {

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ConsoleWindow::ConsoleWindow(DrawEvent &event, QWidget *stage,
                             std::function<QString(int)> prizeName, std::function<bool()> rolling,
                             QWidget *parent)
    : QWidget(parent), m_event(event), m_stage(stage), m_prizeName(std::move(prizeName)),
      m_rolling(std::move(rolling))
{
    setObjectName(QStringLiteral("控制台"));
    setWindowTitle(QStringLiteral("Lumora 控制台"));
    setWindowFlag(Qt::Window);
    buildControls();
    for (int number = 1; number <= DrawEvent::kButtons; ++number)
        showButton(number);
    connect(&m_event, &DrawEvent::buttonChanged, this, &ConsoleWindow::showButton);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kPreviewIntervalMs);
    connect(m_refresh, &QTimer::timeout, this, &ConsoleWindow::refresh);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ConsoleWindow::refreshKeys);
    refresh();
}

void ConsoleWindow::buildControls()
{
    auto *columns = new QHBoxLayout(this);

    // The nine buttons, in the stage's order, large enough to hit in a hurry.
    auto *buttons = new QVBoxLayout;
    const int order[] = {5, 1, 8, 2, 3, 4, 6, 7, 9};
    for (int number : order) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Command%1").arg(number));
        button->setMinimumSize(150, 44);
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() * 1.3);
        button->setFont(font);
        connect(button, &QPushButton::clicked, this, [this, number] { m_event.press(number); });
        m_buttons[size_t(number - 1)] = button;
        buttons->addWidget(button);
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
    m_preview->setMinimumSize(480, 270);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("background: black;"));
    previewLayout->addWidget(m_preview);
    middle->addWidget(previewBox, 3);

    auto *facts = new QGroupBox(QStringLiteral("抽奖名单与记录"), this);
    auto *form = new QFormLayout(facts);
    m_roster = valueLabel(QStringLiteral("名单文件"), facts);
    m_pool = valueLabel(QStringLiteral("剩余人数"), facts);
    m_fingerprint = valueLabel(QStringLiteral("名单指纹"), facts);
    m_recordCode = valueLabel(QStringLiteral("记录校验码"), facts);
    form->addRow(QStringLiteral("名单文件："), m_roster);
    form->addRow(QStringLiteral("名单中剩余人数："), m_pool);
    form->addRow(QStringLiteral("名单 SHA-256（前 16 位）："), m_fingerprint);
    form->addRow(QStringLiteral("记录校验码："), m_recordCode);
    m_stageScreen = new QComboBox(facts);
    m_stageScreen->setObjectName(QStringLiteral("舞台屏幕"));
    connect(m_stageScreen, &QComboBox::activated, this, &ConsoleWindow::stageScreenChosen);
    form->addRow(QStringLiteral("舞台屏幕："), m_stageScreen);
    m_keys = valueLabel(QStringLiteral("翻页笔"), facts);
    form->addRow(QStringLiteral("翻页笔："), m_keys);
    middle->addWidget(facts);
    columns->addLayout(middle, 3);

    auto *right = new QVBoxLayout;
    m_levels = new QTableWidget(3, 5, this);
    m_levels->setObjectName(QStringLiteral("奖项进度"));
    m_levels->setHorizontalHeaderLabels({QStringLiteral("奖项"), QStringLiteral("奖品"),
                                         QStringLiteral("已抽 / 设置轮次"),
                                         QStringLiteral("每轮人数"), QStringLiteral("状态")});
    m_levels->verticalHeader()->setVisible(false);
    m_levels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_levels->setSelectionMode(QAbstractItemView::NoSelection);
    m_levels->setFocusPolicy(Qt::NoFocus);
    m_levels->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_levels->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            m_levels->setItem(row, column, new QTableWidgetItem);
    }
    m_levels->setFixedHeight(m_levels->horizontalHeader()->sizeHint().height() +
                             3 * m_levels->verticalHeader()->defaultSectionSize() + 4);
    right->addWidget(m_levels);
    auto *logLabel = new QLabel(QStringLiteral("抽奖日志（每一轮和补抽的中奖者）"), this);
    right->addWidget(logLabel);
    m_log = new QListView(this);
    m_log->setObjectName(QStringLiteral("抽奖日志"));
    m_log->setModel(m_event.log());
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_log->setFocusPolicy(Qt::NoFocus);
    // The newest round at the bottom, in view.
    connect(m_event.log(), &QAbstractItemModel::rowsInserted, m_log, &QListView::scrollToBottom);
    connect(m_event.log(), &QAbstractItemModel::modelReset, m_log, &QListView::scrollToBottom);
    right->addWidget(m_log, 1);
    columns->addLayout(right, 4);
}

void ConsoleWindow::showButton(int number)
{
    const DrawEvent::Button &state = m_event.button(number);
    QPushButton *button = m_buttons[size_t(number - 1)];
    button->setText(state.text);
    button->setEnabled(state.enabled);
}

void ConsoleWindow::setScreens(const QStringList &labels, int stageIndex)
{
    m_stageScreen->clear();
    m_stageScreen->addItems(labels);
    m_stageScreen->setCurrentIndex(stageIndex);
}

void ConsoleWindow::notePresenterKey(int key)
{
    m_lastKey = QKeySequence(key).toString(QKeySequence::NativeText) + QStringLiteral("，") +
                QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    refreshKeys();
}

void ConsoleWindow::refreshKeys()
{
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    QString text = active ? QStringLiteral("程序在前台，按键有效")
                          : QStringLiteral("程序不在前台，按键无效：请点一下控制台");
    if (!m_lastKey.isEmpty())
        text += QStringLiteral("（最近一次：") + m_lastKey + QStringLiteral("）");
    m_keys->setText(text);
}

void ConsoleWindow::refresh()
{
    const EventSummary::Summary summary =
        EventSummary::of(m_event, m_prizeName, m_rolling && m_rolling());
    m_roster->setText(summary.roster);
    m_roster->setToolTip(m_event.rosterPath);
    m_pool->setText(summary.poolSize);
    m_fingerprint->setText(summary.fingerprint);
    m_recordCode->setText(summary.recordCode);
    for (int row = 0; row < 3; ++row) {
        const EventSummary::Level &level = summary.levels[size_t(row)];
        const QString cells[] = {level.name, level.prize, level.rounds, level.perRound,
                                 level.state};
        for (int column = 0; column < 5; ++column) {
            if (m_levels->item(row, column)->text() != cells[column])
                m_levels->item(row, column)->setText(cells[column]);
        }
    }
    refreshKeys();
    refreshPreview();
}

void ConsoleWindow::refreshPreview()
{
    if (!m_stage || !m_stage->isVisible() || !isVisible())
        return;
    // The frame the stage last composed, as its window keeps it: no second painting of the
    // stage and no round trip to the window system. A platform that keeps it elsewhere gives
    // the stage's pixels from its screen.
    QImage shot;
    const QImage *frame = nullptr;
    if (QBackingStore *store = m_stage->backingStore();
        store && store->paintDevice() && store->paintDevice()->devType() == QInternal::Image)
        frame = static_cast<const QImage *>(store->paintDevice());
    if (!frame || frame->isNull()) {
        QPixmap pixels;
        if (QScreen *screen = m_stage->screen(); screen && m_stage->windowHandle())
            pixels = screen->grabWindow(m_stage->winId());
        if (pixels.isNull())
            pixels = m_stage->grab();
        shot = pixels.toImage();
        frame = &shot;
    }
    if (frame->isNull())
        return;
    // A fast scale: the preview only has to show what the hall sees, and the stage's share of
    // the processor must stay with the stage.
    m_preview->setPixmap(QPixmap::fromImage(frame->scaled(
        m_preview->contentsRect().size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void ConsoleWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    m_refresh->start();
}

void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    m_event.press(7);
}

void ConsoleWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_refresh->stop();
}
