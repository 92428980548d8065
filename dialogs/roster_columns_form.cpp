/*
 * Lets the operator map a read table onto a roster: the sheet, the header row, the columns for
 * stage text, ID, group and photo, and which groups may win each of the three levels. Every column
 * choice ends in updateExample, which rebuilds the preview, the list of left-out rows and a sample
 * stage line from chosenSource(). Choosing another sheet reloads the table through the reader and
 * restarts from showTable. Choosing another header row restarts from showColumns with the columns
 * remembered for that header. OK builds the pool as a check, keeps source, pool and rules for the
 * caller, saves the choices and accepts.
 */
#include "dialogs/roster_columns_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialogs/window_setup.h"
#include "platform/gui/message_box.h"
#include "roster/roster_choices.h"
#include "roster/sheet_choice.h"

namespace {

// Rows shown from the header down before the preview skips to its tail.
constexpr int kPreviewRows = 10;
constexpr int kLastRows = 5; // the end of the list, where totals and signatures stand
// Level n's title is kLevels[n - 1], used as the eligibility table's column headings.
const char16_t *const kLevels[] = {u"一等奖", u"二等奖", u"三等奖"};

// An empty or blank header cell, or a column past the header's end, is named by its position:
// column index 2 shows as 第 3 列.
QString columnName(const QStringList &header, int column)
{
    const QString name = header.value(column).trimmed();
    return name.isEmpty() ? QStringLiteral("第 %1 列").arg(column + 1) : name;
}

// Excel's name of a column: A … Z, AA …
QString columnLetters(int column)
{
    // Bijective base 26: index 27 starts with c = 28, giving 'B', then c = 1, giving 'A', so "AB".
    // Index 25 gives "Z" alone.
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// Item 0 is （无） with data −1 and column c sits at index c + 1, so a chosen −1 selects （无）. The
// slots read the column back from currentData.
void fillColumnChoice(QComboBox *box, const QStringList &header, int chosen)
{
    box->clear();
    box->addItem(QStringLiteral("（无）"), -1);
    for (int c = 0; c < header.size(); ++c)
        box->addItem(columnName(header, c), c);
    box->setCurrentIndex(chosen + 1);
}

} // namespace

// m_reader is kept so another sheet of the same source can be read when the operator switches
// sheet.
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
    // Hidden sheets are still offered, marked （隐藏）; list position k is the sheet index handed to
    // the reader.
    for (qsizetype k = 0; k < m_table.sheetNames.size(); ++k)
        m_sheet->addItem(m_table.sheetNames[k] +
                         (m_table.hiddenSheets.value(k) ? QStringLiteral("（隐藏）") : QString()));
    m_sheet->setCurrentIndex(m_table.sheet);
    auto *sheetLabel = new QLabel(QStringLiteral("工作表："), this);
    sheetRow->addWidget(sheetLabel);
    sheetRow->addWidget(m_sheet, 1);
    layout->addLayout(sheetRow);
    // With a single sheet the sheet row and its explanation are hidden.
    const bool severalSheets = m_table.sheetNames.size() > 1;
    sheetLabel->setVisible(severalSheets);
    m_sheet->setVisible(severalSheets);
    m_sheetChoice = new QLabel(this);
    m_sheetChoice->setObjectName(QStringLiteral("工作表选择"));
    m_sheetChoice->setWordWrap(true);
    m_sheetChoice->setVisible(severalSheets);
    layout->addWidget(m_sheetChoice);

    auto *headerRow = new QHBoxLayout;
    m_headerRow = new QComboBox(this);
    m_headerRow->setObjectName(QStringLiteral("标题行"));
    headerRow->addWidget(new QLabel(QStringLiteral("标题行："), this));
    headerRow->addWidget(m_headerRow, 1);
    layout->addLayout(headerRow);

    layout->addWidget(new QLabel(
        QStringLiteral("表格的标题行、前 %1 行和最后 %2 行：").arg(kPreviewRows).arg(kLastRows),
        this));
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("表格预览"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setFocusPolicy(Qt::NoFocus);
    // Room for a few rows at least; the window fits a laptop's 768 lines with its buttons.
    m_preview->setMinimumSize(600, 120);
    layout->addWidget(m_preview, 1);
    m_leftOut = new QLabel(this);
    m_leftOut->setObjectName(QStringLiteral("不计入的行"));
    m_leftOut->setWordWrap(true);
    layout->addWidget(m_leftOut);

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
    m_photoColumn = new QComboBox(this);
    m_photoColumn->setObjectName(QStringLiteral("照片列"));
    form->addRow(QStringLiteral("照片列（照片的文件名）："), m_photoColumn);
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
    m_eligibility->setMinimumHeight(60);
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
    connect(m_sheet, &QComboBox::activated, this, &RosterColumnsForm::sheetChosen);
    connect(m_headerRow, &QComboBox::activated, this, &RosterColumnsForm::headerChosen);
    // The group and ID boxes react to every index change, including ones made in code. That is why
    // every place that refills them blocks their signals.
    connect(m_groupColumn, &QComboBox::currentIndexChanged, this,
            &RosterColumnsForm::groupColumnChosen);
    connect(m_idColumn, &QComboBox::currentIndexChanged, this, &RosterColumnsForm::updateExample);
    connect(m_textColumns, &QListWidget::itemChanged, this, &RosterColumnsForm::updateExample);

    // Fills everything once; the window then grows to at least 800 × 640.
    showTable();
    resize(sizeHint().expandedTo(QSize(800, 640)));
    m_ok->setFocus();
}

// Starts on a freshly read table. If the remembered header row number exists in the table, it
// becomes the header; then the header choices and columns are refilled.
void RosterColumnsForm::showTable()
{
    // A choice kept for a header among the first rows brings its header row with it.
    std::optional<Roster::Source> start = RosterChoices::rememberedColumns(m_programDir, m_table);
    // The flag makes the unreadable-choices message appear once per window, not at every sheet
    // change.
    if (!m_toldColumnsUnreadable && RosterChoices::columnsUnreadable(m_programDir)) {
        m_toldColumnsUnreadable = true;
        showMessage(QStringLiteral("名单列设置无法读取，请重新选择"));
    }
    if (start && m_table.indexOfRow(start->headerRow) >= 0)
        m_table.headerIndex = m_table.indexOfRow(start->headerRow);
    m_sheetChoice->setText(RosterSheet::choiceText(m_table));
    fillHeaderChoice();
    showColumns(start.value_or(RosterSheet::firstChoice(m_table)));
}

// Offers rows 0 up to min(kHeaderSearchRows, rows − 1) − 1, so the last row is never offered and
// any header has a row below it. Each item's data is its row index. Blank cells are dropped from
// the caption and text over 60 characters is cut with an ellipsis.
void RosterColumnsForm::fillHeaderChoice()
{
    const QSignalBlocker block(m_headerRow);
    m_headerRow->clear();
    const int rows =
        int(std::min<qsizetype>(RosterSheet::kHeaderSearchRows, m_table.rows.size() - 1));
    for (int r = 0; r < rows; ++r) {
        QStringList cells = m_table.cells(r);
        cells.removeAll(QString());
        const QString text = cells.join(u' ');
        m_headerRow->addItem(QStringLiteral("第 %1 行：").arg(m_table.rowNumbers.value(r)) +
                                 (text.size() > 60 ? text.left(60) + QStringLiteral("…") : text),
                             r);
    }
    m_headerRow->setCurrentIndex(m_table.headerIndex);
}

// The column count is the larger of the header's length and the widest row, so data under a
// missing header still gets a column. The four boxes are refilled with their signals blocked.
// groupColumnChosen is then called once and ends in updateExample, which draws the preview rows.
void RosterColumnsForm::showColumns(const Roster::Source &start)
{
    const QStringList header = m_table.header();
    const int columns = std::max<int>(int(header.size()), m_table.columnCount());
    m_preview->clear();
    m_preview->setColumnCount(columns);
    m_preview->setRowCount(0);
    for (int c = 0; c < columns; ++c)
        m_preview->setHorizontalHeaderItem(c, new QTableWidgetItem(columnLetters(c)));

    const QSignalBlocker blockText(m_textColumns);
    const QSignalBlocker blockId(m_idColumn);
    const QSignalBlocker blockGroup(m_groupColumn);
    const QSignalBlocker blockPhoto(m_photoColumn);
    m_textColumns->clear();
    for (int c = 0; c < columns; ++c) {
        auto *item = new QListWidgetItem(columnName(header, c), m_textColumns);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(start.textColumns.contains(c) ? Qt::Checked : Qt::Unchecked);
    }
    fillColumnChoice(m_idColumn, header, start.idColumn);
    fillColumnChoice(m_groupColumn, header, start.groupColumn);
    fillColumnChoice(m_photoColumn, header, start.photoColumn);
    groupColumnChosen();
}

void RosterColumnsForm::showPreviewRows(const Roster::Source &source)
{
    // The rows above the header greyed, the header marked, the first people, and the last rows:
    // what stands below the list shows before anybody is drawn.
    const QList<int> leftOut =
        RosterSheet::leftOutRows(m_table, m_table.headerIndex, source.idColumn);
    // Up to kHeaderSearchRows rows above the header are shown, greyed, clamped at row 0.
    const int first = std::max(0, m_table.headerIndex - RosterSheet::kHeaderSearchRows);
    const int lastRow = int(m_table.rows.size()) - 1;
    const int headEnd = std::min(m_table.headerIndex + kPreviewRows, lastRow);
    // With headerIndex 2 and 100 rows: lastRow 99, headEnd min(12, 99) = 12, tailStart max(13, 95)
    // = 95. The preview shows rows first…12, a … row, then 95…99. With 8 rows headEnd is 7 and
    // tailStart 8, so there is neither a … row nor a tail.
    const int tailStart = std::max(headEnd + 1, lastRow - kLastRows + 1);
    m_preview->setRowCount(0);
    for (int r = first; r <= headEnd; ++r)
        addPreviewRow(r, leftOut);
    if (tailStart > headEnd + 1) { // the rows between, left out of the preview
        const int at = m_preview->rowCount();
        m_preview->insertRow(at);
        m_preview->setVerticalHeaderItem(at, new QTableWidgetItem(QStringLiteral("…")));
    }
    for (int r = tailStart; r <= lastRow; ++r)
        addPreviewRow(r, leftOut);
    m_preview->resizeColumnsToContents();
}

// std::binary_search needs leftOut in ascending order.
void RosterColumnsForm::addPreviewRow(int r, const QList<int> &leftOut)
{
    const int at = m_preview->rowCount();
    m_preview->insertRow(at);
    const QStringList cells = m_table.cells(r);
    const bool isHeader = r == m_table.headerIndex;
    const bool nobody = std::binary_search(leftOut.begin(), leftOut.end(), r);
    auto *label = new QTableWidgetItem(
        isHeader ? QStringLiteral("标题行")
        : nobody ? QStringLiteral("%1（不计入）").arg(m_table.rowNumbers.value(r))
                 : QString::number(m_table.rowNumbers.value(r)));
    m_preview->setVerticalHeaderItem(at, label);
    // Rows above the header and left-out rows are greyed. Left-out rows are also struck through
    // and labelled （不计入）, and the header row is bold.
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int c = 0; c < m_preview->columnCount(); ++c) {
        auto *item = new QTableWidgetItem(cells.value(c));
        QFont font = item->font();
        if (r < m_table.headerIndex || nobody)
            item->setForeground(grey);
        font.setBold(isHeader);
        font.setStrikeOut(nobody);
        item->setFont(font);
        m_preview->setItem(at, c, item);
    }
}

// Reads the ID column live from its box, −1 when （无） is chosen.
QList<int> RosterColumnsForm::leftOutRows() const
{
    return RosterSheet::leftOutRows(m_table, m_table.headerIndex,
                                    m_idColumn->currentData().toInt());
}

// An empty optional means the column holds more than kMaxGroups distinct values, as
// groupColumnChosen treats it. The left-out rows are passed along with the table.
std::optional<QStringList> RosterColumnsForm::groupsOf(int column) const
{
    return RosterSheet::groupsOf(m_table, column, RosterSheet::kMaxGroups, leftOutRows());
}

// Names at most five rows. With 8 left out it shows the count 8, the first five described and
// joined by ；, then ……. With none the label is hidden.
void RosterColumnsForm::showLeftOut()
{
    const QList<int> leftOut = leftOutRows();
    constexpr int kRowsNamed = 5;
    if (leftOut.isEmpty()) {
        m_leftOut->setText(QString());
        m_leftOut->setVisible(false);
        return;
    }
    m_leftOut->setText(QStringLiteral("不计入名单的行（%1 行）：").arg(leftOut.size()) +
                       RosterSheet::describeRows(
                           m_table, leftOut.first(std::min<qsizetype>(leftOut.size(), kRowsNamed)))
                           .join(QStringLiteral("；")) +
                       (leftOut.size() > kRowsNamed ? QStringLiteral("……") : QString()));
    m_leftOut->setVisible(true);
}

// index is the combo position, mapped back to the row index stored as its data. Here the
// remembered columns are looked up by the new header's text, where showTable looks them up by the
// whole table.
void RosterColumnsForm::headerChosen(int index)
{
    const int row = m_headerRow->itemData(index).toInt();
    if (row == m_table.headerIndex)
        return;
    m_table.headerIndex = row;
    showColumns(RosterChoices::rememberedColumns(m_programDir, m_table.header())
                    .value_or(RosterSheet::firstChoice(m_table)));
}

// A failed read keeps the current table and puts the combo back on the current sheet.
void RosterColumnsForm::sheetChosen(int sheet)
{
    if (sheet == m_table.sheet)
        return;
    QString error;
    std::optional<RosterSheet::Table> table = m_reader(sheet, &error);
    if (!table) {
        showMessage(QStringLiteral("无法读取工作表 “%1”：").arg(m_table.sheetNames.value(sheet)) +
                    error);
        m_sheet->setCurrentIndex(m_table.sheet);
        return;
    }
    m_table = std::move(*table);
    showTable();
}

// The groups of the chosen group column, saved with the rules. No group column, or one with too
// many values, gives an empty list.
QStringList RosterColumnsForm::groups() const
{
    const int column = m_groupColumn->currentData().toInt();
    if (column < 0)
        return QStringList();
    return groupsOf(column).value_or(QStringList());
}

// Rebuilds the eligibility table for the current group column, one row per group and one column
// per level, then refreshes the example.
void RosterColumnsForm::groupColumnChosen()
{
    const int column = m_groupColumn->currentData().toInt();
    std::optional<QStringList> found = column < 0 ? QStringList() : groupsOf(column);
    if (!found) {
        // A column of names or IDs is no group: a table of its values would hold everyone.
        showMessage(QStringLiteral("“%1” 中有超过 %2 种不同的内容，不能作为类别列。")
                        .arg(columnName(m_table.header(), column))
                        .arg(RosterSheet::kMaxGroups));
        // Blocked because this slot is itself connected to currentIndexChanged; resetting to （无）
        // would otherwise run it a second time.
        const QSignalBlocker block(m_groupColumn);
        m_groupColumn->setCurrentIndex(0);
        found = QStringList();
    }
    const RosterChoices::Rules kept = RosterChoices::loadRules(m_programDir);
    if (kept.unreadable && !m_toldRulesUnreadable) {
        m_toldRulesUnreadable = true;
        showMessage(QStringLiteral("中奖类别设置无法读取，请重新选择"));
    }
    // Unknown rules tick nothing: the operator ticks who may win, never everyone by default.
    const Roster::PrizeRules &stored = kept.rules;
    m_eligibility->setRowCount(int(found->size()));
    for (int r = 0; r < found->size(); ++r) {
        const QString &group = found->at(r);
        m_eligibility->setVerticalHeaderItem(
            r, new QTableWidgetItem(group.isEmpty() ? QStringLiteral("（空）") : group));
        for (int level = 1; level <= 3; ++level) {
            auto *item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            // A cell is ticked only when the rules were readable and allow that level for the
            // group. The group text rides in Qt::UserRole, so chosenRules gets the real value even
            // where the row header shows （空）.
            item->setCheckState(!kept.unreadable && stored.mayWin(level, group) ? Qt::Checked
                                                                                : Qt::Unchecked);
            item->setData(Qt::UserRole, group);
            m_eligibility->setItem(r, level - 1, item);
        }
    }
    // With no group column the table has no rows and is disabled.
    m_eligibility->setEnabled(!found->isEmpty());
    updateExample();
}

// textColumns follow list order, which is column order, so ticking columns 2 and 0 yields [0, 2].
Roster::Source RosterColumnsForm::chosenSource() const
{
    Roster::Source source;
    source.kind = m_kind;
    source.sheet = m_table.sheet;
    source.sheetName = m_table.sheetNames.value(m_table.sheet);
    source.headerRow = m_table.headerRow();
    for (int c = 0; c < m_textColumns->count(); ++c) {
        if (m_textColumns->item(c)->checkState() == Qt::Checked)
            source.textColumns.append(c);
    }
    source.idColumn = m_idColumn->currentData().toInt();
    source.groupColumn = m_groupColumn->currentData().toInt();
    source.photoColumn = m_photoColumn->currentData().toInt();
    return source;
}

// Only unticked cells are recorded, as exclusions per level: group A unticked under 二等奖 puts A in
// excluded[1]. A group ticked at every level appears nowhere.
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

void RosterColumnsForm::updateExample()
{
    const Roster::Source source = chosenSource();
    showPreviewRows(source); // the ID column decides which rows below the list are nobody
    showLeftOut();
    QString example;
    // The sample is the first row below the header with any non-empty chosen cell, its trimmed
    // cells joined by a space. Cells A, blank, 7 with columns 0 and 2 chosen give "A 7". Rows
    // whose chosen cells are all blank are skipped.
    for (qsizetype r = m_table.headerIndex + 1; r < m_table.rows.size() && example.isEmpty(); ++r) {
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

// Nothing is stored until the source gives a pool with no error and at least one entry; any
// refusal keeps the dialog open.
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
    m_source = source;
    m_pool = std::move(pool);
    m_rules = chosenRules();
    // Kept for the next sheet with this header and for the prize settings; the event itself
    // keeps its own copy in its record.
    const bool saved = RosterChoices::rememberColumns(m_programDir, m_table.header(), m_source);
    // saveRules runs even when rememberColumns failed, since saved is tested after it. Either
    // failure only warns, and the dialog is still accepted with the chosen source.
    if (!RosterChoices::saveRules(m_programDir, {groups(), m_rules}) || !saved)
        showMessage(
            QStringLiteral("名单列设置无法保存（磁盘已满或只读），原来的设置文件保持不变。\n"
                           "这次读取仍按所选的列和规则进行；下次读取时请重新选择。"));
    accept();
}
