// The stage's face of the prize-level draw: the event rolls, stops and ends; the stage shows it.
#include <QPushButton>
#include <QTimer>

#include "dialogs/operator_press.h"
#include "draw/main_form.h"
#include "draw/names_label.h"
#include "event/prize_levels.h"
#include "platform/gui/media_player.h"
#include "platform/gui/message_box.h"
#include "platform/gui/picture_box.h"
#include "platform/interval_timer.h"
#include "roster/roster.h"

namespace {

constexpr double kRollingPoints = 52;

void setPointSize(QWidget *label, double points)
{
    if (label->font().pointSizeF() == points)
        return;
    QFont font = label->font();
    font.setPointSizeF(points);
    label->setFont(font);
}

} // namespace

void MainForm::Timer1_Timer()
{
    // One tick of the roll; the names reach the stage through the event's signal.
    m_event->tick();
}

void MainForm::showTick(const QStringList &names)
{
    setPointSize(Label1, kRollingPoints);
    QString text;
    for (const QString &name : names)
        text += name + QStringLiteral("\r\n");
    Label1->setCaption(text);
}

void MainForm::Command2_Click()
{
    pressAsOperator(2);
}

void MainForm::Command3_Click()
{
    pressAsOperator(3);
}

void MainForm::Command4_Click()
{
    pressAsOperator(4);
}

void MainForm::pressAsOperator(int number)
{
    OperatorPress::press(*m_event, number);
}

void MainForm::onLevelPressed(int flag)
{
    if (m_event->level(flag).stopsWaitingTune)
        WindowsMediaPlayer2->stop();
}

void MainForm::onPhaseChanged()
{
    // Timer1 is the stage's mirror of the event's roll: on while names roll. The event's own
    // clock ticks; Timer1 has no interval of its own.
    Timer1->setEnabled(m_event->isRolling());
    if (m_redrawForm && m_event->isRolling())
        m_redrawForm->close();
}

void MainForm::clearStageForLateRoll()
{
    if (!m_record.hasEnded())
        return; // the end steps have not begun: nothing scrolls
    timScrollText->setEnabled(false);
    m_captionFrames->stop();
    移动图1->setVisible(false);
}

void MainForm::showResultsCaption()
{
    if (m_event->isRolling() || m_closing)
        return; // a roll has the stage; its stop brings the caption back
    LoadFileLines(str2, mstrScrollText);
    showResultPhotos();
    InitScrollText();
    StartScrollText(10);
    Label5->setVisible(false);
    Label2->setVisible(false);
    hidePrizePicture();
}

void MainForm::onRollStarted(int flag, bool redraw)
{
    const PrizeLevel level = m_event->level(flag);
    clearStageForLateRoll();
    clearWinnerPhotos();
    showPrizePicture(flag);
    m_noticeBeforeRoll = Label6->isVisible();
    showResultsNotice(false);
    Label2->setVisible(false);
    if (!redraw) {
        Label2->setCaption(QString());
        if (level.resetsWinnersFont)
            setPointSize(Label2, kRollingPoints);
    }
    Label5->setText(QString());
    // The last round's names must not stand on stage as if they were this round's.
    Label1->setCaption(QString());
    Label1->setVisible(true);
    WindowsMediaPlayer1->play();
    Label8->setVisible(true);
    Label8->setText(redraw ? level.name + QStringLiteral("的补抽正在火热进行中 ……")
                           : level.announcement);
    Label5->setVisible(true);
    Label5->setText(QStringLiteral("奖励") + m_event->prizeOf(flag));
}

void MainForm::onStopNotRecorded()
{
    WindowsMediaPlayer1->pause();
    hidePrizePicture();
    Label8->setText(QString());
    Label8->setVisible(false);
    Label1->setCaption(QString());
    Label1->setVisible(false);
    Label5->setText(QString());
    showResultsNotice(m_noticeBeforeRoll);
    afterPress([this] { reportWriteFailure(); });
}

void MainForm::afterPress(const std::function<void()> &tell)
{
    // The operator's own click is told at once; a phone's tap or a key is answered first and
    // the box follows, so that no press from the hall waits on a box.
    if (m_event->lastPressFrom() == PressFrom::Mouse)
        tell();
    else
        QTimer::singleShot(0, this, tell);
}

void MainForm::reportWriteFailure()
{
    showMessage(QStringLiteral("本轮结果无法写入磁盘：") + m_record.failedPath() +
                QStringLiteral("\n") + QStringLiteral("本轮不算，请检查磁盘后重新抽这一轮。"));
}

void MainForm::showRecordCode()
{
    m_recordCode->setText(QStringLiteral("记录校验码：") + m_record.code());
    m_recordCode->setVisible(Label6->isVisible());
}

void MainForm::showResultsNotice(bool shown)
{
    Label6->setVisible(shown);
    Label7->setVisible(shown);
    showRecordCode();
}

void MainForm::onRoundStopped(int flag, int round, const QString &winners)
{
    const PrizeLevel level = m_event->level(flag);
    WindowsMediaPlayer1->pause();
    Label8->setText(QString());
    Label8->setVisible(false);
    showResultsNotice(level.showsResultsNotice || m_noticeBeforeRoll);
    if (!Results::winnerLines(winners).isEmpty()) {
        Label1->setVisible(false);
        Label5->setText(roundHeading(level, round, false));
        Label5->setVisible(true);
        Label2->setCaption(winners);
        showWinnerPhotos();
        Label2->setVisible(true);
    }
    Label3->setText(QString::number(iCount));
    afterRecordWrite();
}

void MainForm::onRedrawStopped(int flag, int round)
{
    const PrizeLevel level = m_event->level(flag);
    WindowsMediaPlayer1->pause();
    Label3->setText(QString::number(iCount));
    Label8->setText(QString());
    Label8->setVisible(false);
    Label5->setText(roundHeading(level, round, true));
    Label5->setVisible(true);
    Label1->setVisible(false);
    // The round as it now stands: who is new is marked, in the place of whom they replace.
    Label2->setCaption(m_event->standingText());
    showWinnerPhotos();
    Label2->setVisible(true);
    showResultsNotice(m_noticeBeforeRoll);
    afterRecordWrite();
}

void MainForm::onEventEnded()
{
    showRecordCode(); // the code the hall photographs includes the reveal
    WindowsMediaPlayer2->play();
}

void MainForm::afterRecordWrite()
{
    // A round after the first prize's last one joins the results that scroll on the stage.
    if (m_record.hasEnded()) {
        LoadFileLines(str2, mstrScrollText);
        showResultPhotos();
    }
    afterPress([this] { reportWorkbookFailure(true); });
}

void MainForm::reportWorkbookFailure(bool afterStop)
{
    if (!m_record.takeWorkbookFailure())
        return;
    // The round stands on the results file and the journal; the workbook is their copy.
    const QString counted =
        afterStop ? QStringLiteral("本轮结果有效：已经写入中奖名单文件和抽奖记录。\n") : QString();
    showMessage(counted + QStringLiteral("中奖名单表格暂时无法写入：") + m_record.workbookPath() +
                QStringLiteral("\n表格会在下一次停止或下次启动程序时重新写入。"));
}
