#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class DrawEvent;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QTableWidget;
class QTimer;

// "控制台": the operator's window on the laptop while the stage has the projector. It presents the
// same event as the stage: the nine buttons (a click here is the same press as on the stage), a
// preview of what the hall sees, the roster, the levels, the log and the record's code.
class ConsoleWindow : public QWidget
{
    Q_OBJECT
public:
    // `stage` is previewed; `prizeName(flag)` names a level's prize; `rolling()` tells whether a
    // roll or a redraw runs now.
    ConsoleWindow(DrawEvent &event, QWidget *stage, std::function<QString(int)> prizeName,
                  std::function<bool()> rolling, QWidget *parent = nullptr);

    // The screens to choose the stage from, as labels, with the stage's own.
    void setScreens(const QStringList &labels, int stageIndex);
    // A presenter key reached the program.
    void notePresenterKey(int key);
    // Everything the console shows, read again from the event now (the preview too).
    void refresh();

    static constexpr int kPreviewIntervalMs = 500; // 2 frames a second, within the 4 allowed

signals:
    void stageScreenChosen(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Its close box is 关闭: the stage never stays behind without its buttons.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void showButton(int number);
    void refreshPreview();
    void refreshKeys();

    DrawEvent &m_event;
    QPointer<QWidget> m_stage;
    std::function<QString(int)> m_prizeName;
    std::function<bool()> m_rolling;
    std::array<QPushButton *, 9> m_buttons{};
    QLabel *m_preview = nullptr;
    QLabel *m_roster = nullptr;
    QLabel *m_pool = nullptr;
    QLabel *m_fingerprint = nullptr;
    QLabel *m_recordCode = nullptr;
    QLabel *m_keys = nullptr;
    QTableWidget *m_levels = nullptr;
    QListView *m_log = nullptr;
    QComboBox *m_stageScreen = nullptr;
    QTimer *m_refresh = nullptr;
    QString m_lastKey; // the last presenter key seen, with its time
};
