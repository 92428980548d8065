/*
 * A modal dialog that adds a prize level during the event, or more rounds to a level of the same
 * name. The constructor builds the fields, tells the event a question is open and remembers the
 * window that had the keyboard. confirm gathers the fields into Typed, checks them with the static
 * read, then asks the event to add the level, accepting only when neither gives a problem. release
 * clears the open question once, from finished or from the destructor, and not at all when the
 * event is already destroyed.
 */
#include "dialogs/added_level_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "event/draw_event.h"
#include "settings/prize_levels_settings.h"

namespace {

QLineEdit *field(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

AddedLevelForm::AddedLevelForm(DrawEvent &event, QWidget *parent)
    : QDialog(parent), m_event(event), m_eventAlive(&event)
{
    setObjectName(QStringLiteral("临时加奖"));
    setWindowTitle(QStringLiteral("临时加奖"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The operator's, until it is answered: no click on the stage or the console behind it.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_name = field(QStringLiteral("奖项名称"), event.nextAddedName(), this);
    m_prize = field(QStringLiteral("奖品"), QString(), this);
    m_prize->setMaxLength(64);
    m_winners = field(QStringLiteral("每次中奖人数"), QString(), this);
    m_rounds = field(QStringLiteral("抽奖次数"), QStringLiteral("1"), this);
    form->addRow(QStringLiteral("奖项名称："), m_name);
    form->addRow(QStringLiteral("奖品："), m_prize);
    form->addRow(QStringLiteral("每次中奖人数："), m_winners);
    form->addRow(QStringLiteral("抽奖次数："), m_rounds);
    // Tab order follows this array; the last two slots stay null when the check box or the group
    // list is not built, and the loop below skips them.
    QWidget *order[6] = {m_name, m_prize, m_winners, m_rounds, nullptr, nullptr};
    // Only among those checked in: as every level draws once check-in has opened.
    if (event.checkInOpened) {
        m_presentOnly = new QCheckBox(QStringLiteral("只抽已签到的人"), this);
        m_presentOnly->setObjectName(QStringLiteral("只抽已签到的人"));
        m_presentOnly->setChecked(true);
        form->addRow(QString(), m_presentOnly);
        order[4] = m_presentOnly;
    }
    // The sheet's 类别 groups whose people may not win it.
    if (const QStringList groups = event.groupNames(); !groups.isEmpty()) {
        m_excluded = new QListWidget(this);
        m_excluded->setObjectName(QStringLiteral("不能中此奖的类别"));
        for (const QString &group : groups) {
            auto *item = new QListWidgetItem(group, m_excluded);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        // Tall enough for five rows plus a few pixels for the frame; a longer list scrolls within
        // it.
        m_excluded->setMaximumHeight(m_excluded->sizeHintForRow(0) * 5 + 4);
        form->addRow(QStringLiteral("不能中此奖的类别："), m_excluded);
        order[5] = m_excluded;
    }
    layout->addLayout(form);
    m_existing = new QLabel(this);
    m_existing->setObjectName(QStringLiteral("已有奖项"));
    m_existing->setTextFormat(Qt::PlainText);
    m_existing->setWordWrap(true);
    m_existing->setVisible(false);
    layout->addWidget(m_existing);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("提示"));
    // The message carries the typed name: shown as it is, never read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_message->setVisible(false);
    layout->addWidget(m_message);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &AddedLevelForm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    QWidget *previous = nullptr;
    for (QWidget *next : order) {
        if (!next)
            continue;
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    // The last field built leads to 确定, then 取消; m_name is always built, so previous is never null
    // here.
    setTabOrder(previous, ok);
    setTabOrder(ok, cancel);
    connect(m_name, &QLineEdit::textChanged, this, &AddedLevelForm::showExisting);
    // The name offered is replaced by the first key typed.
    m_name->selectAll();
    m_name->setFocus();
    // Matches m_holding starting true, so release has one question to clear.
    m_event.setQuestionOpen(QStringLiteral("临时加奖"));
    // Read while the dialog is being built, before it can become active itself.
    m_returnTo = QApplication::activeWindow();
    // finished comes on accept and reject alike; the destructor calls release again, which then
    // does nothing.
    connect(this, &QDialog::finished, this, [this] {
        release();
        // The keyboard goes back where the presenter's keys drive the draw.
        if (m_returnTo && m_returnTo->isVisible())
            m_returnTo->activateWindow();
    });
}

AddedLevelForm::~AddedLevelForm()
{
    release();
}

void AddedLevelForm::release()
{
    // The event may be gone first, with the stage that held both.
    if (m_eventAlive && m_holding)
        m_event.setQuestionOpen(QString());
    // Cleared even when the event is gone, so a second call never reaches the event.
    m_holding = false;
}

QString AddedLevelForm::openProblem(const DrawEvent &event)
{
    using Phase = DrawEvent::Phase;
    if (event.phase() == Phase::NoRoster || event.phase() == Phase::Loaded)
        return QStringLiteral("请先启动抽奖机");
    // A slot drawn after the secret is public could be foretold.
    if (event.record.hasRevealed() && event.drawsBySlot())
        return QStringLiteral("抽奖密钥已公开，不能再临时加奖");
    return QString();
}

AddedLevelForm::Read AddedLevelForm::read(const Typed &typed, const QStringList &levelNames)
{
    Read read;
    const QString name = typed.name.trimmed();
    // A name the event already has skips the name check, since it adds rounds to that level; any
    // other name must pass the same rule as levels in the settings.
    if (!levelNames.contains(name)) {
        read.problem = PrizeLevelsSettings::levelNameProblem(name, levelNames);
        if (!read.problem.isEmpty()) {
            read.field = Field::Name;
            return read;
        }
    }
    // Checked in this order, so with both counts wrong the problem and the keyboard go to 每次中奖人数.
    const std::pair<Field, QString> counts[] = {{Field::Winners, QStringLiteral("每次中奖人数")},
                                                {Field::Rounds, QStringLiteral("抽奖次数")}};
    for (const auto &[field, label] : counts) {
        const QString &text = field == Field::Winners ? typed.winners : typed.rounds;
        read.problem = PrizeLevelsSettings::countProblem(label, text);
        if (!read.problem.isEmpty()) {
            read.field = field;
            return read;
        }
    }
    read.level.name = name;
    read.level.prize = typed.prize.trimmed();
    // Reached only when countProblem found nothing in either text.
    read.level.winners = *PrizeLevelsSettings::countValue(typed.winners);
    read.level.rounds = *PrizeLevelsSettings::countValue(typed.rounds);
    read.level.presentOnly = typed.presentOnly;
    read.level.excluded = typed.excluded;
    return read;
}

QStringList AddedLevelForm::levelNames() const
{
    QStringList names;
    for (const int flag : m_event.levels())
        names.append(m_event.levelName(flag));
    return names;
}

void AddedLevelForm::showExisting()
{
    // "再加 2 个三等奖": the name of a level the event has adds rounds to it.
    const QString name = m_name->text().trimmed();
    // Zero stands for no level of that name; a match replaces it, the last one winning if names
    // repeat.
    int existing = 0;
    for (const int flag : m_event.levels()) {
        if (m_event.levelName(flag) == name)
            existing = flag;
    }
    m_existing->setVisible(existing != 0);
    if (!existing)
        return;
    const int winners = m_event.winnersPerRound(existing);
    m_existing->setText(QStringLiteral("「%1」已有（每次中奖 %2 人）：抽奖次数将增加所填的次数")
                            .arg(name)
                            .arg(winners));
    // Only an empty 每次中奖人数 is filled in with the level's own count; a number already typed stays.
    if (m_winners->text().trimmed().isEmpty())
        m_winners->setText(QString::number(winners));
}

void AddedLevelForm::confirm()
{
    // presentOnly is false when the check box was never built, that is, before check-in opened.
    Typed typed{m_name->text(),
                m_prize->text(),
                m_winners->text(),
                m_rounds->text(),
                m_presentOnly && m_presentOnly->isChecked(),
                {}};
    for (int row = 0; m_excluded && row < m_excluded->count(); ++row) {
        if (m_excluded->item(row)->checkState() == Qt::Checked)
            typed.excluded.append(m_excluded->item(row)->text());
    }
    const Read read = AddedLevelForm::read(typed, levelNames());
    QString problem = read.problem;
    // The event is asked only when the fields read cleanly; its own refusal comes with
    // Field::None, so the message shows without moving the keyboard.
    if (problem.isEmpty())
        problem = m_event.addLevel(read.level);
    if (problem.isEmpty()) {
        accept();
        return;
    }
    // Nothing changed: the message stays with the fields, the faulty one takes the keyboard.
    m_message->setText(problem);
    m_message->setVisible(true);
    QLineEdit *fields[] = {m_name, m_prize, m_winners, m_rounds};
    if (read.field != Field::None) {
        // Field's order matches this array: Name 0, Prize 1, Winners 2, Rounds 3; None never
        // reaches the index.
        QLineEdit *faulty = fields[int(read.field)];
        faulty->setFocus();
        faulty->selectAll();
    }
}
