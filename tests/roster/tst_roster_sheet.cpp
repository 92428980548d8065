/*
 * Tests how the roster is read from HR's sheet. Each file is classified by its bytes rather than
 * its extension, then read as a workbook or CSV table whose numbers show as Excel formats them.
 * Chosen columns turn the table's rows into pool entries and groups, prize rules turn groups into
 * per-level eligibility masks, and recorded winners are checked against those rules. Column
 * choices and rules are saved to files keyed by the sheet's header and must survive failed writes
 * and unreadable files. Workbooks come from libxlsxwriter and the SheetFiles helpers, written into
 * a fresh temporary directory that init() makes before every test.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

#include "platform/fault_points.h"
#include "platform/text_codec.h"
#include "record/event_journal.h"
#include "record/event_record.h"
#include "roster/roster_choices.h"
#include "roster/roster_sheet.h"
#include "roster/xlsx_reader.h"
#include "support/sheet_files.h"

using Kind = Roster::Source::Kind;
using Rows = QList<QStringList>;

// HR's sheet as the roster: what a file is, its cells as Excel shows them, and the pool.
class TestRosterSheet : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() before every test function. Replacing the pointer deletes the previous
    // directory, so no test sees another's files.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void numbersShowAsExcelShowsThem_data();
    void numbersShowAsExcelShowsThem();
    void workbookCellsAreRead_data();
    void workbookCellsAreRead();
    void formulasAndFormatsThroughTheWorkbook();
    void aFileIsReadByWhatItIs_data();
    void aFileIsReadByWhatItIs();
    void chosenColumnsMakeThePool_data();
    void chosenColumnsMakeThePool();
    void eligibilityFollowsTheRules();
    void recordedWinnersAreCheckedAgainstTheRules_data();
    void recordedWinnersAreCheckedAgainstTheRules();
    void choicesAreRememberedByHeader();
    void aLongReadReportsItsProgress_data();
    void aLongReadReportsItsProgress();

private:
    // Every file a test writes goes under the current test's temporary directory.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRosterSheet::numbersShowAsExcelShowsThem_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an 11-digit phone") << "13800138000"
                                       << ""
                                       << "13800138000";
    // Exponent notation is expanded back into the digits a phone number shows.
    QTest::newRow("a phone stored with an exponent") << "1.3800138E+10"
                                                     << ""
                                                     << "13800138000";
    QTest::newRow("an integer never gains .0") << "1001.0"
                                               << ""
                                               << "1001";
    QTest::newRow("a fraction") << "3.25"
                                << "General"
                                << "3.25";
    QTest::newRow("leading zeros by format") << "42"
                                             << "000000"
                                             << "000042";
    // The "0" format rounds 3.6 to 4 rather than cutting it to 3.
    QTest::newRow("a whole-number format rounds") << "3.6"
                                                  << "0"
                                                  << "4";
    QTest::newRow("two decimals") << "2.5"
                                  << "0.00"
                                  << "2.50";
    QTest::newRow("thousands") << "1234567"
                               << "#,##0"
                               << "1,234,567";
    QTest::newRow("percent") << "0.5"
                             << "0%"
                             << "50%";
    // The stored value is a spreadsheet day serial, which the date format shows as 2024/1/1.
    QTest::newRow("a date") << "45292"
                            << "yyyy/m/d"
                            << "2024/1/1";
    QTest::newRow("text format keeps the digits") << "007"
                                                  << "@"
                                                  << "007";
    // A value that is not a number comes back unchanged, whatever its format says.
    QTest::newRow("not a number stays as stored") << "N/A"
                                                  << "0"
                                                  << "N/A";
}

void TestRosterSheet::numbersShowAsExcelShowsThem()
{
    QFETCH(QString, stored);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(XlsxReader::formatNumber(stored, format), shown);
}

void TestRosterSheet::workbookCellsAreRead_data()
{
    QTest::addColumn<Rows>("written");
    QTest::addColumn<bool>("inlineStrings");
    QTest::addColumn<Rows>("read");
    const Rows people{
        {"工号", "姓名", "电话"}, {"1001", "张三", "13800138000"}, {"0042", "李四", "13900139000"}};
    QTest::newRow("shared strings, numbers, a leading-zero text") << people << false << people;
    QTest::newRow("inline strings") << people << true << people;
    // Both the row with no cells and the row of empty strings are dropped from what is read.
    QTest::newRow("an empty row is skipped")
        << Rows{{"工号", "姓名"}, {"1001", "张三"}, {}, {"", ""}, {"1002", "李四"}} << false
        << Rows{{"工号", "姓名"}, {"1001", "张三"}, {"1002", "李四"}};
    QTest::newRow("a fraction and a negative number")
        << Rows{{"a", "b"}, {"-7", "2.5"}} << false << Rows{{"a", "b"}, {"-7", "2.5"}};
}

void TestRosterSheet::workbookCellsAreRead()
{
    QFETCH(Rows, written);
    QFETCH(bool, inlineStrings);
    QFETCH(Rows, read);
    SheetFiles::Options options;
    options.inlineStrings = inlineStrings;
    const QByteArray bytes = SheetFiles::writeXlsx(path("a.xlsx"), written, options);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(RosterSheet::classify(bytes, path("a.xlsx")).kind, Kind::Xlsx);
    QString error;
    const auto table = RosterSheet::readTable(bytes, Kind::Xlsx, 0, &error);
    QVERIFY2(table, qPrintable(error));
    // SheetFiles names its sheet 名单, and the table lists the names of every sheet in the workbook.
    QCOMPARE(table->sheetNames, QStringList{QStringLiteral("名单")});
    Rows rows;
    for (qsizetype r = 0; r < table->rows.size(); ++r) {
        QStringList cells = table->cells(r);
        // A row read back can be shorter than the expected row; padding it with empty strings
        // makes trailing blanks compare equal.
        while (cells.size() < read.value(r).size())
            cells.append(QString());
        rows.append(cells);
    }
    QCOMPARE(rows, read);
}

void TestRosterSheet::formulasAndFormatsThroughTheWorkbook()
{
    // A workbook as HR keeps it: IDs with a "000000" format, a formula with its cached value, a
    // second sheet.
    const QString file = path("hr.xlsx");
    // libxlsxwriter writes the workbook only when workbook_close is called.
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "员工");
    lxw_format *zeros = workbook_add_format(book);
    format_set_num_format(zeros, "000000");
    worksheet_write_string(sheet, 0, 0, "工号", nullptr);
    worksheet_write_string(sheet, 0, 1, "姓名", nullptr);
    // The number 42 shown through "000000" must read back as "000042".
    worksheet_write_number(sheet, 1, 0, 42, zeros);
    worksheet_write_string(sheet, 1, 1, "张三", nullptr);
    // The formula's cached result 43 is what must be read, shown through the same format as
    // "000043".
    worksheet_write_formula_num(sheet, 2, 0, "=A2+1", zeros, 43);
    // A string formula whose cached text, 李四, is the value expected back.
    worksheet_write_formula_str(sheet, 2, 1, "=\"李\"&\"四\"", nullptr, "李四");
    lxw_worksheet *other = workbook_add_worksheet(book, "说明");
    worksheet_write_string(other, 0, 0, "说明", nullptr);
    worksheet_write_string(other, 1, 0, "只用第一张表", nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    const QByteArray bytes = *TextCodec::readFile(file);
    QString error;
    // Sheet 0 is 员工; sheetNames lists both sheets whichever one is read.
    const auto first = RosterSheet::readTable(bytes, Kind::Xlsx, 0, &error);
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(first->sheetNames, (QStringList{"员工", "说明"}));
    QCOMPARE(first->cells(1), (QStringList{"000042", "张三"}));
    QCOMPARE(first->cells(2), (QStringList{"000043", "李四"}));
    // Index 1 reads the second sheet, 说明.
    const auto second = RosterSheet::readTable(bytes, Kind::Xlsx, 1, &error);
    QVERIFY2(second, qPrintable(error));
    QCOMPARE(second->cells(1), QStringList{"只用第一张表"});
}

void TestRosterSheet::aFileIsReadByWhatItIs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal"); // its start; empty: accepted

    const QByteArray workbook = SheetFiles::writeXlsx(path("w.xlsx"), SheetFiles::staff(3));
    // The workbook is recognised by its bytes, even under the .vok name.
    QTest::newRow("a workbook named .vok") << workbook << "名单.vok" << int(Kind::Xlsx) << "";
    QTest::newRow("a workbook") << workbook << "名单.xlsx" << int(Kind::Xlsx) << "";
    // Half the workbook is still a workbook, refused as damaged (表格文件已损坏).
    QTest::newRow("a broken workbook")
        << workbook.left(workbook.size() / 2) << "名单.xlsx" << int(Kind::Xlsx) << "表格文件已损坏";
    QByteArray zip = workbook;
    // Both paths are 15 bytes long, so the archive keeps its sizes and offsets; only the workbook
    // part's name is gone, and it is refused as not a roster (这不是名单文件).
    zip.replace("xl/workbook.xml", "xl/notebook.xml");
    QTest::newRow("an archive that is no workbook")
        << zip << "x.zip" << int(Kind::Xlsx) << "这不是名单文件：";
    // The same 12-byte start serves the next two rows: plain padding after it gives the old-format
    // refusal, while the EncryptionInfo name gives the password refusal (表格已设置密码).
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12);
    QTest::newRow("an old .xls") << ole + QByteArray(500, 'x') << "名单.xls" << int(Kind::Xlsx)
                                 << "请将表格另存为 .xlsx 或 .csv 后再读取";
    const QByteArray encrypted =
        ole + QByteArray(reinterpret_cast<const char *>(u"EncryptionInfo"), 28);
    QTest::newRow("an encrypted workbook")
        << encrypted << "名单.xlsx" << int(Kind::Xlsx) << "表格已设置密码";
    // A PNG start under the .vok name stays a Vok, but it is refused as not a roster.
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "名单.vok"
                               << int(Kind::Vok) << "这不是名单文件：";
    // UTF-16LE text is full of zero bytes, yet it must be accepted as text, not taken for binary.
    QTest::newRow("a UTF-16 text keeps its zeros")
        << TextCodec::encode(QStringLiteral("张三\r\n"), TextCodec::Encoding::Utf16Le) << "名单.vok"
        << int(Kind::Vok) << "";
    QTest::newRow("a csv by its name")
        << QByteArray("a,b\r\n1,2\r\n") << "名单.CSV" << int(Kind::Csv) << "";
    // Text content wins over the .xlsx name.
    QTest::newRow("a text named .xlsx is a text")
        << QByteArray("张三\r\n") << "名单.xlsx" << int(Kind::Vok) << "";
    // An empty .xlsx is refused with its 0-byte size, while an empty .vok, two rows down, is
    // accepted.
    QTest::newRow("an empty .xlsx")
        << QByteArray() << "名单.xlsx" << int(Kind::Xlsx) << "表格文件是空的（0 字节）：";
    QTest::newRow("an empty .vok stays a .vok")
        << QByteArray() << "名单.vok" << int(Kind::Vok) << "";
    const QString saveAs = QStringLiteral("请在表格程序中另存为 .xlsx 或 .csv 后再读取");
    // An HTML table behind a byte-order mark, saved under .xls, is refused as a web-page table
    // (这是网页格式的表格) with the save-as advice.
    QTest::newRow("an HTML table saved as .xls")
        << QByteArray("\xEF\xBB\xBF<html xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
                      "<table><tr><td>工号</td></tr></table></html>")
        << "名单.xls" << int(Kind::Xlsx) << QStringLiteral("这是网页格式的表格，") + saveAs;
    QTest::newRow("an Excel 2003 XML sheet named .xlsx")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<Workbook xmlns=\"urn:schemas-microsoft-com:"
                      "office:spreadsheet\"></Workbook>")
        << "名单.xlsx" << int(Kind::Xlsx) << QStringLiteral("这是网页格式的表格，") + saveAs;
    // .ods, .xlsb and .numbers are archives the reader does not open; each gets only the save-as
    // advice.
    QTest::newRow(".ods") << SheetFiles::writeZip(
                                 path("a.ods"),
                                 {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                  {"content.xml", "<office:document-content/>"}})
                          << "名单.ods" << int(Kind::Xlsx) << saveAs;
    QTest::newRow(".xlsb") << SheetFiles::writeZip(path("a.xlsb"),
                                                   {{"xl/workbook.bin", "\x83\x01"}})
                           << "名单.xlsb" << int(Kind::Xlsx) << saveAs;
    QTest::newRow(".numbers") << SheetFiles::writeZip(path("a.numbers"),
                                                      {{"Index/Document.iwa", "\0\0"}})
                              << "名单.numbers" << int(Kind::Xlsx) << saveAs;
}

void TestRosterSheet::aFileIsReadByWhatItIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    const RosterSheet::Classified what = RosterSheet::classify(bytes, path(name));
    // Kind is compared as an int because the data column holds an int.
    QCOMPARE(int(what.kind), kind);
    if (refusal.isEmpty())
        QVERIFY2(what.refusal.isEmpty(), qPrintable(what.refusal));
    else
        QVERIFY2(what.refusal.startsWith(refusal), qPrintable(what.refusal));
}

void TestRosterSheet::chosenColumnsMakeThePool_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QList<int>>("text");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("error");
    // " 李四 " is padded with spaces, two rows leave 部门 empty, and one row has only 部门 and 类别.
    const QByteArray sheet =
        QStringLiteral("工号,姓名,部门,类别\r\n1001,张三,财务部,正式\r\n"
                       "1002, 李四 ,,外包\r\n,,销售部,正式\r\n1003,王五,,实习\r\n")
            .toUtf8();
    // Chosen cells are trimmed and joined with one space. The row with neither 工号 nor 姓名 gives no
    // entry.
    QTest::newRow("工号 + 姓名, one space, trimmed; a row without text skipped")
        << sheet << QList<int>{0, 1} << 0 << QStringList{"1001 张三", "1002 李四", "1003 王五"}
        << "";
    // Columns ticked as {2, 1} still come out in sheet order, 姓名 then 部门. The 销售部-only row is
    // kept, and an empty 部门 adds no trailing space.
    QTest::newRow("ticked out of order: sheet order still")
        << sheet << QList<int>{2, 1} << -1 << QStringList{"张三 财务部", "李四", "销售部", "王五"}
        << "";
    const QByteArray twice = QStringLiteral("工号,姓名\r\n1001,张三\r\n1002,李四\r\n1001,张三\r\n"
                                            "1002,李四二\r\n1003,王五\r\n")
                                 .toUtf8();
    // 1001 and 1002 both repeat; the error names each ID once and gives no entries.
    QTest::newRow("duplicate IDs refuse the sheet")
        << twice << QList<int>{0, 1} << 0 << QStringList{} << "工号重复：1001、1002";
    // With no ID column, repeated rows all stay in the pool.
    QTest::newRow("without an ID column nothing is refused")
        << twice << QList<int>{1} << -1 << QStringList{"张三", "李四", "张三", "李四二", "王五"}
        << "";
}

void TestRosterSheet::chosenColumnsMakeThePool()
{
    QFETCH(QByteArray, csv);
    QFETCH(QList<int>, text);
    QFETCH(int, id);
    QFETCH(QStringList, entries);
    QFETCH(QString, error);
    Roster::Source source;
    source.kind = Kind::Csv;
    source.textColumns = text;
    source.idColumn = id;
    // Column 3 is 类别; the pool must give one group per entry, and none when the sheet is refused.
    source.groupColumn = 3;
    const RosterSheet::Pool pool = RosterSheet::poolOf(csv, source);
    QCOMPARE(pool.error, error);
    QCOMPARE(pool.entries, entries);
    QCOMPARE(pool.groups.size(), entries.size());
}

void TestRosterSheet::eligibilityFollowsTheRules()
{
    // The groups of five loaded entries, indexed by loaded position.
    const QStringList groups{"正式", "外包", "实习", "正式", "外包"};
    Roster::PrizeRules rules;
    // An empty vector of masks stands for no restriction at all.
    QVERIFY(RosterSheet::mayWinMasks(groups, rules).empty()); // no rule: everyone, all levels
    // excluded[0] applies to level 1 and excluded[2] to level 3, so index = level − 1; level 2 has
    // no exclusions.
    rules.excluded[0] = {"外包", "实习"};                     // 一等奖 only for 正式
    rules.excluded[2] = {"正式"};
    const std::vector<quint8> masks = RosterSheet::mayWinMasks(groups, rules);
    // The pool after two have won: positions 0…2 hold loaded entries 0, 2 and 4.
    const std::vector<qint32> origins{0, 2, 4};
    // Level 1: the pool's groups are 正式, 实习, 外包, so only position 0 qualifies. Level 2 allows all
    // three; level 3 shuts out 正式, leaving positions 1 and 2, a count of 2.
    QCOMPARE(RosterSheet::eligiblePositions(origins, masks, 1), (std::vector<qint32>{0}));
    QCOMPARE(RosterSheet::eligiblePositions(origins, masks, 2), (std::vector<qint32>{0, 1, 2}));
    QCOMPARE(RosterSheet::eligiblePositions(origins, masks, 3), (std::vector<qint32>{1, 2}));
    QCOMPARE(RosterSheet::eligibleCount(origins, masks, 3), 2);
}

void TestRosterSheet::recordedWinnersAreCheckedAgainstTheRules_data()
{
    // The record's entries as continuing and the verifier read them: who won which level, by
    // loaded position; groups 0 正式, 1 外包, 2 正式, 3 实习.
    QTest::addColumn<QList<Journal::Entry>>("entries");
    QTest::addColumn<QString>("ineligible"); // empty: all may have won
    // Builds a journal entry of the given kind and level in round 1.
    auto entry = [](Journal::Entry::Kind kind, int level, QList<Journal::Winner> winners) {
        Journal::Entry e;
        e.kind = kind;
        e.level = level;
        e.round = 1;
        e.winners = std::move(winners);
        return e;
    };
    using K = Journal::Entry::Kind;
    // Each winner is a text and a loaded position, whose group comes from the list in the test.
    const Journal::Winner a{"A", 0}, b{"B", 1}, c{"C", 2}, d{"D", 3};
    // Level 3 has no rule, so B (外包) and D (实习) may win it, and A (正式) may win level 1.
    QTest::newRow("外包 in 三等奖, 正式 in 一等奖")
        << QList<Journal::Entry>{entry(K::Round, 3, {b, d}), entry(K::Round, 1, {a})} << "";
    QTest::newRow("外包 in a 一等奖 round")
        << QList<Journal::Entry>{entry(K::Round, 1, {a, b})} << "B";
    // A redraw's winner is checked as well: D (实习) is shut out of level 1.
    QTest::newRow("实习 as a 一等奖 replacement")
        << QList<Journal::Entry>{entry(K::Round, 1, {a}), entry(K::Redraw, 1, {d})} << "D";
    QTest::newRow("实习 in 二等奖, where only 外包 is shut out")
        << QList<Journal::Entry>{entry(K::Round, 2, {c, d})} << "";
}

void TestRosterSheet::recordedWinnersAreCheckedAgainstTheRules()
{
    QFETCH(QList<Journal::Entry>, entries);
    QFETCH(QString, ineligible);
    Roster::PrizeRules rules;
    rules.excluded[0] = {"外包", "实习"};
    rules.excluded[1] = {"外包"};
    // Returns the first winner who breaks the rules, or nothing; the test compares that winner's
    // text.
    const auto wrong = Record::firstIneligible(entries, {"正式", "外包", "正式", "实习"}, rules);
    QCOMPARE(wrong ? wrong->winner.text : QString(), ineligible);
}

void TestRosterSheet::choicesAreRememberedByHeader()
{
    const QString dir = m_dir->path() + u'/';
    const QStringList header{"序号", "员工号", "名字", "组别"};
    // From the header alone, 员工号 is guessed as the ID and a text column, 名字 as text and 组别 as the
    // group; 序号 is not taken.
    const Roster::Source suggested = RosterSheet::firstChoice(header);
    QCOMPARE(suggested.textColumns, (QList<int>{1, 2}));
    QCOMPARE(suggested.idColumn, 1);
    QCOMPARE(suggested.groupColumn, 3);
    // Nothing has been remembered in this directory yet.
    QVERIFY(!RosterChoices::rememberedColumns(dir, header));

    Roster::Source chosen = suggested;
    chosen.textColumns = {0, 2};
    chosen.groupColumn = -1;
    QVERIFY(RosterChoices::rememberColumns(dir, header, chosen));
    const auto kept = RosterChoices::rememberedColumns(dir, header);
    QVERIFY(kept);
    QCOMPARE(kept->textColumns, chosen.textColumns);
    QCOMPARE(kept->idColumn, 1);
    QCOMPARE(kept->groupColumn, -1);
    // Choices are keyed by the exact header, so a header missing one column finds none.
    QVERIFY(!RosterChoices::rememberedColumns(dir, {"序号", "员工号", "名字"})); // another header
    QCOMPARE(kept->photoColumn, -1);

    // A column naming each photo: found by its heading, remembered, and no part of the rules
    // the draw's seed takes.
    QCOMPARE(RosterChoices::rememberedColumns(dir, header)->photoColumn, -1);
    // A 照片 heading is picked as the photo column.
    QCOMPARE(RosterSheet::firstChoice(QStringList{"工号", "姓名", "照片"}).photoColumn, 2);
    chosen.photoColumn = 3;
    QVERIFY(RosterChoices::rememberColumns(dir, header, chosen));
    QCOMPARE(RosterChoices::rememberedColumns(dir, header)->photoColumn, 3);
    Roster::Source withoutPhotos = chosen;
    withoutPhotos.photoColumn = -1;
    // The rules fingerprint ignores the photo column, so choosing photos never changes it.
    QCOMPARE(Journal::rulesFingerprint(chosen, {}), Journal::rulesFingerprint(withoutPhotos, {}));

    RosterChoices::Rules rules;
    rules.groups = {"正式", "外包"};
    rules.rules.excluded[0] = {"外包"};
    QVERIFY(RosterChoices::saveRules(dir, rules));
    QCOMPARE(RosterChoices::loadRules(dir).rules, rules.rules);
    QCOMPARE(RosterChoices::loadRules(dir).groups, rules.groups);

    // A full disk: the write fails, says so, and the files stay as they were.
    const QByteArray rulesBefore = *TextCodec::readFile(RosterChoices::rulesPath(dir));
    const QByteArray columnsBefore = *TextCodec::readFile(RosterChoices::columnsPath(dir));
    // The handler makes the "file-replace" fault point fail, and both saves must then report
    // failure. It is cleared right after so later writes succeed.
    FaultPoints::setHandler([](const char *point) { return QByteArray(point) == "file-replace"; });
    QVERIFY(!RosterChoices::saveRules(dir, RosterChoices::Rules()));
    QVERIFY(!RosterChoices::rememberColumns(dir, header, suggested));
    FaultPoints::setHandler(nullptr);
    // The files keep their earlier bytes, and the rules load as they were saved.
    QCOMPARE(*TextCodec::readFile(RosterChoices::rulesPath(dir)), rulesBefore);
    QCOMPARE(*TextCodec::readFile(RosterChoices::columnsPath(dir)), columnsBefore);
    QCOMPARE(RosterChoices::loadRules(dir).rules, rules.rules);

    // Files that cannot be read are said to be so, never taken as no rules.
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray("{\"groups\": [\"正式\""), QByteArray("[1, 2]")}) {
        QFile file(RosterChoices::rulesPath(dir));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QVERIFY(RosterChoices::loadRules(dir).unreadable);
    }
    QVERIFY(QFile::remove(RosterChoices::rulesPath(dir)));
    // A missing rules file is not unreadable, only empty.
    QVERIFY(!RosterChoices::loadRules(dir).unreadable); // none kept yet: everyone may win
    QVERIFY(!RosterChoices::columnsUnreadable(dir));
}

void TestRosterSheet::aLongReadReportsItsProgress_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("xlsx") << int(Kind::Xlsx);
    QTest::newRow("csv") << int(Kind::Csv);
}

void TestRosterSheet::aLongReadReportsItsProgress()
{
    // Enough rows for the reader to report more than once, in order, up to the whole.
    QFETCH(int, kind);
    // 20000 staff rows plus the header give 20001 rows.
    const QList<QStringList> rows = SheetFiles::staff(20000);
    QByteArray bytes;
    if (Kind(kind) == Kind::Xlsx) {
        bytes = SheetFiles::writeXlsx(path("big.xlsx"), rows);
    } else {
        QStringList lines;
        for (const QStringList &row : rows)
            lines.append(row.join(u','));
        bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
    }
    QList<std::pair<qint64, qint64>> reports;
    QString error;
    const auto table =
        RosterSheet::readTable(bytes, Kind(kind), 0, &error, [&](qint64 done, qint64 total) {
            reports.append({done, total});
        });
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->rows.size(), 20001);
    // More than two reports, each with done ≤ total and done never going backwards.
    QVERIFY(reports.size() > 2);
    for (qsizetype k = 0; k < reports.size(); ++k) {
        QVERIFY(reports[k].first <= reports[k].second);
        QVERIFY(k == 0 || reports[k].first >= reports[k - 1].first);
    }
}

// Runs under a QCoreApplication, with no window system needed.
QTEST_GUILESS_MAIN(TestRosterSheet)
#include "tst_roster_sheet.moc"
