/*
 * Checks PrizeLevelsSettings in three areas. Validation covers level names and counts. Reading
 * takes extra prize levels and their draw order from SysInfo.ini and leaves the file untouched.
 * Writing turns them back into GB18030 sections with CR LF and leaves alone every byte it has no
 * reason to change. Each test gets a fresh ProgramDir, and writeFile and fileBytes move the
 * settings file in and out as raw bytes. In a PrizePlan the order is a list of level numbers, 1 to
 * 3 for the classic levels and 4 upward for the extras. An empty order means the classic draw of
 * 3, 2 then 1.
 */
#include <QFile>
#include <QTest>

#include "platform/text_codec.h"
#include "settings/prize_levels_settings.h"
#include "settings/rwini.h"
#include "support/program_dir.h"

using namespace PrizeLevelsSettings;
using Record::ExtraLevel;

namespace {

// The three levels and the other sections, as a settings file of the three levels holds them.
QStringList classicLines()
{
    // The three classic levels with the company, author and password sections, and no order
    // section.
    return {QStringLiteral("[公司名称]"),
            QStringLiteral("公司名称=测试公司"),
            QStringLiteral("活动名称=年会抽奖"),
            QStringLiteral("[一等奖]"),
            QStringLiteral("次数=1"),
            QStringLiteral("人数=2"),
            QStringLiteral("奖品=汽车"),
            QStringLiteral("[二等奖]"),
            QStringLiteral("次数=2"),
            QStringLiteral("人数=3"),
            QStringLiteral("奖品=电脑"),
            QStringLiteral("[三等奖]"),
            QStringLiteral("次数=3"),
            QStringLiteral("人数=4"),
            QStringLiteral("奖品=红包"),
            QStringLiteral("[作者信息]"),
            QStringLiteral("昵称=someone"),
            QStringLiteral("[密码]"),
            QStringLiteral("vok=52718364")};
}

// One level's section with its rounds, winners and prize keys, laid out as the writer is expected
// to lay it out.
QStringList levelLines(const QString &name, int rounds, int winners, const QString &prize)
{
    return {u'[' + name + u']', QStringLiteral("次数=%1").arg(rounds),
            QStringLiteral("人数=%1").arg(winners), QStringLiteral("奖品=") + prize};
}

// Builds the ExtraLevel the reader is expected to produce, with the counts cast to the qint16 the
// plan stores them in.
ExtraLevel level(int number, const QString &name, int rounds, int winners, const QString &prize)
{
    ExtraLevel l;
    l.number = number;
    l.name = name;
    l.rounds = qint16(rounds);
    l.winners = qint16(winners);
    l.prize = prize;
    return l;
}

const QStringList kSpecial = levelLines(QStringLiteral("特等奖"), 1, 1, QStringLiteral("汽车"));
const QStringList kLucky = levelLines(QStringLiteral("幸运奖"), 5, 10, QStringLiteral("红包"));

} // namespace

class TestPrizeLevelsSettings : public QObject
{
    Q_OBJECT
private slots:
    // init and cleanup bracket every test function, so no settings file carries over from one test
    // to the next.
    void init() { m_dir = std::make_unique<ProgramDir>(); }
    void cleanup() { m_dir.reset(); }

    void levelNameProblems_data();
    void levelNameProblems();
    void countProblems_data();
    void countProblems();
    void readingNeverChangesTheFile_data();
    void readingNeverChangesTheFile();
    void threeLevelFileRoundTripsByteForByte_data();
    void threeLevelFileRoundTripsByteForByte();
    void writtenLevelsAreGb18030SectionsWithCrLf();
    void writtenPlanReadsBack();
    void removedLevelTakesOnlyItsOwnSection();
    void backToTheThreeKeepsAnOrderOfThree();
    void noFileIsCreatedByReading();

private:
    void writeFile(const QStringList &lines) const
    {
        m_dir->write(QStringLiteral("SysInfo.ini"), ProgramDir::gb18030Lines(lines));
    }
    QByteArray fileBytes() const { return m_dir->read(QStringLiteral("SysInfo.ini")); }
    std::unique_ptr<ProgramDir> m_dir;
};

void TestPrizeLevelsSettings::levelNameProblems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("problem");
    // The names already in use: the three classic levels and one Latin-letter extra, for the
    // letter-case check.
    const QStringList others = {QStringLiteral("三等奖"), QStringLiteral("二等奖"),
                                QStringLiteral("一等奖"), QStringLiteral("Lucky")};
    QTest::newRow("fine") << "特等奖" << others << "";
    // Twelve characters is the most allowed; the thirteen-character row below is refused.
    QTest::newRow("twelve characters") << "一二三四五六七八九十甲乙" << others << "";
    QTest::newRow("blanks around are dropped") << "  特等奖 " << others << "";
    QTest::newRow("empty") << "" << others << "奖项名称不能为空";
    QTest::newRow("blanks only") << "   " << others << "奖项名称不能为空";
    QTest::newRow("thirteen characters")
        << "一二三四五六七八九十甲乙丙" << others << "奖项名称最多 12 个字";
    // A character beyond the 16-bit range is one character, not two.
    QTest::newRow("twelve with a supplementary character")
        << QString::fromUcs4(U"𠀀二三四五六七八九十甲乙") << others << "";
    QTest::newRow("taken") << "Lucky" << others << "奖项名称「Lucky」已有";
    // Names are compared with those in use regardless of letter case, and the message quotes the
    // name as typed.
    QTest::newRow("taken in other letter case") << "lucky" << others << "奖项名称「lucky」已有";
    QTest::newRow("a classic level among the others")
        << "一等奖" << others << "奖项名称「一等奖」已有";
    // With 一等奖 among the names in use the problem is that it is taken; with none in use a classic
    // name gets the reserved-name message, so the taken check comes first.
    QTest::newRow("a classic level")
        << "二等奖" << QStringList() << "「二等奖」是设置文件保留的名称，请换一个";
    QTest::newRow("company section")
        << "公司名称" << others << "「公司名称」是设置文件保留的名称，请换一个";
    QTest::newRow("author section")
        << "作者信息" << others << "「作者信息」是设置文件保留的名称，请换一个";
    QTest::newRow("password section")
        << "密码" << others << "「密码」是设置文件保留的名称，请换一个";
    // 奖项 is the section that holds the draw order.
    QTest::newRow("order section") << "奖项" << others << "「奖项」是设置文件保留的名称，请换一个";
    // 、 separates names in the order value, brackets would break a section header, and tabs or
    // line breaks would break the line.
    const QString forbidden = QStringLiteral("奖项名称不能含有“、”“[”“]”、制表符或换行");
    QTest::newRow("order separator") << "特、等" << others << forbidden;
    QTest::newRow("bracket") << "特]等" << others << forbidden;
    QTest::newRow("line break") << "特\n等" << others << forbidden;
    QTest::newRow("tab") << "特\t等" << others << forbidden;
}

void TestPrizeLevelsSettings::levelNameProblems()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, problem);
    QCOMPARE(levelNameProblem(name, taken), problem);
}

void TestPrizeLevelsSettings::countProblems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // 0: refused
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("largest") << "32767" << 32767;
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("leading zero") << "007" << 7;
    QTest::newRow("zero") << "0" << 0;
    // 32767 is the largest qint16, so 32768 is refused rather than wrapped.
    QTest::newRow("beyond 16 bits") << "32768" << 0;
    QTest::newRow("far beyond") << "99999999999" << 0;
    QTest::newRow("negative") << "-1" << 0;
    QTest::newRow("fraction") << "1.5" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    // Only ASCII digits are accepted, so a full-width 3 is refused.
    QTest::newRow("full-width digit") << "３" << 0;
}

void TestPrizeLevelsSettings::countProblems()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const QString problem = countProblem(QStringLiteral("抽奖次数"), text);
    // Every refused text gets the same message, built from the field name passed in, and
    // countValue gives no value.
    QCOMPARE(problem, value ? QString() : QStringLiteral("抽奖次数须为 1 到 32767 的整数"));
    QCOMPARE(countValue(text), value ? std::optional<qint16>(qint16(value)) : std::nullopt);
    // The message starts with whichever field name is given, here the winners per round.
    QCOMPARE(countProblem(QStringLiteral("每次中奖人数"), QStringLiteral("0")),
             QStringLiteral("每次中奖人数须为 1 到 32767 的整数"));
}

void TestPrizeLevelsSettings::readingNeverChangesTheFile_data()
{
    QTest::addColumn<QStringList>("more"); // lines after the three levels' file
    QTest::addColumn<QList<ExtraLevel>>("extras");
    QTest::addColumn<QList<int>>("order");
    const ExtraLevel special = level(4, QStringLiteral("特等奖"), 1, 1, QStringLiteral("汽车"));
    const auto order = [](const QString &names) {
        return QStringList{QStringLiteral("[奖项]"), QStringLiteral("顺序=") + names};
    };

    // Without an order section the file reads as classic: no extras and an empty order.
    QTest::newRow("no [奖项]") << QStringList() << QList<ExtraLevel>() << QList<int>();
    // A level's section is read as an extra only when the order section names it.
    QTest::newRow("a level's section without [奖项] is no level")
        << kSpecial << QList<ExtraLevel>() << QList<int>();
    // The three in the classic order give an empty order, while the reverse below gives the
    // explicit 1, 2, 3.
    QTest::newRow("the three in their own order")
        << order(QStringLiteral("三等奖、二等奖、一等奖")) << QList<ExtraLevel>() << QList<int>();
    QTest::newRow("empty order") << order(QString()) << QList<ExtraLevel>() << QList<int>();
    QTest::newRow("the three the other way round")
        << order(QStringLiteral("一等奖、二等奖、三等奖")) << QList<ExtraLevel>()
        << QList<int>{1, 2, 3};
    QTest::newRow("extra after") << kSpecial +
                                        order(QStringLiteral("三等奖、二等奖、一等奖、特等奖"))
                                 << QList<ExtraLevel>{special} << QList<int>{3, 2, 1, 4};
    QTest::newRow("extra before") << order(QStringLiteral("特等奖、三等奖、二等奖、一等奖")) +
                                         kSpecial
                                  << QList<ExtraLevel>{special} << QList<int>{4, 3, 2, 1};
    // Extras are numbered from 4 by their place in the order value, not by section order: 幸运奖's
    // section comes second but it is named first, so it is 4.
    QTest::newRow("extras between, numbered in the order")
        << kSpecial + kLucky + order(QStringLiteral("三等奖、幸运奖、二等奖、一等奖、特等奖"))
        << QList<ExtraLevel>{level(4, QStringLiteral("幸运奖"), 5, 10, QStringLiteral("红包")),
                             level(5, QStringLiteral("特等奖"), 1, 1, QStringLiteral("汽车"))}
        << QList<int>{3, 4, 2, 1, 5};
    // Blanks around each name are trimmed, and the empty item between two separators is dropped.
    QTest::newRow("blanks around the names")
        << kSpecial + order(QStringLiteral(" 三等奖 、二等奖、、一等奖 、 特等奖 "))
        << QList<ExtraLevel>{special} << QList<int>{3, 2, 1, 4};
    QTest::newRow("unknown name skipped")
        << kSpecial + order(QStringLiteral("三等奖、鼓励奖、二等奖、一等奖、特等奖"))
        << QList<ExtraLevel>{special} << QList<int>{3, 2, 1, 4};
    // Once 鼓励奖, which has no section, is dropped, what remains is the classic order, so the result
    // is empty.
    QTest::newRow("only unknown names") << order(QStringLiteral("鼓励奖、三等奖、二等奖、一等奖"))
                                        << QList<ExtraLevel>() << QList<int>();
    // Reserved section names are skipped even though their sections exist in the file.
    QTest::newRow("reserved section named")
        << order(QStringLiteral("作者信息、三等奖、密码、二等奖、一等奖、奖项、公司名称"))
        << QList<ExtraLevel>() << QList<int>();
    // Only a name's first mention counts: 特等奖, 三等奖, 二等奖, 一等奖, which is 4, 3, 2, 1.
    QTest::newRow("names repeated")
        << kSpecial + order(QStringLiteral("特等奖、三等奖、特等奖、二等奖、三等奖、一等奖"))
        << QList<ExtraLevel>{special} << QList<int>{4, 3, 2, 1};
    // Classic levels the order leaves out follow in classic order: 一等奖 and 特等奖 give 1 and 4, then
    // 3 and 2 are added.
    QTest::newRow("classic levels left out are drawn after")
        << kSpecial + order(QStringLiteral("一等奖、特等奖")) << QList<ExtraLevel>{special}
        << QList<int>{1, 4, 3, 2};
    QTest::newRow("the extra alone") << kSpecial + order(QStringLiteral("特等奖"))
                                     << QList<ExtraLevel>{special} << QList<int>{4, 3, 2, 1};
    // A count that is not a number, or past 32767, reads as 0, and an absent prize key reads as
    // empty.
    QTest::newRow("counts that are no counts read as 0")
        << QStringList{QStringLiteral("[特等奖]"), QStringLiteral("次数=abc"),
                       QStringLiteral("人数=40000")} +
               order(QStringLiteral("三等奖、二等奖、一等奖、特等奖"))
        << QList<ExtraLevel>{level(4, QStringLiteral("特等奖"), 0, 0, QString())}
        << QList<int>{3, 2, 1, 4};
}

void TestPrizeLevelsSettings::readingNeverChangesTheFile()
{
    QFETCH(QStringList, more);
    QFETCH(QList<ExtraLevel>, extras);
    QFETCH(QList<int>, order);
    writeFile(classicLines() + more);
    const QByteArray before = fileBytes();
    PrizePlan plan;
    // An extra already in the plan must be gone after reading, since the reader replaces the list.
    plan.extras = {level(9, QStringLiteral("旧的"), 1, 1, QString())}; // replaced, not added to
    readPrizeLevels(plan);
    QCOMPARE(plan.extras, extras);
    QCOMPARE(plan.order, order);
    // Reading leaves the file byte for byte as it was.
    QCOMPARE(fileBytes(), before);
}

void TestPrizeLevelsSettings::threeLevelFileRoundTripsByteForByte_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("CR LF") << ProgramDir::gb18030Lines(classicLines());
    // A hand-edited file keeps its own line ends and blank lines.
    QTest::newRow("LF, blank lines, no last line end")
        << TextCodec::toAnsi(classicLines().join(QStringLiteral("\n\n")));
}

void TestPrizeLevelsSettings::threeLevelFileRoundTripsByteForByte()
{
    QFETCH(QByteArray, file);
    m_dir->write(QStringLiteral("SysInfo.ini"), file);
    PrizePlan plan;
    readPrizeLevels(plan);
    // A classic plan written back must not disturb the file's own line ends, blank lines or
    // missing final line end.
    QVERIFY(plan.isClassic());
    QVERIFY(writePrizeLevels(plan));
    QCOMPARE(fileBytes(), file);
}

void TestPrizeLevelsSettings::writtenLevelsAreGb18030SectionsWithCrLf()
{
    writeFile(classicLines());
    PrizePlan plan;
    plan.extras = {level(4, QStringLiteral("特等奖"), 1, 2, QStringLiteral("欧洲 七日游")),
                   level(5, QStringLiteral("Lucky 奖"), 3, 30, QString())};
    // 5, 3, 2, 1, 4 becomes Lucky 奖, 三等奖, 二等奖, 一等奖, 特等奖. The sections themselves are appended in
    // the order of plan.extras, after the existing content.
    plan.order = {5, 3, 2, 1, 4};
    QVERIFY(writePrizeLevels(plan));
    const QByteArray expected = ProgramDir::gb18030Lines(
        classicLines() + levelLines(QStringLiteral("特等奖"), 1, 2, QStringLiteral("欧洲 七日游")) +
        levelLines(QStringLiteral("Lucky 奖"), 3, 30, QString()) +
        QStringList{QStringLiteral("[奖项]"),
                    QStringLiteral("顺序=Lucky 奖、三等奖、二等奖、一等奖、特等奖")});
    QCOMPARE(fileBytes(), expected);
    QCOMPARE(orderText(plan), QStringLiteral("Lucky 奖、三等奖、二等奖、一等奖、特等奖"));
}

void TestPrizeLevelsSettings::writtenPlanReadsBack()
{
    writeFile(classicLines());
    PrizePlan plan;
    plan.extras = {level(4, QStringLiteral("幸运奖"), 5, 10, QStringLiteral("红包")),
                   level(5, QStringLiteral("特等奖"), 1, 1, QStringLiteral("汽车"))};
    // The extras carry the numbers the reader gives them, by their place in this order: 幸运奖, named
    // first, is 4 and 特等奖 is 5, so the plan reads back unchanged.
    plan.order = {3, 4, 2, 5, 1};
    QVERIFY(writePrizeLevels(plan));
    PrizePlan read;
    readPrizeLevels(read);
    QCOMPARE(read.extras, plan.extras);
    QCOMPARE(read.order, plan.order);
    // Written again unchanged: not a byte moves.
    const QByteArray once = fileBytes();
    QVERIFY(writePrizeLevels(read));
    QCOMPARE(fileBytes(), once);
}

void TestPrizeLevelsSettings::removedLevelTakesOnlyItsOwnSection()
{
    // 备注 is a section of the operator's own, named in no order; 作者信息 in the order by hand.
    const QStringList note = {QStringLiteral("[备注]"), QStringLiteral("次数=9")};
    writeFile(classicLines() + kSpecial + note + kLucky +
              QStringList{QStringLiteral("[奖项]"),
                          QStringLiteral("顺序=三等奖、二等奖、一等奖、幸运奖、特等奖、作者信息")});
    PrizePlan plan;
    plan.extras = {level(4, QStringLiteral("幸运奖"), 5, 10, QStringLiteral("红包"))};
    // Only 幸运奖 stays, so the 特等奖 section is removed while 备注 and the author section stay. The
    // order value is rewritten from 3, 2, 4, 1, which drops the hand-added 作者信息.
    plan.order = {3, 2, 4, 1};
    QVERIFY(writePrizeLevels(plan));
    const QByteArray expected = ProgramDir::gb18030Lines(
        classicLines() + note + kLucky +
        QStringList{QStringLiteral("[奖项]"),
                    QStringLiteral("顺序=三等奖、二等奖、幸运奖、一等奖")});
    QCOMPARE(fileBytes(), expected);
}

void TestPrizeLevelsSettings::backToTheThreeKeepsAnOrderOfThree()
{
    writeFile(classicLines() + kSpecial +
              QStringList{QStringLiteral("[奖项]"),
                          QStringLiteral("顺序=三等奖、二等奖、一等奖、特等奖")});
    // An empty plan still writes the three in classic order rather than removing the order
    // section, and that reads back as an empty order.
    QVERIFY(writePrizeLevels(PrizePlan()));
    QCOMPARE(fileBytes(),
             ProgramDir::gb18030Lines(classicLines() +
                                      QStringList{QStringLiteral("[奖项]"),
                                                  QStringLiteral("顺序=三等奖、二等奖、一等奖")}));
    PrizePlan read;
    readPrizeLevels(read);
    QVERIFY(read.extras.isEmpty());
    QVERIFY(read.order.isEmpty());
}

void TestPrizeLevelsSettings::noFileIsCreatedByReading()
{
    PrizePlan plan;
    readPrizeLevels(plan);
    QVERIFY(plan.isClassic());
    // Writing a classic plan when no file exists creates none either.
    QVERIFY(writePrizeLevels(plan));
    QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("SysInfo.ini"))));
}

QTEST_GUILESS_MAIN(TestPrizeLevelsSettings)
#include "tst_prize_levels_settings.moc"
