/*
 * Checks the two roster functions on their own. Roster::buildPool turns raw file lines into the
 * draw pool and the list of accepted lines. Roster::loadFileLines reads a file's bytes into a list
 * the caller owns. The data-driven rows feed buildsThePool and readsEveryEncodingAndLineEnd; the
 * last three slots cover a missing file, an empty file and a file shorter than the list it
 * replaces.
 */
#include <QTest>

#include "platform/text_codec.h"
#include "roster/roster.h"
#include "support/program_dir.h"

class TestRoster : public QObject
{
    Q_OBJECT
private slots:
    void buildsThePool_data();
    void buildsThePool();
    void readsEveryEncodingAndLineEnd_data();
    void readsEveryEncodingAndLineEnd();
    void missingFileGivesTheSevenMessageLines();
    void emptyFileLeavesTheOldLines();
    void shorterFileReplacesLongerLines();
};

// Each row gives the input lines, the expected pool and the expected accepted lines. The pool
// holds each line's '|'-separated parts minus those that show nothing. A line is accepted as
// written, unsplit, when at least one of its parts survives.
void TestRoster::buildsThePool_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<QStringList>("accepted");
    // Worked example: five lines give four entries and three accepted lines. The empty and
    // two-space lines vanish from both lists, while "1003|1004" is one accepted line but two
    // entries.
    QTest::newRow("five-line example")
        << QStringList{"1001 张三", "", "  ", "1002 李四", "1003|1004"}
        << QStringList{"1001 张三", "1002 李四", "1003", "1004"}
        << QStringList{"1001 张三", "1002 李四", "1003|1004"};
    QTest::newRow("blank and all-space lines skipped")
        << QStringList{"", " ", "     ", "a"} << QStringList{"a"} << QStringList{"a"};
    // A part that shows nothing is nobody: it could be drawn and win a prize as a blank.
    QTest::newRow("a line of a tab or a full-width space is nobody")
        << QStringList{"\t", QStringLiteral("\u3000"), QStringLiteral("\u00A0 \t"), "a"}
        << QStringList{"a"} << QStringList{"a"};
    QTest::newRow("separator alone is nobody")
        << QStringList{"|"} << QStringList{} << QStringList{};
    // Splitting "王五|" leaves the name and an empty part; only the name enters the pool, yet the
    // line is accepted unchanged.
    QTest::newRow("trailing separator adds nobody")
        << QStringList{"王五|"} << QStringList{"王五"} << QStringList{"王五|"};
    QTest::newRow("empty parts between and around names are nobody")
        << QStringList{"A3||A4", "|A6|", QStringLiteral("A7|\t|\u3000|\u2003"), " | "}
        << QStringList{"A3", "A4", "A6", "A7"}
        << QStringList{"A3||A4", "|A6|", QStringLiteral("A7|\t|\u3000|\u2003")};
    // Only parts that are entirely blank are dropped. Spaces around a kept part stay, so "x | y"
    // yields "x " and " y".
    QTest::newRow("blanks kept inside entries")
        << QStringList{"  王五 ", "x | y"} << QStringList{"  王五 ", "x ", " y"}
        << QStringList{"  王五 ", "x | y"};
    QTest::newRow("all blank") << QStringList{"", "  "} << QStringList{} << QStringList{};
    // Repeated lines are not merged, so the pool can hold the same entry twice.
    QTest::newRow("duplicates stay")
        << QStringList{"a", "a"} << QStringList{"a", "a"} << QStringList{"a", "a"};
}

void TestRoster::buildsThePool()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, pool);
    QFETCH(QStringList, accepted);
    const Roster::Pool built = Roster::buildPool(lines);
    QCOMPARE(built.entries, pool);
    QCOMPARE(built.accepted, accepted);
}

// Every row must decode to the same three lines, the middle one empty. Line ends (CR LF, lone CR,
// lone LF), a missing final terminator and the encoding (toAnsi, UTF-8 with or without BOM,
// UTF-16LE with BOM) must not change the result, and a trailing terminator adds no extra empty
// line.
void TestRoster::readsEveryEncodingAndLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QStringList names{QStringLiteral("张三"), QString(), QStringLiteral("李四")};
    QTest::newRow("gb18030 cr lf")
        << TextCodec::toAnsi(QStringLiteral("张三\r\n\r\n李四\r\n")) << names;
    QTest::newRow("lone cr") << TextCodec::toAnsi(QStringLiteral("张三\r\r李四")) << names;
    QTest::newRow("lone lf, one participant per line")
        << TextCodec::toAnsi(QStringLiteral("张三\n\n李四\n")) << names;
    QTest::newRow("no final terminator")
        << TextCodec::toAnsi(QStringLiteral("张三\r\n\r\n李四")) << names;
    QTest::newRow("utf-8") << QStringLiteral("张三\r\n\r\n李四\r\n").toUtf8() << names;
    QTest::newRow("utf-8 with bom")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("张三\n\n李四").toUtf8() << names;
    // Builds UTF-16LE by hand: the BOM FF FE, then each code unit low byte first, so a unit 0x5F20
    // is appended as 0x20 then 0x5F.
    QByteArray utf16("\xFF\xFE");
    for (QChar c : QStringLiteral("张三\r\n\r\n李四\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QTest::newRow("utf-16le with bom") << utf16 << names;
    // Blank lines come back as read, spaces included; dropping them is buildPool's job, not the
    // loader's.
    QTest::newRow("all blank") << QByteArray("\r\n  \r\n") << QStringList{"", "  "};
}

void TestRoster::readsEveryEncodingAndLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    ProgramDir dir;
    dir.write(QStringLiteral("r.vok"), bytes);
    // Seeding the list with "old" makes the comparison prove the file's lines replace, rather than
    // append to, what the caller held.
    QStringList read{QStringLiteral("old")};
    Roster::loadFileLines(dir.file(QStringLiteral("r.vok")), read);
    QCOMPARE(read, lines);
}

void TestRoster::missingFileGivesTheSevenMessageLines()
{
    ProgramDir dir;
    // Nine items go in, so the result shows the message replaces a longer list entirely: seven
    // lines, with text and empty lines alternating.
    QStringList read{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    Roster::loadFileLines(dir.file(QStringLiteral("参与抽奖名单.vok")), read);
    QCOMPARE(read, (QStringList{QStringLiteral("加载文件加载错误"), QString(),
                                QStringLiteral("请确认根目录存在"), QString(),
                                QStringLiteral("参与抽奖名单.vok"), QString(),
                                QStringLiteral("如果没有，请建立")}));
}

// A zero-byte file is not handled like a missing one: the caller's list is left untouched, neither
// cleared nor replaced by the message.
void TestRoster::emptyFileLeavesTheOldLines()
{
    ProgramDir dir;
    dir.write(QStringLiteral("empty.vok"), QByteArray());
    QStringList read{QStringLiteral("old")};
    Roster::loadFileLines(dir.file(QStringLiteral("empty.vok")), read);
    QCOMPARE(read, QStringList{QStringLiteral("old")});
}

void TestRoster::shorterFileReplacesLongerLines()
{
    ProgramDir dir;
    dir.write(QStringLiteral("two.vok"), QByteArray("x\r\ny\r\n"));
    // Four old items give way to two read ones, with no leftovers at the end.
    QStringList read{"1", "2", "3", "4"};
    Roster::loadFileLines(dir.file(QStringLiteral("two.vok")), read);
    QCOMPARE(read, (QStringList{"x", "y"}));
}

QTEST_GUILESS_MAIN(TestRoster)
#include "tst_roster.moc"
