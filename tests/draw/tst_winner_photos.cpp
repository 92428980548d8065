// Winners' photos on the stage: HR's folder surveyed at the roster's load, each winner's photo
// beside the name after a stop, sized by the round, never over a name.
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QtTest>

#include "dialogs/photo_report_form.h"
#include "dialogs/roster_columns_form.h"
#include "draw/names_label.h"
#include "effects/caption_photos.h"
#include "event/random_pick.h"
#include "photos/photo_loader.h"
#include "platform/gui/picture_box.h"
#include "platform/interval_timer.h"
#include "platform/text_codec.h"
#include "record/event_journal.h"
#include "settings/rwini.h"
#include "support/reference_caption.h"
#include "support/sheet_files.h"
#include "support/stage.h"

namespace {

// Each person's photo in a colour of their own, so the stage shows whose photo it is.
QColor colourOf(int person)
{
    return QColor::fromHsv((person * 47) % 360, 255, 128 + (person * 13) % 128);
}

int personOf(const QString &entry)
{
    return entry.mid(1, 4).toInt(); // "P0007 名字7"
}

// Each person's photo in `folder` of the program folder, named by `nameOf(person)`.
void writePhotos(const ProgramDir &dir, int people, int everyMissing,
                 const QString &folder = QStringLiteral("照片"),
                 const std::function<QString(int)> &nameOf = {})
{
    QDir(dir.path()).mkpath(folder);
    for (int person = 1; person <= people; ++person) {
        if (everyMissing > 0 && person % everyMissing == 0)
            continue;
        QImage image(300, 400, QImage::Format_RGB32);
        image.fill(colourOf(person));
        const QString name =
            nameOf ? nameOf(person) : QStringLiteral("P%1.jpg").arg(person, 4, 10, QChar(u'0'));
        QImageWriter writer(dir.file(folder + u'/' + name), "jpeg");
        QVERIFY(writer.write(image));
    }
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 &&
           qAbs(a.blue() - b.blue()) < 24;
}

} // namespace

class TestWinnerPhotos : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void photosBesideTheNames_data();
    void photosBesideTheNames();
    void theReportBeforeTheEvent();
    void redrawShowsTheReplacementsPhoto();
    void withoutAFolderNothingChanges();
    void continuingFindsThePhotos_data();
    void continuingFindsThePhotos();
    void continuingWithoutTheFolderSaysSo();
    void aChosenFolderIsSurveyedAndKept();
    void aChosenFolderThatIsGoneIsSaid();
    void theFolderStaysOnceTheDrawBegan();
    void hrSheetNamesEachPhoto();
    void scrollingResultsShowTheWinnersPhotos_data();
    void scrollingResultsShowTheWinnersPhotos();

private:
    void startEvent(int people, int perRound, int everyMissing);
    // 补抽 of the last round's second winner, from the stage's window, rolled and stopped.
    void redrawTheSecondWinner();
    NamesLabel *winners() const { return m_stage->child<NamesLabel>(QStringLiteral("Label2")); }
    // Waits for the round's photos; checks that each is its winner's.
    void checkPhotos(int everyMissing);

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestWinnerPhotos::init()
{
    RandomSource::shared().setFixedSeed(7);
    m_dir = std::make_unique<ProgramDir>();
}

void TestWinnerPhotos::cleanup()
{
    m_stage.reset();
    m_dir.reset();
    RandomSource::shared().clearFixedSeed();
}

void TestWinnerPhotos::startEvent(int people, int perRound, int everyMissing)
{
    m_dir->writeSettings(1, 1, 1, 1, 2, perRound);
    writePhotos(*m_dir, people, everyMissing);
    const QString path = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(people));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->prepare(path);
}

void TestWinnerPhotos::redrawTheSecondWinner()
{
    m_stage->click(QStringLiteral("Command6"));
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("补抽") && w->isVisible())
            window = w;
    }
    QVERIFY(window);
    QTest::mouseClick(window->findChild<QCheckBox *>(QStringLiteral("Check2")), Qt::LeftButton, {},
                      QPoint(5, 5));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("start")), Qt::LeftButton);
    m_stage->form().Timer1_Timer();
    m_stage->passMinimumRoll();
    m_stage->click(QStringLiteral("Command6"));
}

void TestWinnerPhotos::checkPhotos(int everyMissing)
{
    NamesLabel *label = winners();
    const QStringList names = label->pageNames();
    m_stage->form().photoLoader()->waitForDone();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (qsizetype k = 0; k < names.size(); ++k) {
                const bool has = everyMissing == 0 || personOf(names[k]) % everyMissing != 0;
                if (has == label->photos().value(k).isNull())
                    return false;
            }
            return true;
        }(),
        5000);
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QImage photo = label->photos().value(k);
        if (photo.isNull())
            continue;
        QCOMPARE(photo.size(), label->photoSize());
        const QColor shown = photo.pixelColor(photo.width() / 2, photo.height() / 2);
        QVERIFY2(near(shown, colourOf(personOf(names[k]))), qPrintable(names[k]));
    }
}

void TestWinnerPhotos::photosBesideTheNames_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("perRound");
    for (const QSize screen : {QSize(1920, 1080), QSize(3840, 2160)}) {
        for (const int perRound : {1, 3, 10, 50}) {
            QTest::addRow("%d winners, %dx%d", perRound, screen.width(), screen.height())
                << screen << perRound;
        }
    }
}

void TestWinnerPhotos::photosBesideTheNames()
{
    QFETCH(QSize, screen);
    QFETCH(int, perRound);
    startEvent(120, perRound, 9);
    m_stage->form().resize(screen);
    const QStringList drawn = m_stage->drawRound(3);
    QCOMPARE(drawn.size(), perRound);

    NamesLabel *label = winners();
    QVERIFY(label->isVisible());
    // One to three winners are always shown with their photos, large; a round grows smaller.
    // One to three winners always stand with their photos; ten do on the large stage (on the
    // small one as their names' widths allow); a photo is never smaller than a readable size.
    if (perRound <= 3 || (perRound <= 10 && screen.height() >= 2160))
        QVERIFY(label->showsPhotos());
    if (!label->showsPhotos()) {
        QVERIFY(label->photoCells().isEmpty());
        return; // too many for photos a readable name's size: the names as without photos
    }
    if (perRound <= 3)
        QVERIFY2(label->photoSize().height() >= screen.height() / 5,
                 qPrintable(QString::number(label->photoSize().height())));
    QVERIFY(label->photoSize().height() >= 3 * screen.height() / 30);
    // Within the stage, never over a name, none over another.
    const QRect stage = m_stage->form().rect();
    const QList<QRect> photos = label->photoCells();
    const QList<QRect> names = label->pageCells();
    QCOMPARE(photos.size(), perRound);
    for (const QRect &photo : photos) {
        QVERIFY(stage.contains(photo.translated(label->pos())));
        for (const QRect &name : names)
            QVERIFY(!photo.intersects(name));
        for (const QRect &other : photos)
            QVERIFY(other == photo || !other.intersects(photo));
    }
    QVERIFY(stage.contains(label->geometry()));
    checkPhotos(9);
    // The next roll shows names alone.
    m_stage->click(Stage::levelButton(3));
    QVERIFY(!label->isVisible() || !label->showsPhotos());
}

void TestWinnerPhotos::theReportBeforeTheEvent()
{
    m_dir->writeSettings(1, 1, 1, 1, 1, 3);
    writePhotos(*m_dir, 20, 5);
    m_dir->write(QStringLiteral("照片/X999.jpg"), QByteArray("<html>no</html>"));
    QImage stray(30, 40, QImage::Format_RGB32);
    stray.fill(Qt::red);
    QVERIFY(stray.save(m_dir->file(QStringLiteral("照片/Z001.png"))));
    const QString path = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(20));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->prepare(path);

    const PhotoFolder::Report &report = m_stage->form().photoReport();
    QCOMPARE(report.matched, 16);
    QCOMPARE(report.missing.size(), 4);
    QCOMPARE(report.strays, QStringList{QStringLiteral("Z001.png")});
    QCOMPARE(report.unreadable.size(), 1);
    auto *form = m_stage->form().findChild<PhotoReportForm *>();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    for (const QString &line :
         {QStringLiteral("P0005 名字5"), QStringLiteral("Z001.png"), QStringLiteral("X999.jpg")})
        QVERIFY2(form->reportText().contains(line), qPrintable(line));
    // The folder's fingerprint is in the record.
    QFile journal(Journal::journalPathFor(m_stage->form().str2));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray first = journal.readLine();
    QVERIFY(first.contains("\"photos\""));
    QVERIFY(first.contains(report.fingerprint.toLatin1()));
}

void TestWinnerPhotos::redrawShowsTheReplacementsPhoto()
{
    startEvent(40, 3, 0);
    m_stage->form().resize(1920, 1080);
    const QStringList drawn = m_stage->drawRound(3);
    checkPhotos(0);
    redrawTheSecondWinner();
    const QStringList standing = winners()->pageNames();
    QCOMPARE(standing.size(), 3);
    QVERIFY(standing[1].endsWith(QStringLiteral("（补）")));
    QVERIFY(standing[1] != drawn[1]);
    QVERIFY(winners()->showsPhotos());
    checkPhotos(0);
}

void TestWinnerPhotos::withoutAFolderNothingChanges()
{
    m_dir->writeSettings(1, 1, 1, 1, 1, 3);
    const QString path = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(20));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->prepare(path);
    QVERIFY(!m_stage->form().findChild<PhotoReportForm *>());
    m_stage->drawRound(3);
    QVERIFY(!winners()->showsPhotos());
    QVERIFY(winners()->photoCells().isEmpty());
    QVERIFY(!m_stage->form().photoLoader());
    // The record has no photos member.
    QFile journal(Journal::journalPathFor(m_stage->form().str2));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QVERIFY(!journal.readAll().contains("\"photos\""));
}

void TestWinnerPhotos::continuingFindsThePhotos_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("the same folder") << false;
    QTest::newRow("a photo added since") << true;
}

void TestWinnerPhotos::continuingFindsThePhotos()
{
    QFETCH(bool, changed);
    startEvent(40, 3, 0);
    m_stage->form().resize(1920, 1080);
    m_stage->drawRound(3);
    const QString fingerprint = m_stage->form().photoReport().fingerprint;
    m_stage.reset(); // interrupted
    if (changed) {
        QImage extra(30, 40, QImage::Format_RGB32);
        extra.fill(Qt::white);
        QVERIFY(extra.save(m_dir->file(QStringLiteral("照片/P0999.png"))));
    }

    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->form().resize(1920, 1080);
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Ok);
    m_stage->form().offerUnfinishedEvent();
    QCOMPARE(m_stage->form().photoReport().matched, 40);
    QCOMPARE(m_stage->form().photoReport().fingerprint == fingerprint, !changed);
    auto *report = m_stage->form().findChild<PhotoReportForm *>();
    QVERIFY(report);
    const QString summary = report->findChild<QLabel *>(QStringLiteral("summary"))->text();
    QCOMPARE(summary.contains(QStringLiteral("照片文件夹与这次抽奖开始时不同")), changed);
    QCOMPARE(summary.contains(QStringLiteral("新增：P0999.png")), changed); // which one
    // After the unlock the last round stands on stage again, with its photos.
    m_stage->unlock();
    QVERIFY(winners()->isVisible());
    QVERIFY(winners()->showsPhotos());
    checkPhotos(0);
}

void TestWinnerPhotos::continuingWithoutTheFolderSaysSo()
{
    startEvent(20, 3, 0);
    m_stage->drawRound(3);
    m_stage.reset(); // interrupted
    QVERIFY(QDir(m_dir->file(QStringLiteral("照片"))).removeRecursively());

    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Ok);
    m_stage->form().offerUnfinishedEvent();
    auto *report = m_stage->form().findChild<PhotoReportForm *>();
    QVERIFY(report);
    QVERIFY(report->findChild<QLabel *>(QStringLiteral("summary"))
                ->text()
                .contains(QStringLiteral("找不到")));
    m_stage->unlock();
    QVERIFY(winners()->isVisible());
    QVERIFY(!winners()->showsPhotos());
    // The event goes on.
    QCOMPARE(m_stage->drawRound(3).size(), 3);
}

void TestWinnerPhotos::aChosenFolderIsSurveyedAndKept()
{
    // HR's folder elsewhere in the program folder; no 照片 beside it.
    m_dir->writeSettings(1, 1, 1, 1, 2, 3);
    writePhotos(*m_dir, 30, 0, QStringLiteral("人事部/照片"));
    const QString path = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(30));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->form().resize(1920, 1080);
    QVERIFY(m_stage->form().photoFolderToUse().isEmpty());

    // F5 on the stage, the folder chosen in the dialog.
    m_stage->dialog.setNextFileName(m_dir->file(QStringLiteral("人事部/照片")));
    QTest::keyClick(&m_stage->form(), Qt::Key_F5);
    QCOMPARE(m_stage->dialog.requests.size(), 1);
    QCOMPARE(m_stage->dialog.requests.last().title, QStringLiteral("选择照片文件夹"));
    QVERIFY(m_stage->boxes.texts().last().contains(QStringLiteral("读取验证数据时会检查照片")));
    QCOMPARE(PeekIni(QStringLiteral("照片"), QStringLiteral("文件夹")),
             QDir::toNativeSeparators(QStringLiteral("人事部/照片")));

    m_stage->prepare(path);
    QCOMPARE(m_stage->form().photoReport().matched, 30);
    QCOMPARE(QDir(m_stage->form().photoReport().folder).dirName(), QStringLiteral("照片"));
    m_stage->drawRound(3);
    checkPhotos(0);

    // The next start takes the folder from the settings file.
    m_stage.reset();
    m_stage = std::make_unique<Stage>(*m_dir);
    QCOMPARE(QFileInfo(m_stage->form().photoFolderToUse()).canonicalFilePath(),
             QFileInfo(m_dir->file(QStringLiteral("人事部/照片"))).canonicalFilePath());
}

void TestWinnerPhotos::aChosenFolderThatIsGoneIsSaid()
{
    // Chosen the day before on a stick that is no longer there.
    m_dir->writeSettings(1, 1, 1, 1, 2, 3);
    QVERIFY(WriteIni(QStringLiteral("照片"), QStringLiteral("文件夹"),
                     QStringLiteral("/nowhere/人事部照片")));
    const QString path = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(20));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->prepare(path);
    auto *report = m_stage->form().findChild<PhotoReportForm *>();
    QVERIFY(report);
    QVERIFY(report->findChild<QLabel *>(QStringLiteral("summary"))
                ->text()
                .contains(QStringLiteral("选择的照片文件夹找不到")));
    QCOMPARE(m_stage->drawRound(3).size(), 3); // the event goes on with names alone
    QVERIFY(!winners()->showsPhotos());
}

void TestWinnerPhotos::theFolderStaysOnceTheDrawBegan()
{
    startEvent(20, 3, 0);
    // Cancelled: nothing changes, nothing is said.
    const qsizetype dialogs = m_stage->dialog.requests.size();
    const qsizetype before = m_stage->boxes.shown.size();
    QTest::keyClick(&m_stage->form(), Qt::Key_F5);
    QCOMPARE(m_stage->dialog.requests.size(), dialogs + 1);
    QCOMPARE(m_stage->boxes.shown.size(), before);
    QVERIFY(PeekIni(QStringLiteral("照片"), QStringLiteral("文件夹")).isEmpty());

    m_stage->drawRound(3);
    QTest::keyClick(&m_stage->form(), Qt::Key_F5);
    QCOMPARE(m_stage->dialog.requests.size(), dialogs + 1); // no dialog once a roll began
    QCOMPARE(m_stage->boxes.texts().last(), QStringLiteral("抽奖已经开始，照片文件夹不能再更换。"));
}

void TestWinnerPhotos::hrSheetNamesEachPhoto()
{
    // HR's sheet with a column naming each file; the files are named by name, not by 工号.
    m_dir->writeSettings(1, 1, 1, 1, 2, 3);
    auto fileOf = [](int person) { return QStringLiteral("员工%1.jpg").arg(person); };
    writePhotos(*m_dir, 24, 6, QStringLiteral("照片"), fileOf);
    QList<QStringList> rows = {
        {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("照片")}};
    for (int person = 1; person <= 24; ++person) {
        rows.append({QStringLiteral("P%1").arg(person, 4, 10, QChar(u'0')),
                     QStringLiteral("名字%1").arg(person), fileOf(person)});
    }
    const QString sheet = m_dir->file(QStringLiteral("名单.xlsx"));
    SheetFiles::writeXlsx(sheet, rows);
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->form().resize(1920, 1080);
    int photoColumn = -2;
    QVERIFY(m_stage->confirmAndLoadSheet(sheet, [&photoColumn](RosterColumnsForm &form) {
        // The column is taken by its heading.
        photoColumn = form.findChild<QComboBox *>(QStringLiteral("照片列"))->currentData().toInt();
    }));
    QCOMPARE(photoColumn, 2);
    const PhotoFolder::Report &report = m_stage->form().photoReport();
    QCOMPARE(report.matched, 20);
    QCOMPARE(report.missing.size(), 4);
    QVERIFY(report.strays.isEmpty());
    m_stage->unlock();
    m_stage->drawRound(3);
    checkPhotos(6);

    // The record names the column; the draw's rules fingerprint does not depend on it.
    QFile journal(Journal::journalPathFor(m_stage->form().str2));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QVERIFY(journal.readLine().contains("\"photo_column\":2"));

    // Continued: the record's column finds the same photos.
    m_stage.reset();
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Ok);
    m_stage->form().offerUnfinishedEvent();
    QCOMPARE(m_stage->form().photoReport().matched, 20);
}

void TestWinnerPhotos::scrollingResultsShowTheWinnersPhotos_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("with the photo folder") << true;
    QTest::newRow("without a photo folder: the caption as it always was") << false;
}

void TestWinnerPhotos::scrollingResultsShowTheWinnersPhotos()
{
    // Three levels drawn to the end; the third prize's second winner was absent and replaced;
    // every fifth person has no photo.
    QFETCH(bool, folder);
    m_dir->writeSettings(1, 2, 1, 2, 1, 3);
    if (folder)
        writePhotos(*m_dir, 40, 5);
    const QString path = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(40));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->prepare(path);
    MainForm &form = m_stage->form();
    form.resize(1920, 1080);
    m_stage->drawRound(3);
    redrawTheSecondWinner();
    m_stage->drawRound(2);
    m_stage->drawRound(1);
    QFile file(form.str2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList results = TextCodec::splitLines(TextCodec::decode(file.readAll()));
    // The end's pause over, the results scroll from the bottom.
    QTRY_COMPARE_WITH_TIMEOUT(form.event().phase(), DrawEvent::Phase::Finished, 8000);
    QCOMPARE(form.scrollTextLines(), results);
    QVERIFY(form.scrollPosition() >
            m_stage->child<PictureBox>(QStringLiteral("移动图1"))->scaleHeight() - 100);

    // The lines that show a photo: each winner's, not the absent one's, not those without one.
    QString absent;
    for (const QString &line : results) {
        if (line.startsWith(QStringLiteral("未到场：")))
            absent = line.mid(4);
    }
    QVERIFY(!absent.isEmpty());
    const QStringList people = ProgramDir::people(40);
    QSet<qsizetype> expected;
    int winnerLines = 0;
    for (qsizetype line = 0; line < results.size(); ++line) {
        if (!people.contains(results[line]))
            continue;
        ++winnerLines;
        if (folder && results[line] != absent && personOf(results[line]) % 5 != 0)
            expected.insert(line);
    }
    QCOMPARE(winnerLines, 3 + 1 + 2 + 2); // the round's three, the replacement, 2, 2
    QVERIFY(!folder || expected.size() >= 4);

    // One pass of the caption, frame by frame, against the frames without photos.
    auto *clock = form.findChild<IntervalTimer *>(QStringLiteral("timScrollText"));
    auto *display = m_stage->child<PictureBox>(QStringLiteral("移动图1"));
    auto *work = m_stage->child<PictureBox>(QStringLiteral("移动图2"));
    ReferenceCaption reference(form);
    const QImage bare = reference.frame({}, 0);
    const double pitch = work->fontSize() + 6;
    const qsizetype bandLines = qsizetype(display->scaleHeight() / pitch) + 4;

    QSet<qsizetype> shown;
    for (int frame = 0; frame < 4000; ++frame) {
        clock->setEnabled(false); // by hand: one pixel a tick
        for (int k = 0; k < 5; ++k)
            form.timScrollText_Timer();
        if (form.scrollPosition() == qint32(display->scaleHeight()))
            break; // the pass is over
        const qint32 position = form.scrollPosition() + 1;
        form.composeCaptionFrame();
        const QImage frameShown = display->image();
        const QImage withoutPhotos = reference.frame(form.scrollTextLines(), position);
        QImage outside = frameShown.copy();
        const auto &places = form.captionFrame().photoPlaces();
        for (auto it = places.begin(); it != places.end(); ++it) {
            const qsizetype line = it.key();
            const QRect place = it.value();
            const QString where =
                QStringLiteral("line %1 (%2) at %3").arg(line).arg(results[line]).arg(position);
            QVERIFY2(expected.contains(line), qPrintable(where));
            QVERIFY2(qAbs(place.width() * 4 - place.height() * 3) <= 3, qPrintable(where));
            // The winner's own photo, beside their own line, and over nothing but background; a
            // line entering or leaving the display shows the part of it inside.
            const QRect inside = place & frameShown.rect();
            QVERIFY2(!inside.isEmpty(), qPrintable(where));
            QVERIFY2(
                near(frameShown.pixelColor(inside.center()), colourOf(personOf(results[line]))),
                qPrintable(where));
            QVERIFY2(withoutPhotos.copy(inside) == bare.copy(inside), qPrintable(where));
            for (const QRect &other : places)
                QVERIFY(other == place || !other.intersects(place));
            QPainter painter(&outside);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(inside.topLeft(), withoutPhotos, inside);
            shown.insert(line);
        }
        // Everything else is the frame as it was without photos: the text where it was.
        QVERIFY2(outside == withoutPhotos, qPrintable(QString::number(position)));
        // Only the thumbnails near the band are kept.
        QCOMPARE(form.captionPhotos() != nullptr, folder);
        if (!folder)
            continue;
        QVERIFY(form.captionPhotos()->keptCount() <= bandLines + CaptionPhotos::kLinesAhead);
        // The next frame shows what has been decoded by now.
        form.captionPhotos()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    QCOMPARE(shown, expected);
}

QTEST_MAIN(TestWinnerPhotos)
#include "tst_winner_photos.moc"
