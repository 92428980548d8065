// 补抽: the absent winners of the last stopped round are replaced by names drawn on stage.
#include <QPushButton>

#include "draw/main_form.h"
#include "draw/names_label.h"
#include "event/event_log.h"
#include "event/prize_levels.h"
#include "event/random_pick.h"
#include "platform/interval_timer.h"
#include "platform/gui/media_player.h"
#include "platform/gui/message_box.h"
#include "dialogs/prize_settings_form.h"
#include "dialogs/redraw_form.h"

using Journal::textsOf;

void MainForm::Command6_Click()
{
    if (m_redraw.rolling) {
        if (m_event->rollCanStop() && !goAheadUnseen(true))
            return;
        stopRedraw();
        return;
    }
    if (m_redraw.winners.isEmpty())
        return;
    // An open window is brought forward; a closed one (deleted later) is never reused, as its
    // names may be those of an earlier stop.
    if (!m_redrawForm || m_redrawForm->isHidden()) {
        if (m_redrawForm)
            m_redrawForm->deleteLater();
        m_redrawForm = new RedrawForm(textsOf(m_redraw.winners), this);
        connect(m_redrawForm, &RedrawForm::startRequested, this, &MainForm::startRedraw);
    }
    m_redrawForm->showForward();
}

void MainForm::startRedraw(const QList<int> &ticked)
{
    if (!goAheadUnseen(false))
        return;
    if (!m_event->beginRedraw(ticked)) {
        showMessage(QStringLiteral("剩余人数不足，无法补抽！"));
        return;
    }
    if (m_redrawForm)
        m_redrawForm->close();
    if (!m_redraw.rolling)
        return; // nobody ticked

    const PrizeLevel &level = prizeLevel(m_redraw.level);
    clearStageForLateRoll();
    m_noticeBeforeRoll = Label6->isVisible();
    showResultsNotice(false);
    Label8->setVisible(true);
    Label8->setText(level.name + QStringLiteral("的补抽正在火热进行中 ……"));
    Label5->setVisible(true);
    Label5->setText(QStringLiteral("奖励") + prizeSettings()->fieldText(level.prizeField));
    Label2->setVisible(false);
    Label1->setCaption(QString());
    Label1->setVisible(true);
    WindowsMediaPlayer1->play();
    Timer1->setEnabled(true);
}

void MainForm::stopRedraw()
{
    // As with a round: a stop too soon after the start is ignored.
    if (!m_event->rollCanStop())
        return;
    const int round = m_redraw.round;
    QList<Journal::Winner> replacements;
    if (!m_event->recordRedrawStop(&replacements)) {
        abandonRoll();
        showResultsNotice(m_noticeBeforeRoll);
        reportWriteFailure();
        return;
    }
    Timer1->setEnabled(false);
    WindowsMediaPlayer1->pause();
    Label3->setText(QString::number(iCount));

    const PrizeLevel &level = prizeLevel(m_redraw.level);
    Label8->setText(QString());
    Label8->setVisible(false);
    Label5->setText(roundHeading(level, round, true));
    Label5->setVisible(true);
    Label1->setVisible(false);
    // The round as it now stands: who is new is marked, in the place of whom they replace.
    Label2->setCaption(m_event->standingText());
    Label2->setVisible(true);
    showResultsNotice(m_noticeBeforeRoll);
    afterRecordWrite();
    afterLateStop();
}
