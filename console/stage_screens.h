#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <optional>

// Which screen shows the stage and which the operator's console.
namespace StageScreens {

struct Screen
{
    QString name;
    QSize size;
    bool primary = false;
};

struct Plan
{
    int stage = 0;    // index of the stage's screen
    int console = -1; // index of the console's screen; -1: one screen, no console
};

// With one screen, the stage alone. With more, the stage goes to the screen the operator chose
// last (by name) when it is there, else to the first that is not the primary (the laptop stays
// primary in extend mode); the console to the primary, or the first other screen.
Plan plan(const QList<Screen> &screens, const QString &chosenStage);

// "HDMI-1（1920×1080）": a screen as the operator picks it.
QString label(const Screen &screen);

// The stage screen the operator chose, remembered in the program directory; empty when none.
QString chosenStage(const QString &programDirectory);
// False when the disk refused the file (the old one stays as it was).
bool rememberStage(const QString &programDirectory, const QString &screenName);
// 舞台屏幕.txt in the program directory, where the choice is kept.
QString choicePath(const QString &programDirectory);
// The choice set aside: the next start places the stage by the rule above.
void forgetStage(const QString &programDirectory);

// Whether the plan puts the stage on the primary screen while there is another: the laptop's own
// screen shown to the hall, which a remembered choice may only do once the operator confirms it.
bool stageOnPrimary(const QList<Screen> &screens, const Plan &plan);

} // namespace StageScreens
