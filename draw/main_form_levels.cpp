// The levels beyond the three on a stage without a console: one small button under the level
// buttons opens a menu of them (a stop of the one rolling is that button's own click), and F4
// opens 临时加奖. The nine buttons keep their places.
#include <QMenu>
#include <QPushButton>

#include "dialogs/added_level_form.h"
#include "dialogs/operator_press.h"
#include "draw/main_form.h"
#include "platform/gui/look.h"
#include "platform/gui/message_box.h"

namespace {

// The further levels, in the order they are drawn.
QList<int> furtherLevels(const DrawEvent &event)
{
    QList<int> further;
    for (const int flag : event.levels()) {
        if (flag > 3)
            further.append(flag);
    }
    return further;
}

// The further level rolling now; 0 when none is.
int rollingFurtherLevel(const DrawEvent &event)
{
    return event.phase() == DrawEvent::Phase::Rolling && event.nflag > 3 ? event.nflag : 0;
}

} // namespace

void MainForm::buildMoreLevels()
{
    // In the gap between 一等奖 and 补抽, within the button column: clear of the titles and of
    // the names' area, which ends left of the column.
    m_moreLevels = new QPushButton(QStringLiteral("更多奖项…"), this);
    m_moreLevels->setObjectName(QStringLiteral("更多奖项"));
    m_moreLevels->setGeometry(Look::twipsRect(13455, 6900, 1095, 330));
    m_moreLevels->setVisible(false);
    m_moreLevelsMenu = new QMenu(this);
    m_moreLevelsMenu->setObjectName(QStringLiteral("更多奖项菜单"));
    connect(m_moreLevels, &QPushButton::clicked, this, &MainForm::moreLevelsClicked);
    connect(m_event, &DrawEvent::levelsChanged, this, &MainForm::showMoreLevels);
    connect(m_event, &DrawEvent::phaseChanged, this, &MainForm::showMoreLevels);
}

void MainForm::showMoreLevels()
{
    const QList<int> further = furtherLevels(*m_event);
    m_moreLevels->setVisible(m_buttonColumnShown && !further.isEmpty());
    const int rolling = rollingFurtherLevel(*m_event);
    bool anyOpen = false;
    for (const int flag : further)
        anyOpen = anyOpen || m_event->isEnabled(DrawEvent::levelButton(flag));
    m_moreLevels->setText(rolling ? QStringLiteral("停止") : QStringLiteral("更多奖项…"));
    m_moreLevels->setEnabled(anyOpen);
    if (m_moreLevelsMenu->isVisible())
        fillMoreLevelsMenu();
}

void MainForm::fillMoreLevelsMenu()
{
    m_moreLevelsMenu->clear();
    for (const int flag : furtherLevels(*m_event)) {
        const int number = DrawEvent::levelButton(flag);
        const DrawEvent::Button &state = m_event->button(number);
        QAction *action = m_moreLevelsMenu->addAction(state.text);
        action->setObjectName(QStringLiteral("Command%1").arg(number));
        action->setEnabled(state.enabled);
        connect(action, &QAction::triggered, this, [this, number] { pressAsOperator(number); });
    }
}

void MainForm::moreLevelsClicked()
{
    // The rolling level's stop is one click away, as its own button's would be.
    if (const int rolling = rollingFurtherLevel(*m_event)) {
        pressAsOperator(DrawEvent::levelButton(rolling));
        return;
    }
    fillMoreLevelsMenu();
    // Opened to the left of the button's right edge, so it stays on the stage.
    const QSize size = m_moreLevelsMenu->sizeHint();
    QPoint at = m_moreLevels->mapToGlobal(
        QPoint(m_moreLevels->width() - size.width(), m_moreLevels->height()));
    m_moreLevelsMenu->popup(at);
}

void MainForm::openAddedLevel()
{
    if (m_addedLevel) {
        m_addedLevel->raise();
        m_addedLevel->activateWindow();
        return;
    }
    if (const QString problem = AddedLevelForm::openProblem(*m_event); !problem.isEmpty()) {
        showMessage(problem, QStringLiteral("临时加奖"));
        return;
    }
    m_addedLevel = new AddedLevelForm(*m_event, this);
    m_addedLevel->show();
}
