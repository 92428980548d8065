#pragma once

#include <QWidget>
#include <array>

#include "event/prize_plan.h"

class PrizeLevelsPanel;
class QLineEdit;
class QPushButton;

// "公司及活动名称、奖项设置": the titles, the three prize levels and the further levels beside
// them, with the order all are drawn in. It edits the run's plan: a
// confirmation hands the plan to the event, which the roster load and the draw read.
class PrizeSettingsForm : public QWidget
{
    Q_OBJECT
public:
    explicit PrizeSettingsForm(QWidget *parent = nullptr);

    // Text1 … Text14.
    QLineEdit *field(int number) const;
    QString fieldText(int number) const;
    // The titles and levels as they stand in the fields: what a confirmation makes the plan.
    PrizePlan plan() const;
    // The six counts of the last confirmation, as read by the leading-number rule.
    const std::array<double, 6> &counts() const { return m_counts; }

    // A level's picture (nflag 1 first … 3 third), by its name in 奖品图片; empty for none.
    QString picture(int flag) const { return m_pictures[size_t(flag)]; }
    // 选择图片…: the file dialog, the picture checked and copied into 奖品图片.
    void choosePicture(int flag);
    void clearPicture(int flag);

    // Shows the window (centred the first time) or brings it forward.
    void showForward();

signals:
    void titlesChanged(const QString &company, const QString &activity);
    void accepted();

public slots:
    void ok_Click();
    void reset_Click();

private:
    void Form_Load();
    void buildControls();

    std::array<QLineEdit *, 15> m_fields{};
    QPushButton *m_ok = nullptr;
    QPushButton *m_reset = nullptr;
    PrizeLevelsPanel *m_levels = nullptr;
    void showPicture(int flag);

    std::array<double, 6> m_counts{};
    std::array<QString, 4> m_pictures;
    std::array<QPushButton *, 4> m_pictureButtons{};
    std::array<bool, 4> m_pictureSaved{}; // the settings file has the level's key
    bool m_shownBefore = false;
};
