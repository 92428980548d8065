// The prize-level draw: the rolling display and the three level buttons.
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "draw/main_form.h"
#include "draw/names_label.h"
#include "event/prize_levels.h"
#include "event/random_pick.h"
#include "platform/interval_timer.h"
#include "platform/gui/media_player.h"
#include "platform/gui/message_box.h"
#include "platform/gui/picture_box.h"
#include "roster/roster.h"
#include "dialogs/prize_settings_form.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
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
    setPointSize(Label1, kRollingPoints);
    QString text;
    for (const QString &name : m_event->pickRoll())
        text += name + kCrLf;
    Label1->setCaption(text);
    m_event->rollTicked = true;
}

void MainForm::Command2_Click()
{
    levelClick(3);
}

void MainForm::Command3_Click()
{
    levelClick(2);
}

void MainForm::Command4_Click()
{
    levelClick(1);
}

void MainForm::levelClick(int flag)
{
    // The 补抽 window holds the event until it is answered: the round before could never be
    // redrawn once the next roll starts.
    if (openRedrawWindow()) {
        remindRedraw();
        return;
    }
    const PrizeLevel &level = prizeLevel(flag);
    // With the hall unable to see the stage, a start or a stop is asked first (a stop too soon
    // is ignored as ever, without a question).
    const bool stopping = Timer1->isEnabled() && nflag == flag;
    const bool acts = stopping ? m_event->rollCanStop() : m_event->levelCanStart(flag);
    if (acts && !goAheadUnseen(stopping))
        return;
    if (level.stopsWaitingTune)
        WindowsMediaPlayer2->stop();
    const DrawEvent::LevelClick click = m_event->clickLevel(level, Timer1->isEnabled());
    switch (click.kind) {
    case DrawEvent::LevelClick::Kind::Refused:
        if (!click.refusal.isEmpty())
            showMessage(click.refusal);
        break;
    case DrawEvent::LevelClick::Kind::Start:
        startRoll(level);
        break;
    case DrawEvent::LevelClick::Kind::Stop:
        stopRoll(level);
        break;
    }
}

void MainForm::clearStageForLateRoll()
{
    m_resultsReturn->stop();
    if (!m_record.hasEnded())
        return; // the end steps have not begun: nothing scrolls
    timScrollText->setEnabled(false);
    m_captionFrames->stop();
    移动图1->setVisible(false);
    m_lateRoll = true;
}

void MainForm::afterLateStop()
{
    if (m_lateRoll && !m_pauseLoop)
        m_resultsReturn->start(resultsPauseMs);
}

void MainForm::showResultsCaption()
{
    if (Timer1->isEnabled() || m_closing)
        return; // a roll has the stage; its stop brings the caption back
    m_lateRoll = false;
    LoadFileLines(str2, mstrScrollText);
    InitScrollText();
    StartScrollText(10);
    Label5->setVisible(false);
    Label2->setVisible(false);
}

void MainForm::startRoll(const PrizeLevel &level)
{
    clearStageForLateRoll();
    m_event->beginRoll(level);
    if (m_redrawForm)
        m_redrawForm->close();
    Timer1->setEnabled(true);
    Label2->setVisible(false);
    Label2->setCaption(QString());
    if (level.resetsWinnersFont)
        setPointSize(Label2, kRollingPoints);
    Label5->setText(QString());
    // The last round's names must not stand on stage as if they were this round's.
    Label1->setCaption(QString());
    Label1->setVisible(true);
    WindowsMediaPlayer1->play();
    m_noticeBeforeRoll = Label6->isVisible();
    showResultsNotice(false);
    Label8->setVisible(true);
    Label8->setText(level.announcement);
    Label5->setVisible(true);
    Label5->setText(QStringLiteral("奖励") + prizeSettings()->fieldText(level.prizeField));
}

void MainForm::abandonRoll()
{
    Timer1->setEnabled(false);
    WindowsMediaPlayer1->pause();
    Label8->setText(QString());
    Label8->setVisible(false);
    Label1->setCaption(QString());
    Label1->setVisible(false);
    Label5->setText(QString());
    m_event->lastPicks.clear();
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

void MainForm::stopRoll(const PrizeLevel &level)
{
    // A stop before the roll has shown names, or sooner than the hall can see it roll (a double
    // click, a double press of the remote), is ignored: the roll goes on.
    if (!m_event->rollCanStop())
        return;
    const DrawEvent::Stop stop = m_event->recordStop(level);
    if (!stop.counted) {
        abandonRoll();
        showResultsNotice(m_noticeBeforeRoll);
        reportWriteFailure();
        return;
    }
    Timer1->setEnabled(false);
    WindowsMediaPlayer1->pause();
    Label8->setText(QString());
    Label8->setVisible(false);

    // The round's winners are the names on stage at this instant.
    const QString winners = Results::trimBlanks(Label1->text());
    showResultsNotice(level.showsResultsNotice || m_noticeBeforeRoll);
    const QStringList pieces = Results::winnerLines(winners);
    if (!pieces.isEmpty()) {
        Label1->setVisible(false);
        Label5->setText(roundHeading(level, stop.round, false));
        Label5->setVisible(true);
        Label2->setCaption(winners);
        Label2->setVisible(true);
    }
    m_event->countStop(level, stop, pieces);
    Label3->setText(QString::number(iCount));
    afterRecordWrite();
    afterLateStop();
    if (m_event->roundsLeft(level.flag) == 0) {
        QPointer<MainForm> alive(this);
        closeLevel(level);
        if (!alive || m_closing)
            return;
    }
    // After the end's pause too, unless a level's roll started during it.
    m_event->setEnabled(6, !m_redraw.winners.isEmpty() && !Timer1->isEnabled());
}

void MainForm::afterRecordWrite()
{
    // A round after the first prize's last one joins the results that scroll on the stage.
    if (m_record.hasEnded())
        LoadFileLines(str2, mstrScrollText);
    reportWorkbookFailure(true);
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

void MainForm::closeLevel(const PrizeLevel &level)
{
    m_event->closeLevel(level);
    if (level.endsEvent) {
        m_record.endEvent();
        revealIfFinished();
        WindowsMediaPlayer2->play();

        // Let the stage go on (timers, clicks) for the pause, then show the results.
        QPointer<MainForm> alive(this);
        QEventLoop pause;
        m_pauseLoop = &pause;
        QTimer::singleShot(resultsPauseMs, &pause, &QEventLoop::quit);
        pause.exec();
        if (!alive)
            return;
        m_pauseLoop = nullptr;
        if (m_closing)
            return; // closed during the pause: nothing more happens
        // A roll started during the pause has the stage; its stop's pause brings the results.
        if (m_lateRoll)
            afterLateStop();
        else
            showResultsCaption();
    }
    // A level started during the pause keeps its own flag.
    if (nflag == level.flag)
        nflag = 0;
}
