/*
 * Checks that the program keeps working when its folder holds bad input: a settings file of random
 * bytes, a binary roster, a roster with a 10 MB line, a 200 MB roster, a folder it may not write
 * to, and fonts that do not exist. The file-based slots each build their own ProgramDir and drive
 * the form through a Stage over it. The read-only case instead runs the event driver as a separate
 * process under another user and reads what it prints. init pins the shared RandomSource so every
 * draw repeats from run to run, and cleanup unpins it again.
 */
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

#include "dialogs/prize_settings_form.h"
#include "e2e/results_reader.h"
#include "event/random_pick.h"
#include "platform/gui/picture_box.h"
#include "platform/text_codec.h"
#include "settings/rwini.h"
#include "support/stage.h"

// The stage keeps running whatever it finds in its folder, says what the operator must mend,
// and loses nothing.
class TestBadEnvironment : public QObject
{
    Q_OBJECT
private slots:
    // With seed 5 fixed, drawRound picks the same winners on every run.
    void init() { RandomSource::shared().setFixedSeed(5); }
    // Clears the seed so the shared source is not left fixed once the slot ends.
    void cleanup() { RandomSource::shared().clearFixedSeed(); }

    void garbageSettingsFile();
    void binaryRosterFile();
    void rosterWithA10MegabyteLine();
    void roster200Megabytes();
    void readOnlyProgramDirectory();
    void missingFontsStillDraw();

private:
    static QByteArray randomBytes(int size, quint32 seed);
};

// The same size and seed always give the same bytes, so a failure on garbage input can be
// replayed.
QByteArray TestBadEnvironment::randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    // Qt::Uninitialized is enough because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // bounded(256) gives 0 to 255, so every byte value can occur.
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

void TestBadEnvironment::garbageSettingsFile()
{
    ProgramDir dir;
    const QByteArray garbage = randomBytes(4096, 1);
    dir.write(QStringLiteral("SysInfo.ini"), garbage);
    dir.writeRoster(QStringLiteral("参与抽奖名单.vok"), ProgramDir::people(20));
    Stage stage(dir);
    PrizeSettingsForm *settings = stage.form().prizeSettings();
    // All six prize fields get a value, so OK has a complete set of settings to write into the
    // garbage file.
    for (int field = 1; field <= 6; ++field)
        settings->field(field)->setText(QStringLiteral("1"));
    stage.click(QStringLiteral("Command5"));
    stage.click(settings, QStringLiteral("ok"));
    // Command1 still being enabled after the save shows that the garbage did not stop the stage.
    QVERIFY(stage.button(QStringLiteral("Command1"))->isEnabled());
    // The garbage stays; the settings were added to it and read back.
    const QByteArray after = dir.read(QStringLiteral("SysInfo.ini"));
    // A 64-byte prefix is enough to show that the file was neither replaced nor cut at its start.
    QVERIFY(after.startsWith(garbage.left(64)));
    // ReadIni goes through the program's own settings reader, so the saved value must be findable
    // among the garbage.
    QCOMPARE(ReadIni(QStringLiteral("三等奖"), QStringLiteral("人数"), QString()),
             QStringLiteral("1"));
    stage.loadRoster(dir.file(QStringLiteral("参与抽奖名单.vok")));
    // Twenty names give an iCount of 19, the same one-less relation that the 200 MB test checks
    // with lines - 1.
    QCOMPARE(stage.form().iCount, 19);
}

void TestBadEnvironment::binaryRosterFile()
{
    ProgramDir dir;
    dir.writeSettings(1, 1, 1, 1, 1, 1);
    QByteArray binary = randomBytes(64 * 1024, 2);
    dir.write(QStringLiteral("参与抽奖名单.vok"), binary);
    Stage stage(dir);
    // Building the Stage already placed the file's lines in the scroll text, and fifty timer ticks
    // run the scroller over that binary content.
    QVERIFY(!stage.form().scrollTextLines().isEmpty());
    for (int k = 0; k < 50; ++k)
        stage.form().timScrollText_Timer();
    // Bytes that are no text never reach the stage as names: refused, nothing loaded.
    stage.confirmAndLoad(dir.file(QStringLiteral("参与抽奖名单.vok")));
    // The refusal names the file with native separators and states that the roster was not read.
    QCOMPARE(stage.boxes.texts().last(),
             QStringLiteral("这不是名单文件：") +
                 QDir::toNativeSeparators(dir.file(QStringLiteral("参与抽奖名单.vok"))) +
                 QStringLiteral("\n名单没有读取。"));
    QVERIFY(stage.form().ST.isEmpty());
    QVERIFY(dir.resultsFiles().isEmpty());
    QVERIFY(!stage.button(QStringLiteral("Command8"))->isEnabled());
    QVERIFY(stage.button(QStringLiteral("Command1"))->isEnabled()); // another file may be read
}

void TestBadEnvironment::rosterWithA10MegabyteLine()
{
    ProgramDir dir;
    dir.writeSettings(1, 1, 1, 1, 1, 3);
    // 10 Mi copies of one character, about 20 MB as UTF-16 in memory.
    const QString longLine = QString(10 * 1024 * 1024, u'长');
    QStringList lines = ProgramDir::people(4);
    // Inserted at index 2, the long line becomes position 2 among the five loaded lines.
    lines.insert(2, longLine);
    dir.writeRoster(QStringLiteral("参与抽奖名单.vok"), lines);
    Stage stage(dir);
    // The long line scrolls by like any other.
    for (int k = 0; k < 200; ++k)
        stage.form().timScrollText_Timer();
    stage.prepare(dir.file(QStringLiteral("参与抽奖名单.vok")));
    QCOMPARE(stage.form().iCount, 4);

    // Each candidate seed drives a private RandomSource through pickDistinct over positions 0 to
    // 3, taking 3. The loop stops at the first seed whose picks after the first include position
    // 2, the long line.
    std::uint64_t seed = 1; // one whose round draws the long line
    for (;; ++seed) {
        RandomSource probe;
        probe.setFixedSeed(seed);
        std::int32_t counter = 0;
        const auto picks = pickDistinct(0, 4, 3, probe, counter);
        if (std::find(picks.begin() + 1, picks.end(), 2) != picks.end())
            break;
    }
    // The shared source gets the seed that was found, so the stage's round reproduces the probed
    // picks.
    RandomSource::shared().setFixedSeed(seed);
    const QStringList winners = stage.drawRound(3);
    QCOMPARE(winners.size(), 3);
    QVERIFY(winners.contains(longLine));
    // A winner leaves ST, so the long line can no longer be drawn.
    QVERIFY(!stage.form().ST.contains(longLine));
    // On disk whole.
    const QStringList recorded =
        TextCodec::splitLines(TextCodec::decode(dir.read(dir.resultsFiles().first())));
    for (const QString &w : winners)
        QVERIFY(recorded.contains(w.trimmed()));
}

void TestBadEnvironment::roster200Megabytes()
{
    ProgramDir dir;
    dir.writeSettings(1, 1, 1, 1, 1, 3);
    // 1,000,000 lines of about 200 bytes each.
    QByteArray line = TextCodec::toAnsi(QString(90, u'名')) + "12345678901234567";
    QByteArray bytes;
    // Reserving up front avoids repeated reallocations while the buffer grows to 200 MiB.
    bytes.reserve(200 * 1024 * 1024);
    // The loop stops once the size reaches 200 MiB, so the last line may end past that mark.
    for (int k = 0; bytes.size() < 200 * 1024 * 1024; ++k)
        bytes += QByteArray::number(k) + line + "\r\n";
    dir.write(QStringLiteral("参与抽奖名单.vok"), bytes);
    // Lines are counted before clear() frees the buffer, so the Stage does not load its own copy
    // while this one is still held.
    const qsizetype lines = bytes.count('\n');
    bytes.clear();
    Stage stage(dir);
    QCOMPARE(stage.form().scrollTextLines().size(), lines);
    stage.prepare(dir.file(QStringLiteral("参与抽奖名单.vok")));
    QCOMPARE(stage.form().iCount, qint32(lines - 1));
    QCOMPARE(stage.drawRound(3).size(), 3);
    // A round of three takes three more from the count, giving lines - 4.
    QCOMPARE(stage.form().iCount, qint32(lines - 4));
}

void TestBadEnvironment::readOnlyProgramDirectory()
{
    // Both root and setpriv are needed to drop to another user.
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs root and setpriv to run the program as an unprivileged user");
    // uid and gid 65534, with no supplementary groups, so the driver runs without the owner's
    // rights.
    const QStringList asNobody = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")};
    // test -x run as that user checks that the driver binary is reachable before the real run.
    if (QProcess::execute(QStringLiteral("setpriv"),
                          asNobody + QStringList{QStringLiteral("test"), QStringLiteral("-x"),
                                                 QStringLiteral(LUMORA_EVENT_DRIVER)}) != 0)
        QSKIP("the unprivileged user cannot reach the program in this checkout");
    ProgramDir dir;
    dir.writeSettings(1, 1, 1, 1, 3, 3);
    const QString roster = dir.writeRoster(QStringLiteral("r.vok"), ProgramDir::people(30));
    // A snapshot of the settings, compared byte for byte once the driver has finished.
    const QByteArray settingsBefore = dir.read(QStringLiteral("SysInfo.ini"));
    // The folder becomes r-x for everyone, so the unprivileged user can read it but cannot create
    // files in it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    QProcess driver;
    driver.start(QStringLiteral("setpriv"),
                 asNobody + QStringList{QStringLiteral(LUMORA_EVENT_DRIVER),
                                        QStringLiteral("event"), dir.path(), roster});
    // Two minutes for the whole event mode run.
    QVERIFY(driver.waitForFinished(120000));
    const QString out = QString::fromUtf8(driver.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("MESSAGE 中奖名单文件无法写入磁盘：") + dir.path()),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("NO RESULTS FILE, LOAD AGAIN")), qPrintable(out));
    // On a wrong exit code, only the last 3000 bytes of stderr are shown.
    QVERIFY2(driver.exitCode() == 3, driver.readAllStandardError().right(3000).constData());
    QVERIFY(dir.resultsFiles().isEmpty());
    QCOMPARE(dir.read(QStringLiteral("SysInfo.ini")), settingsBefore);
}

void TestBadEnvironment::missingFontsStillDraw()
{
    // Only work is drawn on; the other two boxes are only created and sized.
    PictureBox back(QStringLiteral("back")), work(QStringLiteral("work")),
        show(QStringLiteral("show"));
    for (PictureBox *box : {&back, &work, &show})
        box->resize(200, 100);
    QFont font;
    // Both families are missing, so Qt has to fall back to some installed face.
    font.setFamilies({QStringLiteral("No Such Face"), QStringLiteral("Nor This One")});
    font.setPointSizeF(21.75);
    work.setFont(font);
    work.setCurrentY(10);
    work.setForeColor(Qt::white);
    work.print(QStringLiteral("张三 ABC"));
    // A positive height shows that the fallback face has metrics.
    QVERIFY(work.textHeight(QStringLiteral("A")) > 0);
    bool inked = false;
    // The scan stops at the first pure white pixel, which shows the text was inked.
    for (int y = 0; y < 100 && !inked; ++y)
        for (int x = 0; x < 200 && !inked; ++x)
            inked = QColor(work.image().pixel(x, y)) == QColor(Qt::white);
    QVERIFY(inked);
}

QTEST_MAIN(TestBadEnvironment)
#include "tst_bad_environment.moc"
