// Loading the roster into the pool and opening this run's results file.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringListModel>

#include "dialogs/prize_settings_form.h"
#include "dialogs/roster_columns_form.h"
#include "dialogs/window_setup.h"
#include "draw/main_form.h"
#include "event/random_pick.h"
#include "platform/checked_file.h"
#include "platform/gui/auto_size_label.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "platform/numeric_text.h"
#include "platform/text_codec.h"
#include "record/keyed_draw.h"
#include "roster/roster.h"
#include "roster/roster_sheet.h"

void MainForm::LoadFileLines(const QString &strPath, QStringList &strLines)
{
    Roster::loadFileLines(strPath, strLines);
}

std::optional<MainForm::SheetChoice> MainForm::chooseSheetColumns(const QByteArray &bytes,
                                                                  Roster::Source::Kind kind,
                                                                  const QString &path)
{
    // A sheet of a million rows takes seconds: a bar shows it, and the stage goes on moving.
    auto read = [&bytes, kind](int sheet, QString *error) {
        QProgressDialog bar(QStringLiteral("正在读取名单表格……"), QString(), 0, 1000);
        bar.setObjectName(QStringLiteral("读取进度"));
        bar.setWindowTitle(QStringLiteral("Lumora"));
        bar.setWindowModality(Qt::ApplicationModal);
        bar.setCancelButton(nullptr);
        bar.setMinimumDuration(400);
        bar.setAutoReset(false);
        return RosterSheet::readTable(bytes, kind, sheet, error, [&bar](qint64 done, qint64 total) {
            if (total > 0)
                bar.setValue(int(done * 1000 / total));
        });
    };
    QString error;
    std::optional<RosterSheet::Table> table = read(-1, &error); // the first sheet with a roster
    if (!table) {
        showMessage(QStringLiteral("名单表格无法读取：") + error + QStringLiteral("：") +
                    QDir::toNativeSeparators(path) + QStringLiteral("\n名单没有读取。"));
        return std::nullopt;
    }
    RosterColumnsForm form(std::move(*table), kind, read, mstrPath, this);
    form.setWindowModality(Qt::ApplicationModal);
    WindowSetup::centreOnScreen(&form);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return SheetChoice{form.source(), form.pool(), form.rules()};
}

void MainForm::readRoster()
{
    const PrizePlan &plan = m_event->plan();
    if (!plan.countsFilled()) {
        showMessage(QStringLiteral("请先进行奖项设置！"));
        return;
    }

    FileDialogService::Request request;
    request.startDirectory = mstrPath;
    request.filter = QStringLiteral("名单文件 (*.vok *.xlsx *.csv);;vok 文件 (*.vok);;"
                                    "xlsx 文件 (*.xlsx);;csv 文件 (*.csv)");
    const QString chosen = FileDialogService::current().openFileName(request);
    if (chosen.isEmpty())
        return; // cancelled: nothing changes

    // Only a regular file of a roster's size is read: a pipe or a device would never end.
    const QFileInfo info(chosen);
    if (!info.exists())
        return; // gone since it was chosen: the operator may pick again
    if (!info.isFile()) {
        showMessage(QStringLiteral("这不是名单文件：") + chosen +
                    QStringLiteral("\n名单没有读取。"));
        return;
    }
    if (info.size() > TextCodec::kMaxRosterBytes) {
        showMessage(
            QStringLiteral("名单文件太大（超过 %1 MB）：").arg(TextCodec::kMaxRosterBytes >> 20) +
            chosen + QStringLiteral("\n名单没有读取。"));
        return;
    }
    const std::optional<QByteArray> bytes =
        TextCodec::readRegularFile(chosen, TextCodec::kMaxRosterBytes);
    if (!bytes) {
        showMessage(QStringLiteral("名单文件无法读取：") + chosen +
                    QStringLiteral("\n名单没有读取。"));
        return;
    }

    // A file is read by what it is: a sheet whatever its name, and bytes that are no text are
    // never put on stage as names.
    const RosterSheet::Classified what = RosterSheet::classify(*bytes, chosen);
    if (!what.refusal.isEmpty()) {
        showMessage(what.refusal + QStringLiteral("\n名单没有读取。"));
        return;
    }
    Roster::Pool pool;
    Roster::Source source;
    Roster::PrizeRules rules;
    QStringList groups;
    Roster::PackedTexts ids;
    Roster::PackedTexts photoNames;
    // A sheet of only blank lines holds nobody, as an empty .vok: refused below.
    auto blankText = [&bytes] {
        const QString text = TextCodec::decode(*bytes);
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    };
    if (what.kind == Roster::Source::Kind::Vok) {
        pool = Roster::buildPool(*bytes);
    } else if (what.kind != Roster::Source::Kind::Csv || !blankText()) {
        const std::optional<SheetChoice> sheet = chooseSheetColumns(*bytes, what.kind, chosen);
        if (!sheet)
            return; // unreadable or cancelled: nothing is loaded
        source = sheet->source;
        rules = sheet->rules;
        pool.entries = sheet->pool.entries;
        pool.accepted = sheet->pool.entries;
        groups = sheet->pool.groups;
        ids = sheet->pool.ids;
        photoNames = sheet->pool.photos;
    }
    // A roster of nobody is refused before any file of the event is made.
    if (pool.entries.isEmpty()) {
        showMessage(Roster::emptyRefusal(chosen) + QStringLiteral("\n名单没有读取。"));
        return;
    }
    RandomSource::shared().reseedFromClock();

    // The counts are converted before anything is written, so the journal records them; they
    // are stored after the results file exists, in their order, up to a text that fails.
    const std::array<std::optional<qint16>, 9> counts = plan.counters();

    const QDateTime now = QDateTime::currentDateTime();
    const QString resultsPath = Results::freePath(mstrPath, now);
    Journal::EventStart start;
    start.company = plan.company();
    start.activity = plan.activity();
    start.loadTime = now.toString(Qt::ISODate);
    start.headerTime = Results::dateTimeText(now);
    for (int field = 1; field <= 11; ++field)
        start.fields[size_t(field)] = plan.fields[size_t(field)];
    for (size_t k = 0; k < counts.size(); ++k)
        start.counters[k] = counts[k].value_or(0);
    const Record::Fingerprint roster = Record::fingerprintOf(*bytes);
    start.rosterPath = QFileInfo(chosen).absoluteFilePath();
    start.rosterSize = roster.size;
    start.rosterSha256 = roster.sha256;
    start.poolSize = pool.entries.size();
    start.source = source;
    start.rules = rules;
    start.extraLevels = plan.extras;
    start.order = plan.order;
    // The photo folder, surveyed before the event; its fingerprint joins the record.
    surveyPhotos(photoFolderToUse(), pool.entries, ids, photoNames, QString());
    if (!m_photoReport.folder.isEmpty()) {
        start.photoFolder = m_photoReport.folder;
        start.photoSha256 = m_photoReport.fingerprint;
    }
    // The draw's secret, committed now; tests that fix the clock's source draw without one.
    const QByteArray secret =
        RandomSource::shared().isFixed() ? QByteArray() : KeyedDraw::newSecret();
    if (!secret.isEmpty()) {
        start.commitment = KeyedDraw::commitmentOf(secret);
        start.draw = QString::fromLatin1(KeyedDraw::kSlotDraw); // winners fixed by their slots
    }
    namePrizePictures(plan);
    if (!m_record.start(resultsPath, start, secret)) {
        // The event cannot be drawn without its record: nothing is loaded and no file is left,
        // so the operator can mend the disk and load again.
        showMessage(QStringLiteral("中奖名单文件无法写入磁盘：") + m_record.failedPath() +
                    QStringLiteral("\n") +
                    QStringLiteral("名单没有读取，请检查磁盘后重新读取验证数据。"));
        return;
    }

    // The photos' listing beside the record, for a continued event to say what changed; a
    // listing that cannot be written costs only that.
    if (!m_photoReport.folder.isEmpty())
        CheckedFile::replace(Record::photoListingPathFor(resultsPath),
                             PhotoFolder::listingOf(m_photoReport.files));
    const QStringList captionLines = pool.accepted;
    m_event->load(resultsPath, std::move(pool), groups, start, std::move(ids), secret);
    scrollRosterLines(captionLines);
    showCommitment();
    showCheckInCount();
    reportWorkbookFailure();

    m_event->setCounters(counts);
}
