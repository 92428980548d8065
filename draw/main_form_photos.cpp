// Winners' photos: HR's folder surveyed before the event, each winner's photo beside the name
// after a stop. Without a folder nothing of this shows.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "dialogs/photo_report_form.h"
#include "dialogs/window_setup.h"
#include "draw/main_form.h"
#include "draw/names_label.h"
#include "effects/caption_photos.h"
#include "effects/results_lines.h"
#include "photos/photo_loader.h"
#include "photos/photo_survey.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "settings/rwini.h"

QString MainForm::chosenPhotoFolder() const
{
    if (!m_photoFolderChoice.isEmpty())
        return m_photoFolderChoice;
    return PhotoFolder::resolved(
        mstrPath, PeekIni(PhotoFolder::settingsSection(), PhotoFolder::settingsKey()));
}

QString MainForm::photoFolderToUse() const
{
    QString folder = chosenPhotoFolder();
    if (folder.isEmpty())
        folder = mstrPath + PhotoFolder::defaultFolderName();
    const QFileInfo info(folder);
    return info.isDir() ? info.absoluteFilePath() : QString();
}

void MainForm::choosePhotoFolder()
{
    if (m_event->rollNumber > 0 || m_event->continued) {
        showMessage(QStringLiteral("抽奖已经开始，照片文件夹不能再更换。"));
        return;
    }
    FileDialogService::Request request;
    const QString current = photoFolderToUse();
    request.startDirectory = current.isEmpty() ? mstrPath : current;
    request.title = QStringLiteral("选择照片文件夹");
    const QString chosen = FileDialogService::current().existingDirectory(request);
    if (chosen.isEmpty())
        return; // cancelled: the folder stays as it was
    if (!QFileInfo(chosen).isDir()) {
        showMessage(QStringLiteral("这不是文件夹：") + chosen +
                    QStringLiteral("\n照片文件夹没有更换。"));
        return;
    }
    m_photoFolderChoice = QFileInfo(chosen).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(m_photoFolderChoice);
    // Kept for the next start too; a failed write still leaves the choice for this run.
    const bool saved = WriteIni(PhotoFolder::settingsSection(), PhotoFolder::settingsKey(),
                                PhotoFolder::storedForm(mstrPath, m_photoFolderChoice));
    QString text = QStringLiteral("照片文件夹：") + shown;
    text += m_event->str2.isEmpty()
                ? QStringLiteral("\n读取验证数据时会检查照片。")
                : QStringLiteral("\n请重新读取验证数据，这次抽奖才会使用这些照片。");
    if (!saved)
        text += QStringLiteral("\n设置文件无法写入：下次启动程序时需要重新选择。");
    showMessage(text);
    emit photoFolderChanged();
}

void MainForm::surveyPhotos(const QString &folder, const QStringList &entries,
                            const Roster::PackedTexts &ids, const Roster::PackedTexts &photoNames,
                            const QString &recordedFingerprint, const QByteArray &recordedListing)
{
    m_photoReport = PhotoFolder::Report();
    clearWinnerPhotos();
    if (folder.isEmpty() && !recordedFingerprint.isEmpty()) {
        // The event began with photos: say that they are gone rather than show none silently.
        auto *form = new PhotoReportForm(
            QStringLiteral("这次抽奖开始时使用的照片文件夹找不到了，中奖者只显示名字。"), QString(),
            this);
        form->setWindowFlag(Qt::Window);
        WindowSetup::centreOnScreen(form);
        form->show();
        return;
    }
    if (folder.isEmpty() && !chosenPhotoFolder().isEmpty()) {
        // A folder was chosen (a stick since pulled, a folder renamed): said, never passed over.
        auto *form =
            new PhotoReportForm(QStringLiteral("选择的照片文件夹找不到：%1\n中奖者只显示名字。")
                                    .arg(QDir::toNativeSeparators(chosenPhotoFolder())),
                                QString(), this);
        form->setWindowFlag(Qt::Window);
        WindowSetup::centreOnScreen(form);
        form->show();
        return;
    }
    if (folder.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_photoReport = PhotoSurvey::survey(folder, entries, ids, photoNames);
    QGuiApplication::restoreOverrideCursor();

    QString summary = QStringLiteral("照片：名单 %1 人，有照片 %2 人，没有照片 %3 人；"
                                     "对不上任何人的照片 %4 张，重复 %5 处，无法读取 %6 个文件。")
                          .arg(m_photoReport.people)
                          .arg(m_photoReport.matched)
                          .arg(m_photoReport.missing.size())
                          .arg(m_photoReport.strays.size())
                          .arg(m_photoReport.duplicates.size() + m_photoReport.shared.size())
                          .arg(m_photoReport.unreadable.size());
    if (!recordedFingerprint.isEmpty() && recordedFingerprint != m_photoReport.fingerprint) {
        // The listing kept at the load says which files changed, when it is the recorded one.
        const auto before = PhotoFolder::filesOfListing(recordedListing, recordedFingerprint);
        const QString changes =
            before ? PhotoFolder::changesBetween(*before, m_photoReport.files) : QString();
        summary = QStringLiteral("照片文件夹与这次抽奖开始时不同（照片有增删或改动）") +
                  (changes.isEmpty() ? QString() : QStringLiteral("：") + changes) +
                  QStringLiteral("。\n") + summary;
    }
    // Beside the operator's work, never in its way: the report waits until closed.
    auto *form = new PhotoReportForm(summary, m_photoReport.text(), this);
    form->setWindowFlag(Qt::Window);
    WindowSetup::centreOnScreen(form);
    form->show();
}

void MainForm::clearWinnerPhotos()
{
    if (m_photoLoader)
        m_photoLoader->cancel();
}

void MainForm::showWinnerPhotos()
{
    if (m_photoReport.photoOf.isEmpty())
        return;
    // The round as it stands on stage, in its order: the photo of each, where there is one.
    QList<bool> hasPhoto;
    QStringList paths;
    const QDir folder(m_photoReport.folder);
    for (const auto &[winner, replaced] : m_redraw.standing) {
        Q_UNUSED(replaced);
        const QString name = m_photoReport.photoOf.value(winner.index);
        hasPhoto.append(!name.isEmpty());
        paths.append(name.isEmpty() ? QString() : folder.filePath(name));
    }
    Label2->setPhotoSlots(hasPhoto);
    if (!Label2->showsPhotos())
        return;
    if (!m_photoLoader) {
        m_photoLoader = new PhotoLoader(this);
        connect(m_photoLoader, &PhotoLoader::decoded, this,
                [this](quint64 request, int slot, const QImage &photo) {
                    if (request == m_photoRequest)
                        Label2->setPhoto(slot, photo);
                });
    }
    m_photoRequest = m_photoLoader->load(paths, Label2->photoSize());
}

void MainForm::showResultPhotos()
{
    if (m_captionPhotos)
        m_captionPhotos->clear();
    if (m_photoReport.photoOf.isEmpty())
        return;
    // Whose line is whose from the event's own record: its rounds and redraws, each with its
    // winners' positions, matched to their blocks in the file as it reads now.
    const QList<qint64> positions =
        ResultsLines::winnerPositions(mstrScrollText, m_record.entries(), m_event->levelNames());
    QHash<qsizetype, QString> files;
    const QDir folder(m_photoReport.folder);
    for (qsizetype line = 0; line < positions.size(); ++line) {
        const QString name = m_photoReport.photoOf.value(positions[line]);
        if (positions[line] >= 0 && !name.isEmpty())
            files.insert(line, folder.filePath(name));
    }
    if (files.isEmpty())
        return;
    if (!m_captionPhotos)
        m_captionPhotos = new CaptionPhotos(this);
    m_captionPhotos->setLinePhotos(files);
}
