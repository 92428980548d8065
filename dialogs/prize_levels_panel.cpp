/*
 * Keeps the levels as a list of rows, classic and further, and shows their names in a list widget.
 * The fields below edit the selected further row and write each change straight back to it.
 * setLevels fills the rows from a plan's draw order; fillPlan writes them back, numbering the
 * further levels anew; problem checks them before a save. m_showing marks the times the code
 * itself fills the list or the fields, so the signals this fires do not write those values back
 * into the rows.
 */
#include "dialogs/prize_levels_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/prize_picture_choice.h"
#include "dialogs/window_setup.h"
#include "platform/gui/look.h"
#include "record/level_names.h"
#include "settings/prize_levels_settings.h"
#include "settings/rwini.h"

using WindowSetup::placeTwips;

namespace {

QString roundsLabel()
{
    return QStringLiteral("抽奖次数");
}

QString winnersLabel()
{
    return QStringLiteral("每次中奖人数");
}

QString countText(qint16 count)
{
    // A count of zero or below shows as an empty field.
    return count > 0 ? QString::number(count) : QString();
}

} // namespace

PrizeLevelsPanel::PrizeLevelsPanel(QWidget *parent)
    : QGroupBox(QStringLiteral("其他奖项及抽奖顺序："), parent)
{
    setObjectName(QStringLiteral("levelsFrame"));
    // The title takes its colour from a BGR value, set through a style sheet.
    setStyleSheet(
        QStringLiteral("QGroupBox::title { color: %1; }").arg(Look::bgr(0x00FF00FF).name()));
    buildControls();
}

void PrizeLevelsPanel::buildControls()
{
    auto makeButton = [this](const QString &name, const QString &text, int left, int top) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        placeTwips(button, left, top, 1320, 360);
        return button;
    };
    auto makeField = [this](const QString &name, const QString &caption, int top) {
        auto *label = new QLabel(caption, this);
        // The caption sits 45 twips below its field's top, beside an edit 300 twips high.
        placeTwips(label, 120, top + 45, 1290, 240);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        placeTwips(edit, 1410, top, 1425, 300);
        // Any change to one field copies all four fields into the selected row.
        connect(edit, &QLineEdit::textChanged, this, &PrizeLevelsPanel::takeEdit);
        return edit;
    };

    auto *caption = new QLabel(QStringLiteral("抽奖顺序（自上而下）："), this);
    placeTwips(caption, 120, 300, 2715, 240);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("levelList"));
    placeTwips(m_list, 120, 570, 2715, 2250);
    connect(m_list, &QListWidget::currentRowChanged, this, &PrizeLevelsPanel::showCurrentRow);

    m_add = makeButton(QStringLiteral("addLevel"), QStringLiteral("添加奖项"), 120, 2910);
    m_remove = makeButton(QStringLiteral("removeLevel"), QStringLiteral("删除奖项"), 1515, 2910);
    m_up = makeButton(QStringLiteral("moveLevelUp"), QStringLiteral("上移"), 120, 3330);
    m_down = makeButton(QStringLiteral("moveLevelDown"), QStringLiteral("下移"), 1515, 3330);
    connect(m_add, &QPushButton::clicked, this, &PrizeLevelsPanel::addLevel);
    connect(m_remove, &QPushButton::clicked, this, &PrizeLevelsPanel::removeLevel);
    connect(m_up, &QPushButton::clicked, this, [this] { moveLevel(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveLevel(1); });

    m_name = makeField(QStringLiteral("levelName"), QStringLiteral("奖项名称："), 3900);
    m_rounds = makeField(QStringLiteral("levelRounds"), roundsLabel() + u'：', 4320);
    m_winners = makeField(QStringLiteral("levelWinners"), winnersLabel() + u'：', 4740);
    m_prize = makeField(QStringLiteral("levelPrize"), QStringLiteral("奖品名称："), 5160);

    auto *pictureLabel = new QLabel(QStringLiteral("奖品图片："), this);
    placeTwips(pictureLabel, 120, 5580 + 45, 1290, 240);
    m_picture = new QPushButton(this);
    m_picture->setObjectName(QStringLiteral("levelPicture"));
    placeTwips(m_picture, 1410, 5550, 1425, 330);
    connect(m_picture, &QPushButton::clicked, this, &PrizeLevelsPanel::pictureClicked);

    auto *note = new QLabel(
        QStringLiteral("一、二、三等奖在左侧设置，在这里只排顺序。奖项名称最多 12 个字。"), this);
    note->setWordWrap(true);
    placeTwips(note, 120, 5970, 2715, 690);
    // With no rows yet, this disables the fields, the picture button, 删除奖项, 上移 and 下移.
    showCurrentRow();
}

void PrizeLevelsPanel::setLevels(const PrizePlan &plan)
{
    m_rows.clear();
    for (int level : plan.drawOrder()) {
        Row row;
        if (Record::isClassicLevel(level)) {
            row.classic = level;
            row.name = Record::levelName(level);
        } else if (const Record::ExtraLevel *extra = plan.extra(level)) {
            row.name = extra->name;
            row.rounds = countText(extra->rounds);
            row.winners = countText(extra->winners);
            row.prize = extra->prize;
            row.picture = plan.extraPictures.value(extra->name);
        } else {
            continue;
        }
        m_rows.append(row);
    }
    // The first row is selected afresh.
    showRows(0);
}

void PrizeLevelsPanel::fillPlan(PrizePlan &plan) const
{
    plan.extras.clear();
    plan.order.clear();
    plan.extraPictures.clear();
    for (const Row &row : m_rows) {
        if (row.classic) {
            plan.order.append(row.classic);
            continue;
        }
        Record::ExtraLevel level;
        // Further levels are numbered by their place among further rows. The order 3, A, 2, B, 1
        // gives A number 4 and B number 5, and is stored as 3, 4, 2, 5, 1.
        level.number = 4 + int(plan.extras.size());
        level.name = row.name.trimmed();
        // A count that countValue does not accept is stored as 0.
        level.rounds = PrizeLevelsSettings::countValue(row.rounds).value_or(0);
        level.winners = PrizeLevelsSettings::countValue(row.winners).value_or(0);
        level.prize = row.prize;
        // Pictures are keyed by the trimmed name, so they follow a level through renumbering.
        if (!row.picture.isEmpty())
            plan.extraPictures.insert(level.name, row.picture);
        plan.extras.append(level);
        plan.order.append(level.number);
    }
    // The plain order 3, 2, 1 with no further levels is stored as an empty order.
    if (plan.extras.isEmpty() && plan.order == QList<int>{3, 2, 1})
        plan.order.clear();
}

QString PrizeLevelsPanel::problem()
{
    for (int k = 0; k < m_rows.size(); ++k) {
        const Row &row = m_rows[k];
        if (row.classic)
            continue;
        QString problem = PrizeLevelsSettings::levelNameProblem(row.name, namesBesides(k));
        // `field` follows each check as it is made, so after a failure it points at the field that
        // failed.
        QLineEdit *field = m_name;
        if (problem.isEmpty()) {
            problem = PrizeLevelsSettings::countProblem(roundsLabel(), row.rounds);
            field = m_rounds;
        }
        if (problem.isEmpty()) {
            problem = PrizeLevelsSettings::countProblem(winnersLabel(), row.winners);
            field = m_winners;
        }
        if (!problem.isEmpty()) {
            // Selecting the row shows it in the fields before the failing field is focused.
            m_list->setCurrentRow(k);
            field->setFocus();
            field->selectAll();
            return problem;
        }
    }
    return QString();
}

void PrizeLevelsPanel::keepToOneLine()
{
    for (Row &row : m_rows)
        row.prize = oneLine(row.prize);
    showCurrentRow();
}

void PrizeLevelsPanel::addLevel()
{
    Row row;
    row.name = freshName();
    row.rounds = QStringLiteral("1");
    row.winners = QStringLiteral("1");
    m_rows.append(row);
    // The new row is drawn last and becomes the selection.
    showRows(int(m_rows.size()) - 1);
    m_name->setFocus();
    m_name->selectAll();
}

void PrizeLevelsPanel::removeLevel()
{
    const int row = currentRow();
    // The three classic levels cannot be removed, only moved.
    if (row < 0 || m_rows[row].classic)
        return;
    m_rows.removeAt(row);
    // The row that takes the removed one's place is selected, or else the new last row. Removing
    // index 4 of 5 selects index 3, and an emptied list selects nothing.
    showRows(std::min(row, int(m_rows.size()) - 1));
}

void PrizeLevelsPanel::moveLevel(int step)
{
    const int row = currentRow();
    const int to = row + step;
    // Classic and further rows move alike. A move past either end does nothing.
    if (row < 0 || to < 0 || to >= m_rows.size())
        return;
    m_rows.swapItemsAt(row, to);
    showRows(to);
}

void PrizeLevelsPanel::showRows(int current)
{
    // Clearing the list changes its current row, and the guard stops showCurrentRow from reacting
    // to each step.
    m_showing = true;
    m_list->clear();
    for (const Row &row : m_rows)
        m_list->addItem(row.name);
    m_showing = false;
    m_list->setCurrentRow(current);
    // Called directly as well, since setCurrentRow emits nothing when the index has not changed.
    showCurrentRow();
}

void PrizeLevelsPanel::showCurrentRow()
{
    if (m_showing)
        return;
    const int row = currentRow();
    const bool further = row >= 0 && !m_rows[row].classic;
    // A classic row, or no selection, shows empty fields.
    const Row shown = further ? m_rows[row] : Row();
    // Filling the fields fires textChanged, and the guard stops takeEdit from writing the values
    // back.
    m_showing = true;
    m_name->setText(shown.name);
    m_rounds->setText(shown.rounds);
    m_winners->setText(shown.winners);
    m_prize->setText(shown.prize);
    m_showing = false;
    for (QLineEdit *field : {m_name, m_rounds, m_winners, m_prize})
        field->setEnabled(further);
    m_picture->setEnabled(further);
    m_picture->setText(shown.picture.isEmpty() ? QStringLiteral("选择图片…")
                                               : QStringLiteral("清除图片"));
    m_picture->setToolTip(shown.picture.isEmpty() ? QString()
                                                  : QStringLiteral("奖品图片：") + shown.picture);
    m_remove->setEnabled(further);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_rows.size());
}

void PrizeLevelsPanel::takeEdit()
{
    const int row = currentRow();
    if (m_showing || row < 0 || m_rows[row].classic)
        return;
    Row &edited = m_rows[row];
    // Names are stored as typed; they are trimmed only when compared or written into the plan.
    edited.name = m_name->text();
    edited.rounds = m_rounds->text();
    edited.winners = m_winners->text();
    edited.prize = m_prize->text();
    // The list item follows the name as it is typed.
    m_list->item(row)->setText(edited.name);
}

void PrizeLevelsPanel::pictureClicked()
{
    const int row = currentRow();
    if (row < 0 || m_rows[row].classic)
        return;
    // The button toggles: a row without a picture chooses one, and a row with one loses it.
    if (m_rows[row].picture.isEmpty()) {
        const QString name = PrizePictureChoice::choose();
        if (name.isEmpty())
            return; // cancelled or refused with its reason
        m_rows[row].picture = name;
    } else {
        m_rows[row].picture.clear();
    }
    showCurrentRow();
}

int PrizeLevelsPanel::currentRow() const
{
    const int row = m_list->currentRow();
    // An index outside m_rows counts as no selection, -1.
    return row >= 0 && row < m_rows.size() ? row : -1;
}

QStringList PrizeLevelsPanel::namesBesides(int row) const
{
    QStringList names;
    for (int k = 0; k < m_rows.size(); ++k) {
        // With row -1 no index is skipped, so every name is listed.
        if (k != row)
            names.append(m_rows[k].name.trimmed());
    }
    return names;
}

QString PrizeLevelsPanel::freshName() const
{
    const QStringList taken = namesBesides(-1);
    QString name = QStringLiteral("新奖项");
    // Tries 新奖项, then 新奖项2, 新奖项3 and so on, until no trimmed name matches it, ignoring case.
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("新奖项%1").arg(n);
    return name;
}
