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
#include "platform/media_player.h"
#include "platform/message_box.h"
#include "platform/picture_box.h"
#include "roster/roster.h"
#include "windows/prize_settings_form.h"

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

void MainForm::takeShownFromPool()
{
    m_event->takeShownFromPool();
    Label3->setText(QString::number(iCount));
}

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
    const PrizeLevel &level = prizeLevel(flag);
    DrawEvent::LevelsBeforeRoll before;
    for (int f = 1; f <= 3; ++f)
        before.enabled[size_t(f - 1)] = m_event->isEnabled(DrawEvent::levelButton(f));
    before.nflag = nflag;
    if (level.stopsWaitingTune)
        WindowsMediaPlayer2->stop();
    nflag = qint16(flag);
    for (int other : level.others)
        m_event->setEnabled(DrawEvent::levelButton(other), false);

    const bool poolTooSmall =
        !(m_event->eligibleUpperBound(flag) > m_event->winnersPerRound(flag));
    if (poolTooSmall || m_event->roundsLeft(flag) <= 0) {
        if (poolTooSmall) {
            showMessage(iCount > 0 ? QStringLiteral("参与抽奖人数小于奖项数量，不用进行抽奖，"
                                                    "请重新检查读入抽奖名单或者奖项设置！")
                                   : QStringLiteral("请加载抽奖名单数据！"));
        }
        // A refused click must not lock the other levels for the rest of the event.
        nflag = 0;
        m_event->releaseOtherLevels(level);
        return;
    }

    if (m_event->button(DrawEvent::levelButton(flag)).text == level.name &&
        !Timer1->isEnabled()) {
        m_event->beforeRoll = before;
        startRoll(level);
    } else {
        stopRoll(level);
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
    // The last round's winners can no longer be redrawn once the next roll starts.
    m_redraw = DrawEvent::Redraw();
    m_event->setEnabled(6, false);
    if (m_redrawForm)
        m_redrawForm->close();
    Timer1->setEnabled(true);
    m_event->rollTicked = false;
    m_event->rollClock.start();
    m_event->setText(DrawEvent::levelButton(level.flag), QStringLiteral("停止"));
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
    m_record.recordRoll(level.flag);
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
    const int round = m_event->roundsConfigured(level.flag) - m_event->roundsLeft(level.flag) + 1;
    // The winners are the entries the last tick showed, by their loaded positions. Nothing of
    // the stop counts, on stage or in the counters, unless its record reached the disk.
    const QList<Journal::Winner> recordedWinners = m_event->shownWinners();
    if (!m_record.recordRound(level.flag, round, recordedWinners)) {
        abandonRoll();
        m_event->setText(DrawEvent::levelButton(level.flag), level.name);
        for (int flag = 1; flag <= 3; ++flag)
            m_event->setEnabled(DrawEvent::levelButton(flag),
                                m_event->beforeRoll.enabled[size_t(flag - 1)]);
        nflag = m_event->beforeRoll.nflag;
        showResultsNotice(m_noticeBeforeRoll);
        reportWriteFailure();
        return;
    }
    Timer1->setEnabled(false);
    WindowsMediaPlayer1->pause();
    m_event->setText(DrawEvent::levelButton(level.flag), level.name);

    qint16 &left = m_event->roundsLeft(level.flag);
    left = qint16(left - 1);
    Label8->setText(QString());
    Label8->setVisible(false);
    m_event->appendLog(level.logStart + QString::number(round) + QStringLiteral(" 次抽奖："));

    const QString winners = Results::trimBlanks(Label1->text());
    showResultsNotice(level.showsResultsNotice || m_noticeBeforeRoll);

    const QStringList pieces = Results::winnerLines(winners);
    for (i = 0; i < pieces.size(); ++i) {
        m_event->appendLog(pieces[i]);
        Label1->setVisible(false);
        Label5->setText(roundHeading(level, round, false));
        Label5->setVisible(true);
        Label2->setCaption(winners);
        Label2->setVisible(true);
    }
    takeShownFromPool();
    afterRecordWrite();
    m_redraw.level = level.flag;
    m_redraw.round = round;
    m_redraw.winners = recordedWinners;
    for (const Journal::Winner &w : recordedWinners)
        m_redraw.standing.append({w, false});
    afterLateStop();
    // Open during the end's pause too.
    m_event->setEnabled(6, !m_redraw.winners.isEmpty());
    if (left == 0) {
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
    reportWorkbookFailure();
}

void MainForm::reportWorkbookFailure()
{
    if (m_record.takeWorkbookFailure())
        showMessage(QStringLiteral("无法写入中奖名单表格：") + m_record.workbookPath());
}

void MainForm::closeLevel(const PrizeLevel &level)
{
    m_event->setEnabled(DrawEvent::levelButton(level.flag), false);
    m_event->releaseOtherLevels(level);
    if (level.endsEvent) {
        m_record.endEvent();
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
