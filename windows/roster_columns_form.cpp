/*
 * Lets the operator map a spreadsheet onto the draw's roster: the header and first data rows are
 * previewed, and the operator picks the columns that make up the shown name, the id column, the
 * group column and, for each group, which of the three prize levels it may win. showTable rebuilds
 * every control from m_table, starting from the columns remembered for this header or, failing
 * that, RosterSheet::firstChoice. Choosing another sheet reads it through m_reader and rebuilds.
 * Changing the group column rebuilds the eligibility grid, and the example line follows every
 * change. On OK the choices are checked by building a pool, saved with RosterChoices, and left in
 * m_source, m_pool and m_rules for the caller.
 */
#include "windows/roster_columns_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/message_box.h"
#include "roster/roster_choices.h"
#include "windows/window_setup.h"

namespace {

// Data rows shown under the header in the preview; row 0 of a table is the header, so at most rows
// 1 to 10 appear.
constexpr int kPreviewRows = 10;
// Column labels of the eligibility grid, indexed by prize level minus one.
const char16_t *const kLevels[] = {u"一等奖", u"二等奖", u"三等奖"};

// header.value returns an empty string past the header's end, so columns wider than the header
// also get a 1-based placeholder; for example, column 2 with a blank title becomes "第 3 列".
QString columnName(const QStringList &header, int column)
{
    const QString name = header.value(column).trimmed();
    return name.isEmpty() ? QStringLiteral("第 %1 列").arg(column + 1) : name;
}

// Item 0 is "none" with data -1, then one item per column whose data is its index, so the combo
// index is always column + 1 and a chosen value of -1 selects "none".
void fillColumnChoice(QComboBox *box, const QStringList &header, int chosen)
{
    box->clear();
    box->addItem(QStringLiteral("（无）"), -1);
    for (int c = 0; c < header.size(); ++c)
        box->addItem(columnName(header, c), c);
    box->setCurrentIndex(chosen + 1);
}

} // namespace

// Builds the widgets and connects them, then fills them through showTable; the reader is kept so
// that another sheet of the same file can be read later.
RosterColumnsForm::RosterColumnsForm(RosterSheet::Table table, Roster::Source::Kind kind,
                                     SheetReader reader, const QString &programDir, QWidget *parent)
    : QDialog(parent), m_table(std::move(table)), m_kind(kind), m_reader(std::move(reader)),
      m_programDir(programDir)
{
    setObjectName(QStringLiteral("名单列设置"));
    setWindowTitle(QStringLiteral("名单列设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *sheetRow = new QHBoxLayout;
    m_sheet = new QComboBox(this);
    m_sheet->setObjectName(QStringLiteral("工作表"));
    m_sheet->addItems(m_table.sheetNames);
    m_sheet->setCurrentIndex(m_table.sheet);
    auto *sheetLabel = new QLabel(QStringLiteral("工作表："), this);
    sheetRow->addWidget(sheetLabel);
    sheetRow->addWidget(m_sheet, 1);
    layout->addLayout(sheetRow);
    // A one-sheet file hides the sheet picker together with its label.
    const bool severalSheets = m_table.sheetNames.size() > 1;
    sheetLabel->setVisible(severalSheets);
    m_sheet->setVisible(severalSheets);

    layout->addWidget(new QLabel(QStringLiteral("表格的标题行和前 10 行："), this));
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("表格预览"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setMinimumSize(720, 300);
    layout->addWidget(m_preview, 1);

    layout->addWidget(
        new QLabel(QStringLiteral("抽奖时显示的列（按表格顺序，用一个空格连接）："), this));
    m_textColumns = new QListWidget(this);
    m_textColumns->setObjectName(QStringLiteral("名单文字列"));
    m_textColumns->setFlow(QListView::LeftToRight);
    m_textColumns->setWrapping(true);
    m_textColumns->setMaximumHeight(72);
    layout->addWidget(m_textColumns);

    auto *form = new QFormLayout;
    m_idColumn = new QComboBox(this);
    m_idColumn->setObjectName(QStringLiteral("工号列"));
    m_groupColumn = new QComboBox(this);
    m_groupColumn->setObjectName(QStringLiteral("类别列"));
    form->addRow(QStringLiteral("工号列（不可重复）："), m_idColumn);
    form->addRow(QStringLiteral("类别列："), m_groupColumn);
    m_example = new QLabel(this);
    m_example->setObjectName(QStringLiteral("示例"));
    form->addRow(QStringLiteral("舞台上显示为："), m_example);
    layout->addLayout(form);

    layout->addWidget(new QLabel(QStringLiteral("各类别可以中的奖项（勾选为可以中奖）："), this));
    m_eligibility = new QTableWidget(this);
    m_eligibility->setObjectName(QStringLiteral("可中奖类别"));
    m_eligibility->setColumnCount(3);
    for (int level = 1; level <= 3; ++level)
        m_eligibility->setHorizontalHeaderItem(
            level - 1, new QTableWidgetItem(QString::fromUtf16(kLevels[level - 1])));
    m_eligibility->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_eligibility->setMaximumHeight(160);
    layout->addWidget(m_eligibility);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("确定"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("取消"));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &RosterColumnsForm::ok_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on the operator's choice, so the setCurrentIndex that sheetChosen uses
    // to roll back does not call sheetChosen again.
    connect(m_sheet, &QComboBox::activated, this, &RosterColumnsForm::sheetChosen);
    connect(m_groupColumn, &QComboBox::currentIndexChanged, this,
            &RosterColumnsForm::groupColumnChosen);
    connect(m_idColumn, &QComboBox::currentIndexChanged, this, &RosterColumnsForm::updateExample);
    connect(m_textColumns, &QListWidget::itemChanged, this, &RosterColumnsForm::updateExample);

    showTable();
    resize(sizeHint().expandedTo(QSize(800, 640)));
    m_ok->setFocus();
}

// Rebuilds the preview, the column choices and, through groupColumnChosen, the eligibility grid,
// all from m_table; it runs on opening and after each sheet change.
void RosterColumnsForm::showTable()
{
    const QStringList header = m_table.header();
    // Takes the wider of header and data so cells beyond the last titled column still get a
    // preview column and a choice.
    const int columns = std::max<int>(int(header.size()), m_table.columnCount());
    m_preview->clear();
    m_preview->setColumnCount(columns);
    // Excludes the header row: a table of 25 rows previews 10, one of 4 rows previews 3.
    const int rows = int(std::min<qsizetype>(kPreviewRows, m_table.rows.size() - 1));
    m_preview->setRowCount(rows);
    for (int c = 0; c < columns; ++c)
        m_preview->setHorizontalHeaderItem(c, new QTableWidgetItem(columnName(header, c)));
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = m_table.cells(r + 1);
        for (int c = 0; c < columns; ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(cells.value(c)));
    }
    m_preview->resizeColumnsToContents();

    const Roster::Source start = RosterChoices::rememberedColumns(m_programDir, header)
                                     .value_or(RosterSheet::firstChoice(header));
    // The warning about unreadable remembered columns is shown once per dialog, not again on each
    // sheet switch.
    if (!m_toldColumnsUnreadable && RosterChoices::columnsUnreadable(m_programDir)) {
        m_toldColumnsUnreadable = true;
        showMessage(QStringLiteral("名单列设置无法读取，请重新选择"));
    }
    // Blocks the change signals while items are rebuilt one by one; groupColumnChosen is then
    // called directly, and it ends in updateExample, so each handler still runs once.
    const QSignalBlocker blockText(m_textColumns);
    const QSignalBlocker blockId(m_idColumn);
    const QSignalBlocker blockGroup(m_groupColumn);
    m_textColumns->clear();
    for (int c = 0; c < columns; ++c) {
        auto *item = new QListWidgetItem(columnName(header, c), m_textColumns);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(start.textColumns.contains(c) ? Qt::Checked : Qt::Unchecked);
    }
    fillColumnChoice(m_idColumn, header, start.idColumn);
    fillColumnChoice(m_groupColumn, header, start.groupColumn);
    groupColumnChosen();
}

// Reselecting the current sheet does nothing. When the read fails, the message names the sheet,
// the combo returns to the loaded sheet and m_table stays unchanged.
void RosterColumnsForm::sheetChosen(int sheet)
{
    if (sheet == m_table.sheet)
        return;
    QString error;
    std::optional<RosterSheet::Table> table = m_reader(sheet, &error);
    if (!table) {
        showMessage(QStringLiteral("无法读取工作表 “%1”：").arg(m_sheet->itemText(sheet)) + error);
        m_sheet->setCurrentIndex(m_table.sheet);
        return;
    }
    m_table = std::move(*table);
    showTable();
}

// Distinct trimmed values of the group column over the data rows, in order of first appearance; a
// blank cell counts as its own group. Values "A", " A", "B", "A" give A, B. An empty list results
// when no group column is chosen.
QStringList RosterColumnsForm::groups() const
{
    const int column = m_groupColumn->currentData().toInt();
    QStringList groups;
    if (column < 0)
        return groups;
    QSet<QString> seen;
    for (qsizetype r = 1; r < m_table.rows.size(); ++r) {
        const QString group = m_table.cells(r).value(column).trimmed();
        if (!seen.contains(group)) {
            seen.insert(group);
            groups.append(group);
        }
    }
    return groups;
}

// One grid row per group, with one checkbox per level. A box is ticked only when the stored rules
// are readable and allow that group at that level. Each item carries its group name in UserRole,
// which chosenRules reads back.
void RosterColumnsForm::groupColumnChosen()
{
    const QStringList found = groups();
    const RosterChoices::Rules kept = RosterChoices::loadRules(m_programDir);
    if (kept.unreadable && !m_toldRulesUnreadable) {
        m_toldRulesUnreadable = true;
        showMessage(QStringLiteral("中奖类别设置无法读取，请重新选择"));
    }
    // Unknown rules tick nothing: the operator ticks who may win, never everyone by default.
    const Roster::PrizeRules &stored = kept.rules;
    m_eligibility->setRowCount(int(found.size()));
    for (int r = 0; r < found.size(); ++r) {
        m_eligibility->setVerticalHeaderItem(
            r, new QTableWidgetItem(found[r].isEmpty() ? QStringLiteral("（空）") : found[r]));
        for (int level = 1; level <= 3; ++level) {
            auto *item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(!kept.unreadable && stored.mayWin(level, found[r]) ? Qt::Checked
                                                                                   : Qt::Unchecked);
            item->setData(Qt::UserRole, found[r]);
            m_eligibility->setItem(r, level - 1, item);
        }
    }
    // Without a group column there are no rows, and the empty grid is disabled.
    m_eligibility->setEnabled(!found.isEmpty());
    updateExample();
}

// The text columns come out in table order because list position equals column index; id and group
// take the combo data, -1 meaning none.
Roster::Source RosterColumnsForm::chosenSource() const
{
    Roster::Source source;
    source.kind = m_kind;
    source.sheet = m_table.sheet;
    source.sheetName = m_table.sheetNames.value(m_table.sheet);
    for (int c = 0; c < m_textColumns->count(); ++c) {
        if (m_textColumns->item(c)->checkState() == Qt::Checked)
            source.textColumns.append(c);
    }
    source.idColumn = m_idColumn->currentData().toInt();
    source.groupColumn = m_groupColumn->currentData().toInt();
    return source;
}

// Stores exclusions rather than permissions: each unticked box adds its group to excluded at level
// minus one, so "B" unticked under 一等奖 lands in excluded[0].
Roster::PrizeRules RosterColumnsForm::chosenRules() const
{
    Roster::PrizeRules rules;
    for (int r = 0; r < m_eligibility->rowCount(); ++r) {
        for (int level = 1; level <= 3; ++level) {
            const QTableWidgetItem *item = m_eligibility->item(r, level - 1);
            if (item && item->checkState() != Qt::Checked)
                rules.excluded[size_t(level - 1)].append(item->data(Qt::UserRole).toString());
        }
    }
    return rules;
}

// Shows the first data row whose chosen columns give any text. Blank cells are skipped and the
// others are trimmed and joined by one space, so cells "张三", " ", "销售" with all three chosen give
// "张三 销售".
void RosterColumnsForm::updateExample()
{
    const Roster::Source source = chosenSource();
    QString example;
    for (qsizetype r = 1; r < m_table.rows.size() && example.isEmpty(); ++r) {
        const QStringList cells = m_table.cells(r);
        QStringList parts;
        for (int c : source.textColumns) {
            if (!cells.value(c).trimmed().isEmpty())
                parts.append(cells.value(c).trimmed());
        }
        example = parts.join(u' ');
    }
    m_example->setText(example);
}

// Each refusal shows a message and returns, which leaves the dialog open for another choice. Only
// a non-empty pool without error is kept.
void RosterColumnsForm::ok_Click()
{
    const Roster::Source source = chosenSource();
    if (source.textColumns.isEmpty()) {
        showMessage(QStringLiteral("请至少勾选一列作为抽奖时显示的名字！"));
        return;
    }
    RosterSheet::Pool pool = RosterSheet::poolOf(m_table, source);
    if (!pool.error.isEmpty()) {
        showMessage(pool.error + QStringLiteral("\n名单没有读取。"));
        return;
    }
    if (pool.entries.isEmpty()) {
        showMessage(QStringLiteral("所选的列中没有名字，名单没有读取。"));
        return;
    }
    // The results are stored before accept so the caller can read them once exec returns.
    m_source = source;
    m_pool = std::move(pool);
    m_rules = chosenRules();
    // Kept for the next sheet with this header and for the prize settings; the event itself
    // keeps its own copy in its record.
    const bool saved = RosterChoices::rememberColumns(m_programDir, m_table.header(), m_source);
    // The column save has already run, so it cannot be skipped by the short-circuit; both saves
    // are always tried. A failed save only warns, and the dialog is still accepted with the
    // current choices.
    if (!RosterChoices::saveRules(m_programDir, {groups(), m_rules}) || !saved)
        showMessage(
            QStringLiteral("名单列设置无法保存（磁盘已满或只读），原来的设置文件保持不变。\n"
                           "这次读取仍按所选的列和规则进行；下次读取时请重新选择。"));
    accept();
}
