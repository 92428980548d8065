// A picture for each prize level: chosen in 奖项设置, copied into 奖品图片, shown beside the
// names on the stage from the level's roll on, named in the workbook.
#include <QApplication>
#include <QListWidget>
#include <QtTest>
#include <optional>

#include "dialogs/prize_settings_form.h"
#include "draw/names_label.h"
#include "event/random_pick.h"
#include "platform/text_codec.h"
#include "record/workbook.h"
#include "roster/roster_sheet.h"
#include "support/stage.h"

namespace {

// A prize's picture somewhere outside the program folder, as the operator finds it.
QString pictureIn(const QTemporaryDir &elsewhere, const QString &name, Qt::GlobalColor colour)
{
    // Writes a 400×300 picture in one colour and returns an empty path if saving fails, which the
    // callers check.
    const QString path = elsewhere.filePath(name);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path) ? path : QString();
}

// The workbook's sheet `sheet` (0 the winners, 1 the pictures) of the event's results.
std::optional<RosterSheet::Table> workbookSheet(const QString &resultsPath, int sheet)
{
    // The workbook's path is derived from the results text file's path; a workbook that cannot be
    // opened yields nullopt.
    QFile book(Workbook::pathFor(resultsPath));
    if (!book.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString error;
    return RosterSheet::readTable(book.readAll(), Roster::Source::Kind::Xlsx, sheet, &error);
}

} // namespace

// Prize pictures end to end: chosen in the settings window through a queued file-dialog answer,
// copied into the program folder, saved in SysInfo.ini, shown on the stage during and after the
// roll, and listed on the workbook's second sheet.
class TestPrizePictures : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pictureBesideTheNames_data();
    void pictureBesideTheNames();
    void withoutPicturesTheSettingsStayAsTheyWere();
    void aFurtherLevelHasItsPicture();

private:
    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestPrizePictures::init()
{
    // A fixed seed makes the draws repeat from run to run; cleanup clears it again so the shared
    // source is unseeded for whatever runs next.
    RandomSource::shared().setFixedSeed(3);
    m_dir = std::make_unique<ProgramDir>();
}

void TestPrizePictures::cleanup()
{
    // The stage is released before the folder it was built over.
    m_stage.reset();
    m_dir.reset();
    RandomSource::shared().clearFixedSeed();
}

void TestPrizePictures::pictureBesideTheNames_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("perRound");
    // Few and many winners on a full-HD stage, plus one winner at 3840×2160, so the picture has to
    // fit beside any number of names and at either size.
    QTest::newRow("3 at 1920x1080") << QSize(1920, 1080) << 3;
    QTest::newRow("50 at 1920x1080") << QSize(1920, 1080) << 50;
    QTest::newRow("1 at 3840x2160") << QSize(3840, 2160) << 1;
}

void TestPrizePictures::pictureBesideTheNames()
{
    QFETCH(QSize, screen);
    QFETCH(int, perRound);
    // One round each for the three levels, with perRound winners in level 3's round.
    m_dir->writeSettings(1, 1, 1, 1, 1, perRound);
    // The picture lies elsewhere: the settings copy it into the program folder.
    QTemporaryDir elsewhere;
    const QString source = pictureIn(elsewhere, QStringLiteral("购物卡.png"), Qt::darkGreen);
    QVERIFY(!source.isEmpty());

    const QString roster = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(80));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->form().resize(screen);
    m_stage->click(QStringLiteral("Command5"));
    PrizeSettingsForm *settings = m_stage->form().prizeSettings();
    // The dialog returns this path the next time it is used, so the picture3 button picks the file
    // without a real file dialog.
    m_stage->dialog.setNextFileName(source);
    m_stage->click(settings, QStringLiteral("picture3"));
    // Only the file name is kept; the file itself is copied into 奖品图片, and the button's text turns
    // into the one that clears the picture.
    QCOMPARE(settings->picture(3), QStringLiteral("购物卡.png"));
    QVERIFY(QFileInfo::exists(m_dir->file(QStringLiteral("奖品图片/购物卡.png"))));
    QCOMPARE(settings->findChild<QPushButton *>(QStringLiteral("picture3"))->text(),
             QStringLiteral("清除图片"));
    m_stage->click(settings, QStringLiteral("ok"));
    // SysInfo.ini is decoded through TextCodec before its text is searched for the picture key.
    QVERIFY(TextCodec::decode(m_dir->read(QStringLiteral("SysInfo.ini")))
                .contains(QStringLiteral("图片=购物卡.png")));
    m_stage->loadRoster(roster);
    m_stage->unlock();

    // The stage rectangle is taken after the resize, so it bounds the picture and the names at the
    // size under test.
    const QRect stage = m_stage->form().rect();
    // During the roll: beside the rolling names.
    m_stage->click(Stage::levelButton(3));
    // A single timer tick is called directly so the rolling names are on screen without waiting
    // for real time.
    m_stage->form().Timer1_Timer();
    auto *picture = m_stage->child<QLabel>(QStringLiteral("prizePicture"));
    QVERIFY(picture);
    QVERIFY(picture->isVisible());
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(stage.contains(picture->geometry()));
    auto *rolling = m_stage->child(QStringLiteral("Label1"));
    QVERIFY(!picture->geometry().intersects(rolling->geometry()));
    // After the stop: beside the winners.
    m_stage->passMinimumRoll();
    m_stage->click(Stage::levelButton(3));
    auto *winners = m_stage->child<NamesLabel>(QStringLiteral("Label2"));
    QVERIFY(winners->isVisible());
    QVERIFY(picture->isVisible());
    QVERIFY(!picture->geometry().intersects(winners->geometry()));
    QVERIFY(stage.contains(winners->geometry()));

    // The workbook names the picture on a sheet of its own.
    const auto table = workbookSheet(m_stage->form().str2, 1);
    QVERIFY(table);
    QCOMPARE(table->sheetNames, (QStringList{Workbook::kSheetName, Workbook::kPicturesSheetName}));
    // Row 1, the first row after the header: the level in column 0 and the picture's file name in
    // column 2.
    QCOMPARE(table->cells(1).value(0), QStringLiteral("三等奖"));
    QCOMPARE(table->cells(1).value(2), QStringLiteral("购物卡.png"));
}

void TestPrizePictures::withoutPicturesTheSettingsStayAsTheyWere()
{
    m_dir->writeSettings(1, 1, 1, 1, 1, 3);
    const QString roster = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(20));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->prepare(roster);
    // No picture key: the settings file is as it always was.
    QVERIFY(!TextCodec::decode(m_dir->read(QStringLiteral("SysInfo.ini")))
                 .contains(QStringLiteral("图片")));
    m_stage->drawRound(3);
    QVERIFY(!m_stage->child(QStringLiteral("prizePicture")));
    // No picture was chosen, so the 奖品图片 folder is never created.
    QVERIFY(!QFileInfo::exists(m_dir->file(QStringLiteral("奖品图片"))));
    const auto table = workbookSheet(m_stage->form().str2, 0);
    QVERIFY(table);
    // With no picture at any level, the workbook has only the winners' sheet.
    QCOMPARE(table->sheetNames, QStringList{Workbook::kSheetName});
}

void TestPrizePictures::aFurtherLevelHasItsPicture()
{
    m_dir->writeSettings(1, 1, 1, 1, 1, 1);
    // Appends a fourth level, 特等奖, and an order that puts it first, encoded with gb18030Lines like
    // the lines around it.
    m_dir->write(
        QStringLiteral("SysInfo.ini"),
        m_dir->read(QStringLiteral("SysInfo.ini")) +
            ProgramDir::gb18030Lines({QStringLiteral("[特等奖]"), QStringLiteral("次数=1"),
                                      QStringLiteral("人数=1"), QStringLiteral("奖品=汽车"),
                                      QStringLiteral("[奖项]"),
                                      QStringLiteral("顺序=特等奖、三等奖、二等奖、一等奖")}));
    QTemporaryDir elsewhere;
    const QString source = pictureIn(elsewhere, QStringLiteral("汽车.png"), Qt::darkRed);
    QVERIFY(!source.isEmpty());
    const QString roster = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(30));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->form().resize(1920, 1080);

    // 奖项设置: 特等奖 chosen in the list of levels, its picture chosen beside its fields.
    m_stage->click(QStringLiteral("Command5"));
    PrizeSettingsForm *settings = m_stage->form().prizeSettings();
    auto *levels = settings->findChild<QListWidget *>(QStringLiteral("levelList"));
    QCOMPARE(levels->item(0)->text(), QStringLiteral("特等奖"));
    auto *button = settings->findChild<QPushButton *>(QStringLiteral("levelPicture"));
    levels->setCurrentRow(1); // 三等奖: its picture is in its own frame
    // The shared levelPicture button is off for 三等奖, which has its own button, and on once 特等奖 is
    // selected.
    QVERIFY(!button->isEnabled());
    levels->setCurrentRow(0);
    m_stage->dialog.setNextFileName(source);
    m_stage->click(settings, QStringLiteral("levelPicture"));
    QCOMPARE(button->text(), QStringLiteral("清除图片"));
    QVERIFY(QFileInfo::exists(m_dir->file(QStringLiteral("奖品图片/汽车.png"))));
    m_stage->click(settings, QStringLiteral("ok"));
    const QString saved = TextCodec::decode(m_dir->read(QStringLiteral("SysInfo.ini")));
    QVERIFY(saved.contains(QStringLiteral("图片=汽车.png")));
    // Exactly one picture key is saved: the three standard levels get none.
    QCOMPARE(saved.count(QStringLiteral("图片=")), 1);

    // The presenter's first press rolls 特等奖, its picture beside the names.
    m_stage->loadRoster(roster);
    m_stage->unlock();
    // With 特等奖 ordered first, the presenter's first press starts its roll, and nflag reads 4.
    m_stage->form().event().pressNext(PressFrom::PresenterKey);
    QVERIFY(m_stage->form().isRolling());
    QCOMPARE(int(m_stage->form().nflag), 4);
    auto *picture = m_stage->child<QLabel>(QStringLiteral("prizePicture"));
    QVERIFY(picture && picture->isVisible());
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(m_stage->form().rect().contains(picture->geometry()));

    // The workbook names it after the three levels' pictures (none here).
    m_stage->form().Timer1_Timer();
    m_stage->passMinimumRoll();
    m_stage->form().event().pressNext(PressFrom::PresenterKey);
    QVERIFY(!m_stage->form().isRolling());
    // Sheet 1 lists 特等奖's picture in row 1, since the three standard levels have none.
    const auto table = workbookSheet(m_stage->form().str2, 1);
    QVERIFY(table);
    QCOMPARE(table->cells(1).value(0), QStringLiteral("特等奖"));
    QCOMPARE(table->cells(1).value(2), QStringLiteral("汽车.png"));
}

QTEST_MAIN(TestPrizePictures)
#include "tst_prize_pictures.moc"
