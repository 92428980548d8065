#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "roster/roster_sheet.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// "名单列设置": HR's sheet as it will be drawn. The operator sees which sheet was taken and why
// the ones before it were not, the header with the first and the last rows (the rows above the
// header greyed, a title among them; totals and signatures below the list struck out, and told
// how many rows are nobody), may take another row as the header,
// ticks the columns that make a person's text, and may name an ID column (duplicates refused)
// and a group column with the levels each group may win. Enter accepts.
class RosterColumnsForm : public QDialog
{
    Q_OBJECT
public:
    // Reads sheet `sheet` of the file; nullopt with the reason when it cannot.
    using SheetReader = std::function<std::optional<RosterSheet::Table>(int sheet, QString *error)>;

    RosterColumnsForm(RosterSheet::Table table, Roster::Source::Kind kind, SheetReader reader,
                      const QString &programDir, QWidget *parent = nullptr);

    // After an accept: the columns, the pool they make and the rules.
    const Roster::Source &source() const { return m_source; }
    const RosterSheet::Pool &pool() const { return m_pool; }
    const Roster::PrizeRules &rules() const { return m_rules; }

    // The groups of the group column now chosen, in sheet order.
    QStringList groups() const;

public slots:
    void ok_Click();

private:
    void showTable();
    void showColumns(const Roster::Source &start);
    void fillHeaderChoice();
    void sheetChosen(int sheet);
    void headerChosen(int index);
    void groupColumnChosen();
    void updateExample();
    void showPreviewRows(const Roster::Source &source);
    void addPreviewRow(int row, const QList<int> &leftOut);
    void showLeftOut();
    // The rows below the header that are nobody with the ID column now chosen.
    QList<int> leftOutRows() const;
    // The distinct groups of `column`, the rows that are nobody passed over; nullopt for more
    // than a group column holds.
    std::optional<QStringList> groupsOf(int column) const;
    Roster::Source chosenSource() const;
    Roster::PrizeRules chosenRules() const;

    RosterSheet::Table m_table;
    Roster::Source::Kind m_kind;
    SheetReader m_reader;
    QString m_programDir;
    Roster::Source m_source;
    RosterSheet::Pool m_pool;
    Roster::PrizeRules m_rules;
    bool m_toldColumnsUnreadable = false;
    bool m_toldRulesUnreadable = false;

    QLabel *m_sheetChoice = nullptr;
    QLabel *m_leftOut = nullptr;
    QComboBox *m_sheet = nullptr;
    QComboBox *m_headerRow = nullptr;
    QTableWidget *m_preview = nullptr;
    QListWidget *m_textColumns = nullptr;
    QComboBox *m_idColumn = nullptr;
    QComboBox *m_groupColumn = nullptr;
    QComboBox *m_photoColumn = nullptr;
    QTableWidget *m_eligibility = nullptr;
    QLabel *m_example = nullptr;
    QPushButton *m_ok = nullptr;
};
