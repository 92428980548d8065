#pragma once

#include <QGroupBox>
#include <QList>

#include "event/prize_plan.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The part of 奖项设置 beside the three levels: every level in the order they are drawn, the
// further levels the operator adds, removes and names, with their counts and prize. The three
// levels are edited in their own frames; here they only take their place in the order.
class PrizeLevelsPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit PrizeLevelsPanel(QWidget *parent = nullptr);

    // Shows the plan's levels in its draw order.
    void setLevels(const PrizePlan &plan);
    // The further levels (numbered 4, 5, … as they come in the order) and the order, into `plan`.
    void fillPlan(PrizePlan &plan) const;
    // The first thing wrong with a further level, its row selected and the field in question
    // focused; empty when every level can be saved.
    QString problem();
    // A prize pasted with line breaks shows them as blanks, as the file will hold it.
    void keepToOneLine();

    // 添加奖项: a new level drawn last, its name selected for typing over.
    void addLevel();
    // 删除: the selected further level.
    void removeLevel();
    // 上移 (-1), 下移 (+1): the selected level one place earlier or later in the order.
    void moveLevel(int step);
    // 选择图片… or 清除图片 for the selected further level.
    void pictureClicked();

private:
    struct Row
    {
        int classic = 0; // 1, 2, 3 for the three levels; 0 for a further level
        QString name, rounds, winners, prize;
        QString picture; // its name in 奖品图片; empty for none
    };

    void buildControls();
    void showRows(int current);
    void showCurrentRow();
    void takeEdit();
    int currentRow() const;
    QStringList namesBesides(int row) const;
    QString freshName() const;

    QList<Row> m_rows;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_rounds = nullptr;
    QLineEdit *m_winners = nullptr;
    QLineEdit *m_prize = nullptr;
    QPushButton *m_picture = nullptr; // 选择图片… / 清除图片 of a further level
    bool m_showing = false;           // the fields are being filled from a row, not edited
};
