// 补抽: the absent winners of the last stopped round are replaced by names drawn on stage.
#include "dialogs/operator_press.h"
#include "dialogs/redraw_form.h"
#include "draw/main_form.h"
#include "event/event_log.h"

using Journal::textsOf;

void MainForm::Command6_Click()
{
    pressAsOperator(6);
}

void MainForm::openRedrawWindowForward()
{
    // While the window waits, a press brings it forward with its reminder.
    if (RedrawForm *open = openRedrawWindow()) {
        open->remind();
        return;
    }
    if (m_redraw.winners.isEmpty())
        return;
    // A closed window (deleted later) is never reused, as its names may be those of an earlier
    // stop.
    if (m_redrawForm)
        m_redrawForm->deleteLater();
    m_redrawForm = new RedrawForm(textsOf(m_redraw.winners), this);
    connect(m_redrawForm, &RedrawForm::startRequested, this, [this](const QList<int> &ticked) {
        const PressAnswer answer = OperatorPress::startRedraw(*m_event, ticked);
        if (answer.performed() && m_redrawForm)
            m_redrawForm->close();
    });
    connect(m_redrawForm, &RedrawForm::visibilityChanged, m_event,
            [this](bool shown) { m_event->setRedrawWindowOpen(shown); });
    m_redrawForm->showForward();
}
