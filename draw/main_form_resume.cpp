// Continuing an event that a crash, a power cut or a close by mistake interrupted.
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <numeric>

#include "dialogs/prize_settings_form.h"
#include "draw/main_form.h"
#include "draw/names_label.h"
#include "event/event_log.h"
#include "event/prize_levels.h"
#include "event/random_pick.h"
#include "platform/gui/auto_size_label.h"
#include "platform/gui/media_player.h"
#include "platform/gui/message_box.h"
#include "platform/text_codec.h"
#include "record/startup_survey.h"
#include "roster/roster.h"

namespace {

MessageBoxService::Answer offer(const Record::UnfinishedEvent &event)
{
    const Journal::History &h = event.history;
    MessageBoxService::Request request;
    request.caption = QString::fromUtf16(kApplicationTitle);
    request.icon = MessageBoxService::Icon::Question;
    request.buttons = MessageBoxService::Buttons::OkCancel;
    request.okText = QStringLiteral("继续抽奖");
    request.cancelText = QStringLiteral("重新开始");
    // Every round drawn, but the last stop was a redraw that never reached the results file.
    const QString where = h.isFinished() ? QStringLiteral("补抽未完成")
                                         : QStringLiteral("已抽 %1 轮").arg(h.roundsDrawn());
    request.text =
        QStringLiteral("发现未完成的抽奖：") + event.resultsName() + QStringLiteral("\n") +
        QStringLiteral("%1，%2 人中奖。是否继续这次抽奖？").arg(where).arg(h.winnersCount());
    return MessageBoxService::current().ask(request);
}

bool confirmSetAside()
{
    MessageBoxService::Request request;
    request.caption = QString::fromUtf16(kApplicationTitle);
    request.icon = MessageBoxService::Icon::Question;
    request.buttons = MessageBoxService::Buttons::OkCancel;
    request.text = QStringLiteral("确定放弃这次未完成的抽奖吗？放弃后将不再询问。");
    request.cancelIsDefault = true;
    return MessageBoxService::current().ask(request) == MessageBoxService::Answer::Ok;
}

} // namespace

void MainForm::offerUnfinishedEvent()
{
    // Only a stage that has not begun an event of its own may take one over.
    if (!str2.isEmpty())
        return;
    const Record::StartupSurvey survey = Record::surveyFolder(mstrPath);
    // Said once: the next start finds the files whole.
    for (const QString &repair : survey.repairs)
        showMessage(repair);
    if (!survey.brokenName.isEmpty()) {
        showMessage(QStringLiteral("发现无法继续的抽奖记录：") + survey.brokenName +
                    QStringLiteral("\n") + survey.brokenReason);
        return;
    }
    if (!survey.offer)
        return;
    const Record::UnfinishedEvent &event = *survey.offer;
    // The console's next step says what the event waits for while the question is open.
    m_event->setQuestionOpen(QStringLiteral("是否继续未完成的抽奖"));
    for (;;) {
        if (offer(event) == MessageBoxService::Answer::Ok) {
            m_event->setQuestionOpen(QString());
            continueEvent(event);
            return;
        }
        if (confirmSetAside())
            break;
    }
    m_event->setQuestionOpen(QString());
    // A fresh start: the interrupted event is not offered again, and its files stay as they are.
    Record::setAside(event);
}

bool MainForm::continueEvent(const Record::UnfinishedEvent &event)
{
    const Journal::EventStart &start = *event.history.start;
    const QString changed = QStringLiteral("名单文件已改变或不存在，无法继续这次抽奖：");
    // Read only when it is a regular file no larger than recorded: a pipe, a device or a huge
    // file in its place must neither hang the start nor fill the memory.
    const std::optional<QByteArray> bytes =
        TextCodec::readRegularFile(start.rosterPath, start.rosterSize);
    if (!bytes || !Record::isRecordedRoster(start, *bytes)) {
        showMessage(changed + start.rosterPath);
        return false;
    }
    // A sheet makes its pool again with the columns and the rules the event recorded.
    Roster::Pool pool;
    QStringList groups;
    Roster::PackedTexts ids;
    Roster::PackedTexts photoNames;
    if (start.source.isSheet()) {
        RosterSheet::Pool sheet = RosterSheet::poolOf(*bytes, start.source);
        if (!sheet.error.isEmpty()) {
            showMessage(changed + start.rosterPath);
            return false;
        }
        pool.entries = sheet.entries;
        pool.accepted = std::move(sheet.entries);
        groups = std::move(sheet.groups);
        ids = std::move(sheet.ids);
        photoNames = std::move(sheet.photos);
    } else {
        pool = Roster::buildPool(*bytes);
    }
    if (const auto wrong = Record::firstIneligible(event.history.entries, groups, start.rules,
                                                   event.history.extraLevels())) {
        showMessage(QStringLiteral("抽奖记录中的中奖者 “%1” 不在可以中该奖的类别中，无法继续"
                                   "这次抽奖：")
                        .arg(wrong->winner.text) +
                    event.resultsName());
        return false;
    }
    // An event with a 承诺码 goes on only with its secret: its ticks follow from it.
    if (!start.commitment.isEmpty() &&
        Record::secretOf(event.history, event.resultsPath).isEmpty()) {
        showMessage(QStringLiteral("抽奖密钥文件丢失或已改变，无法继续这次抽奖：") +
                    Record::secretPathFor(event.resultsPath));
        return false;
    }
    // The workbook names the settings' pictures beside the prizes the event recorded.
    PrizePlan pictured = prizeSettings()->plan();
    pictured.fields = start.fields;
    namePrizePictures(pictured);
    if (!m_record.continueEvent(event, pool.entries)) {
        if (m_record.failedPath().isEmpty())
            showMessage(changed + start.rosterPath);
        else
            showMessage(QStringLiteral("无法继续这次抽奖，文件无法写入：") + m_record.failedPath());
        return false;
    }

    Label4->setCaption(start.company);
    Label9->setText(start.activity);
    PrizeSettingsForm *settings = prizeSettings();
    PrizePlan plan;
    plan.confirmed = true;
    for (int field = 1; field <= 11; ++field) {
        settings->field(field)->setText(start.fields[size_t(field)]);
        plan.fields[size_t(field)] = start.fields[size_t(field)];
    }
    // The titles as the event recorded them, whatever the fields hold.
    plan.fields[7] = start.company;
    plan.fields[8] = start.activity;
    // The pictures are the settings', not the record's.
    plan.pictures = settings->plan().pictures;
    plan.extraPictures = settings->plan().extraPictures;
    plan.extras = start.extraLevels;
    plan.order = start.order;
    m_event->setPlan(plan);
    // The photos the event began with: found again, or the report says the folder changed.
    QString photos;
    if (!start.photoFolder.isEmpty())
        photos = QFileInfo(start.photoFolder).isDir() ? start.photoFolder : photoFolderToUse();
    const QByteArray listing =
        TextCodec::readRegularFile(Record::photoListingPathFor(event.resultsPath), 64 << 20)
            .value_or(QByteArray());
    surveyPhotos(photos, pool.entries, ids, photoNames, start.photoSha256, listing);
    const QStringList captionLines = pool.accepted;
    m_event->continueFrom(event, std::move(pool), groups, std::move(ids));
    scrollRosterLines(captionLines);
    showCommitment();
    showCheckInCount();
    if (!event.history.entries.isEmpty())
        Label3->setText(QString::number(iCount));

    reportWorkbookFailure();
    RandomSource::shared().reseedFromClock();
    return true;
}

void MainForm::showLastCountedRound()
{
    if (m_redraw.level == 0)
        return; // nothing was drawn before the interruption
    const PrizeLevel level = m_event->level(m_redraw.level);
    Label5->setText(roundHeading(level, m_redraw.round, m_lastStopWasRedraw));
    Label5->setVisible(true);
    showPrizePicture(m_redraw.level);
    Label2->setCaption(m_event->standingText());
    showWinnerPhotos();
    Label2->setVisible(true);
    showResultsNotice(level.showsResultsNotice || m_record.hasEnded());
    if (m_record.hasEnded()) {
        // The first prize's last round was drawn: the end steps, as after its stop.
        WindowsMediaPlayer2->play(); // the event's end pause brings the results back
    }
}
