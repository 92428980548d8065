/*
 * Exercises loading a roster into the main form end to end, through a Stage built over a temporary
 * ProgramDir whose prize settings init writes. Most tests confirm the settings, load a file, and
 * then check several things: the form's pool and counters, the enabled buttons, the results file
 * in the program directory, and the message-box texts the stage recorded. Each refusal case
 * requires the stage to stand exactly as it did before the load. These cases are an empty count
 * field, a roster of nobody, an unwritable folder, and a path that is a pipe or a folder.
 */
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <sys/stat.h>

#include "dialogs/prize_settings_form.h"
#include "platform/text_codec.h"
#include "support/sheet_files.h"
#include "support/stage.h"

class TestRosterLoad : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadBuildsPoolCountersAndResultsFile();
    void dialogStartsInProgramDirectoryWithVokFilter();
    void cancelledDialogChangesNothing();
    void emptyCountFieldAsksForSettings();
    void aRosterOfNobodyIsRefusedAndLeavesNoFile_data();
    void aRosterOfNobodyIsRefusedAndLeavesNoFile();
    void unwritableFolderIsReportedAndLoadCanBeRetried();
    void loadingAgainInTheSameHourKeepsTheFirstFile();
    void aPathThatIsNoFileIsRefusedAtOnce_data();
    void aPathThatIsNoFileIsRefusedAtOnce();

private:
    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestRosterLoad::init()
{
    m_dir = std::make_unique<ProgramDir>();
    // The load test expects these six values back as c1–c3 = 1,2,3, g1–g3 = 1,2,3 and n1–n3 =
    // 2,3,4.
    m_dir->writeSettings(1, 2, 2, 3, 3, 4);
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestRosterLoad::cleanup()
{
    // Resets the stage before the directory, the reverse of the order in which init built them.
    m_stage.reset();
    m_dir.reset();
}

void TestRosterLoad::loadBuildsPoolCountersAndResultsFile()
{
    // These are the same five lines as buildPool's first row, so ST and the accepted lines must
    // equal that row's pool and accepted lists.
    const QString roster = m_dir->writeRoster(QStringLiteral("名单.vok"),
                                              {"1001 张三", "", "  ", "1002 李四", "1003|1004"});
    m_stage->confirmAndLoad(roster);
    MainForm &form = m_stage->form();
    QCOMPARE(form.ST, (QStringList{"1001 张三", "1002 李四", "1003", "1004"}));
    QCOMPARE(form.iCount, 3);
    QCOMPARE(m_stage->acceptedLines(), (QStringList{"1001 张三", "1002 李四", "1003|1004"}));
    QCOMPARE(m_stage->enabledButtons(), (QStringList{"Command7", "Command8", "Command9"}));
    QCOMPARE((QList<int>{form.c1, form.c2, form.c3, form.g1, form.g2, form.g3, form.n1, form.n2,
                         form.n3}),
             (QList<int>{1, 2, 3, 1, 2, 3, 2, 3, 4}));

    // Exactly one results file is created, and str2 holds its full path. Its 14 decoded lines
    // include a title, an opening-time line and the prize lines checked at fixed positions.
    QCOMPARE(m_dir->resultsFiles().size(), 1);
    QCOMPARE(form.str2, m_dir->file(m_dir->resultsFiles().first()));
    const QStringList lines =
        TextCodec::splitLines(TextCodec::decode(m_dir->read(m_dir->resultsFiles().first())));
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines[0], QStringLiteral("测试公司"));
    QCOMPARE(lines[2], QStringLiteral("年会抽奖"));
    QVERIFY(lines[5].startsWith(QStringLiteral("开奖时间：")));
    QCOMPARE(lines[9], QStringLiteral("一等奖： 汽车"));
    QCOMPARE(lines[11], QStringLiteral("三等奖：红包"));
    // The caption scrolls the chosen file's lines now, not the startup roster: the hall reads the
    // people of this draw.
    QCOMPARE(form.scrollTextLines(), (QStringList{"1001 张三", "1002 李四", "1003|1004"}));
}

void TestRosterLoad::dialogStartsInProgramDirectoryWithVokFilter()
{
    m_stage->confirmSettings();
    // An empty path makes the stage ask its dialog. The one recorded request must start in the
    // program directory with a trailing '/' and list the combined vok/xlsx/csv filter first.
    m_stage->loadRoster(QString());
    QCOMPARE(m_stage->dialog.requests.size(), 1);
    QCOMPARE(m_stage->dialog.requests.first().startDirectory, m_dir->path() + u'/');
    QCOMPARE(m_stage->dialog.requests.first().filter,
             QStringLiteral("名单文件 (*.vok *.xlsx *.csv);;vok 文件 (*.vok);;xlsx 文件 (*.xlsx);;"
                            "csv 文件 (*.csv)"));
}

void TestRosterLoad::cancelledDialogChangesNothing()
{
    m_stage->confirmSettings();
    m_stage->loadRoster(QString());
    // With no file chosen, only Command1, Command7 and Command9 are enabled, and no pool or
    // results file appears.
    QCOMPARE(m_stage->enabledButtons(), (QStringList{"Command1", "Command7", "Command9"}));
    QVERIFY(m_stage->form().ST.isEmpty());
    QVERIFY(m_dir->resultsFiles().isEmpty());
    // A missing file likewise.
    m_stage->loadRoster(m_dir->file(QStringLiteral("gone.vok")));
    // A path to a file that does not exist changes nothing either, and adds no message box.
    QCOMPARE(m_stage->enabledButtons(), (QStringList{"Command1", "Command7", "Command9"}));
    QVERIFY(m_stage->boxes.texts().size() == 1); // only the settings' success message
}

void TestRosterLoad::emptyCountFieldAsksForSettings()
{
    // Blanks one field of the confirmed plan directly on the event. The load must then stop with
    // the settings prompt before any dialog opens, and leave Command1 enabled.
    m_stage->confirmSettings();
    // A plan with a count left blank (the window itself never confirms one).
    PrizePlan plan = m_stage->form().event().plan();
    plan.fields[4].clear();
    m_stage->form().event().setPlan(plan);
    m_stage->loadRoster(m_dir->writeRoster(QStringLiteral("r.vok"), {"a"}));
    QCOMPARE(m_stage->boxes.texts().last(), QStringLiteral("请先进行奖项设置！"));
    QVERIFY(m_stage->dialog.requests.isEmpty());
    QVERIFY(m_stage->button(QStringLiteral("Command1"))->isEnabled());
}

// Covers each roster format with nobody left once blank lines or the header are set aside. The
// .xlsx row's byte column is not written; that workbook is built from a header-only row instead.
void TestRosterLoad::aRosterOfNobodyIsRefusedAndLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a .vok of 0 bytes") << "名单.vok" << QByteArray();
    QTest::newRow("a .vok of blank lines") << "名单.vok" << QByteArray("\r\n   \r\n\r\n");
    QTest::newRow("a .csv of 0 bytes") << "名单.csv" << QByteArray();
    QTest::newRow("a .csv of blank lines") << "名单.csv" << QByteArray("\r\n \r\n");
    QTest::newRow("a .csv with nobody under its header")
        << "名单.csv" << QByteArray("工号,姓名\r\n");
    QTest::newRow("an .xlsx with nobody under its header") << "名单.xlsx" << QByteArray();
}

void TestRosterLoad::aRosterOfNobodyIsRefusedAndLeavesNoFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir->file(name);
    if (name.endsWith(QStringLiteral(".xlsx")))
        SheetFiles::writeXlsx(path, {{QStringLiteral("工号"), QStringLiteral("姓名")}});
    else
        m_dir->write(name, bytes);
    m_stage->confirmSettings();
    const QStringList enabledBefore = m_stage->enabledButtons();
    m_stage->loadRoster(path);

    const QString message = m_stage->boxes.texts().last();
    // The refusal must name the file with native separators and end with the not-read text.
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("名单没有读取。")), qPrintable(message));
    QCOMPARE(m_stage->enabledButtons(), enabledBefore);
    QVERIFY(m_stage->form().str2.isEmpty());
    QVERIFY(m_stage->form().ST.isEmpty());
    // Nothing of an event: no results file, journal, secret or workbook.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("中奖名单*")}, QDir::Files),
             QStringList());
}

void TestRosterLoad::unwritableFolderIsReportedAndLoadCanBeRetried()
{
    m_stage->confirmSettings();
    // The roster lies elsewhere; the program directory disappears (a pulled drive, a deleted
    // folder), so the results file cannot be created.
    ProgramDir elsewhere;
    // The roster lives in a second ProgramDir, so it survives removing the program directory; that
    // removal leaves the results file nowhere to be created.
    const QString roster = elsewhere.writeRoster(QStringLiteral("r.vok"), ProgramDir::people(5));
    const QString programDir = m_dir->path();
    QVERIFY(QDir(programDir).removeRecursively());
    const QStringList enabledBefore = m_stage->enabledButtons();
    m_stage->loadRoster(roster);
    // Nothing is loaded: the stage stands as before the load.
    QVERIFY(m_stage->boxes.texts().last().startsWith(QStringLiteral("中奖名单文件无法写入磁盘：") +
                                                     programDir));
    QVERIFY(m_stage->boxes.texts().last().endsWith(
        QStringLiteral("\n名单没有读取，请检查磁盘后重新读取验证数据。")));
    QVERIFY(m_stage->form().str2.isEmpty());
    QCOMPARE(m_stage->form().iCount, 0);
    QCOMPARE(m_stage->enabledButtons(), enabledBefore);

    // Recreating the folder lets the same roster load normally, so the failed attempt left nothing
    // that blocks a retry. Here people(5) yields an iCount of 4.
    QVERIFY(QDir().mkpath(programDir));
    m_stage->loadRoster(roster);
    QCOMPARE(m_stage->enabledButtons(), (QStringList{"Command7", "Command8", "Command9"}));
    QCOMPARE(m_stage->form().iCount, 4);
    QVERIFY(m_stage->form().resultsFile().isOpen());
}

void TestRosterLoad::loadingAgainInTheSameHourKeepsTheFirstFile()
{
    const QString roster = m_dir->writeRoster(QStringLiteral("r.vok"), ProgramDir::people(5));
    m_stage->confirmAndLoad(roster);
    const QString firstPath = m_stage->form().str2;
    m_stage.reset(); // the program is closed and started again
    // The first file is read only after the first stage is destroyed, so anything written while
    // closing is part of the bytes compared later.
    const QByteArray firstBytes =
        QFile(firstPath).exists() ? m_dir->read(QFileInfo(firstPath).fileName()) : QByteArray();
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->confirmAndLoad(roster);
    const QString secondPath = m_stage->form().str2;
    if (QFileInfo(firstPath).fileName() == QFileInfo(secondPath).fileName())
        QFAIL("the second run reused the first run's results file");
    // The second run must use a different name, either the first's name with " (2).txt" or one not
    // built on the first's base name. The first file must stay byte for byte as it was.
    QVERIFY(secondPath.endsWith(QStringLiteral(" (2).txt")) ||
            !secondPath.contains(QFileInfo(firstPath).completeBaseName()));
    QCOMPARE(m_dir->read(QFileInfo(firstPath).fileName()), firstBytes);
}

void TestRosterLoad::aPathThatIsNoFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a named pipe") << "fifo";
    QTest::newRow("a folder") << "folder";
}

void TestRosterLoad::aPathThatIsNoFileIsRefusedAtOnce()
{
    // Both rows put something that is not a regular file at the roster path. The refusal must come
    // before any read and before any results file exists.
    QFETCH(QString, kind);
    const QString path = m_dir->file(QStringLiteral("名单.vok"));
    if (kind == QStringLiteral("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else
        QVERIFY(QDir().mkdir(path));
    // Reading a pipe nobody writes to would never return: the stage would freeze for good.
    m_stage->confirmAndLoad(path);
    // The message is looked for among all recorded texts, not only the last one.
    QVERIFY(m_stage->boxes.texts().contains(QStringLiteral("这不是名单文件：") + path +
                                            QStringLiteral("\n名单没有读取。")));
    QVERIFY(m_dir->resultsFiles().isEmpty());
    QVERIFY(m_stage->form().ST.isEmpty());
}

// Unlike tst_roster, this uses QTEST_MAIN, which creates a full application because the stage
// holds widgets.
QTEST_MAIN(TestRosterLoad)
#include "tst_roster_load.moc"
