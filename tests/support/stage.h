#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <memory>

#include "draw/main_form.h"
#include "support/fake_dialogs.h"
#include "support/program_dir.h"

// The real main window in a test's program directory, driven the way an operator drives it.
class RosterColumnsForm;

class Stage
{
public:
    explicit Stage(const ProgramDir &dir);
    ~Stage();

    MainForm &form() { return *m_form; }
    bool isOpen() const { return !m_form.isNull(); }

    template <typename T = QWidget> T *child(const QString &name) const
    {
        return m_form->findChild<T *>(name);
    }
    QPushButton *button(const QString &name) const { return child<QPushButton>(name); }
    QString text(const QString &name) const;
    bool shown(const QString &name) const; // not hidden on the stage
    QStringList enabledButtons() const;

    // The window whose nine buttons the operator clicks: the stage's own (nullptr), or the
    // console on a second screen.
    void setButtons(QWidget *window) { m_buttons = window; }

    // Clicks like a person, with the buttons of setButtons' window; the test fails when the
    // button is disabled or hidden.
    void click(const QString &buttonName);
    void click(QWidget *window, const QString &buttonName);

    // "奖项设置" then "确 定" on the values loaded from the settings file.
    void confirmSettings();
    // "读取验证数据" with the dialog answered by `rosterPath` (empty: cancelled).
    void loadRoster(const QString &rosterPath);
    // The settings confirmed, then the roster loaded.
    void confirmAndLoad(const QString &rosterPath);
    // The same for HR's sheet: `choose` acts in 名单列设置, then Enter, as the operator does; a
    // window still open after Enter (a refusal) is cancelled. False when it never opened.
    bool confirmAndLoadSheet(const QString &sheetPath,
                             const std::function<void(RosterColumnsForm &)> &choose = {});
    // "关闭", confirmed, as the program runs it (the window deletes itself); true once it is gone.
    bool closeProgram();
    // "启动抽奖机", the password typed, "确定".
    void unlock(const QString &password = QStringLiteral("52718364"));
    // The whole preparation: settings, roster, unlock.
    void prepare(const QString &rosterPath);

    static QString levelButton(int flag);
    // The roll's clock as the operator meets it, for the tests of the half-second rule; then
    // moved on by the half second a stop waits for.
    void holdRollClock() { m_clockHeld = true; }
    void passMinimumRoll();
    // One round: start, one tick of the roll, stop. Returns the names shown at the stop.
    QStringList drawRound(int flag);

    QStringList log() const;           // List1
    QStringList acceptedLines() const; // List2

    FakeMessageBoxes boxes;
    FakeFileDialog dialog;

private:
    QPointer<MainForm> m_form;
    QPointer<QWidget> m_buttons;
    QElapsedTimer m_clock;
    qint64 m_clockAhead = 0;
    bool m_clockHeld = false;
};
