#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

#include "platform/text_codec.h"
#include "roster/number_format.h"
#include "roster/roster_choices.h"
#include "roster/roster_sheet.h"
#include "roster/sheet_limits.h"
#include "roster/sheet_text.h"
#include "roster/xlsx_package.h"
#include "roster/xlsx_reader.h"
#include "support/sheet_files.h"

using Kind = Roster::Source::Kind;
using Rows = QList<QStringList>;
using Parts = QList<std::pair<QByteArray, QByteArray>>;

// HR's sheets as they really come: a title above the header, a cover sheet first, dates and
// formats as Excel shows them, packages from other writers, and sheets that would not end.
class TestHrSheets : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void theHeaderIsFound_data();
    void theHeaderIsFound();
    void anotherRowMayBeTheHeader();
    void aKeptChoiceBringsItsHeaderRow();
    void theFirstSheetWithARosterIsTaken();
    void formatsShowAsExcelShowsThem_data();
    void formatsShowAsExcelShowsThem();
    void textsShowThroughTheirFormat_data();
    void textsShowThroughTheirFormat();
    void cellsFromAnyWriter_data();
    void cellsFromAnyWriter();
    void theWorkbookIsFoundByItsRelationships_data();
    void theWorkbookIsFoundByItsRelationships();
    void hostileSheetsAreRefusedAtOnce_data();
    void hostileSheetsAreRefusedAtOnce();
    void theBoundHoldsWithinACell();
    void aGroupColumnHoldsFewGroups();
    void theSheetAsTextForHr_data();
    void theSheetAsTextForHr();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

QByteArray csvOf(const Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines.append(row.join(u','));
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// An inline-string cell.
QByteArray text(const char *ref, const QByteArray &value)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

// A header row 工号, 姓名 and a row of `cells`.
QByteArray personRow(const QByteArray &cells)
{
    return "<row r=\"1\">" + text("A1", "工号") + text("B1", "姓名") + "</row><row r=\"2\">" +
           cells + "</row>";
}

} // namespace

void TestHrSheets::theHeaderIsFound_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("headerRow"); // in the sheet, 1-based
    QTest::addColumn<QStringList>("entries");
    const QStringList header{"工号", "姓名", "部门", "类别"};
    const Rows people{{"1001", "张三", "财务部", "正式"}, {"1002", "李四", "", "外包"}};
    const QStringList entries{"1001 张三", "1002 李四"};
    struct Case
    {
        const char *name;
        Rows rows;
        int headerRow;
    };
    const QList<Case> cases{
        {"the header on the first row", Rows{header} + people, 1},
        {"a title merged across the top", Rows{{"2026年度员工名单"}, header} + people, 2},
        {"an untitled column of notes filled below the header",
         Rows{{"名单"}, header + QStringList{""}, people[0] + QStringList{"兼职"}, people[1]}, 2},
        {"a title, a date and a blank row",
         Rows{{"2026年度员工名单"}, {"制表日期：", "2026-01-05"}, {}, header} + people, 4},
    };
    for (const Case &c : cases) {
        QTest::addRow("csv: %s", c.name) << int(Kind::Csv) << c.rows << c.headerRow << entries;
        QTest::addRow("xlsx: %s", c.name) << int(Kind::Xlsx) << c.rows << c.headerRow << entries;
    }
}

void TestHrSheets::theHeaderIsFound()
{
    QFETCH(int, kind);
    QFETCH(Rows, rows);
    QFETCH(int, headerRow);
    QFETCH(QStringList, entries);
    const QByteArray bytes =
        Kind(kind) == Kind::Csv ? csvOf(rows) : SheetFiles::writeXlsx(path("名单.xlsx"), rows);
    QString error;
    const auto table = RosterSheet::readTable(bytes, Kind(kind), -1, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->headerRow(), headerRow);
    QCOMPARE(table->header().mid(0, 4), (QStringList{"工号", "姓名", "部门", "类别"}));
    Roster::Source source = RosterSheet::firstChoice(*table);
    source.kind = Kind(kind);
    QCOMPARE(source.headerRow, headerRow);
    QCOMPARE(source.groupColumn, 3);
    QCOMPARE(RosterSheet::poolOf(*table, source).entries, entries);
    // As the verifier and continuing rebuild it, from the bytes and the recorded source.
    const RosterSheet::Pool rebuilt = RosterSheet::poolOf(bytes, source);
    QCOMPARE(rebuilt.entries, entries);
    QCOMPARE(rebuilt.groups, (QStringList{"正式", "外包"}));
}

void TestHrSheets::anotherRowMayBeTheHeader()
{
    const QByteArray csv = csvOf({{"2026年度员工名单"}, {"工号", "姓名"}, {"1001", "张三"}});
    const auto table = RosterSheet::readTable(csv, Kind::Csv, -1, nullptr);
    QVERIFY(table);
    Roster::Source source;
    source.kind = Kind::Csv;
    source.textColumns = {0};
    source.headerRow = 1; // the title taken as the header: the header row becomes a person
    QCOMPARE(RosterSheet::poolOf(*table, source).entries, (QStringList{"工号", "1001"}));
    source.headerRow = 0; // a record from before the header was found: its first row
    QCOMPARE(RosterSheet::poolOf(*table, source).entries, (QStringList{"工号", "1001"}));
    source.headerRow = 2;
    QCOMPARE(RosterSheet::poolOf(*table, source).entries, QStringList{"1001"});
    source.headerRow = 7; // a row that is not there
    QCOMPARE(RosterSheet::poolOf(*table, source).error,
             QStringLiteral("表格第 7 行（标题行）是空的"));
}

void TestHrSheets::aKeptChoiceBringsItsHeaderRow()
{
    const QString dir = m_dir->path() + u'/';
    // The operator took row 3 over the row found (row 2, wider: a line of notes).
    const Rows rows{{"名单"},
                    {"制表", "人事部", "2026", "第一版", "内部"},
                    {"工号", "姓名", "部门"},
                    {"1001", "张三", "财务部"}};
    auto table = RosterSheet::readTable(csvOf(rows), Kind::Csv, -1, nullptr);
    QVERIFY(table);
    QCOMPARE(table->headerRow(), 2);
    table->headerIndex = table->indexOfRow(3);
    Roster::Source chosen = RosterSheet::firstChoice(*table);
    QCOMPARE(chosen.headerRow, 3);
    QVERIFY(RosterChoices::rememberColumns(dir, table->header(), chosen));

    // The same sheet again: the kept row, not the one found.
    const auto again = RosterSheet::readTable(csvOf(rows), Kind::Csv, -1, nullptr);
    const auto kept = RosterChoices::rememberedColumns(dir, *again);
    QVERIFY(kept);
    QCOMPARE(kept->headerRow, 3);
    QCOMPARE(kept->textColumns, chosen.textColumns);
    // HR put one more title line on top: the header moved down with its rows.
    const auto moved =
        RosterSheet::readTable(csvOf(Rows{{"2026年度"}} + rows), Kind::Csv, -1, nullptr);
    QCOMPARE(RosterChoices::rememberedColumns(dir, *moved)->headerRow, 4);
}

void TestHrSheets::theFirstSheetWithARosterIsTaken()
{
    const QString file = path("hr.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    workbook_add_worksheet(book, "封面"); // empty
    lxw_worksheet *notes = workbook_add_worksheet(book, "说明");
    worksheet_write_string(notes, 0, 0, "本表由人事部维护", nullptr);
    lxw_chartsheet *chartSheet = workbook_add_chartsheet(book, "图表");
    lxw_worksheet *roster = workbook_add_worksheet(book, "名单");
    lxw_worksheet *old = workbook_add_worksheet(book, "旧名单");
    for (lxw_worksheet *sheet : {roster, old}) {
        worksheet_write_string(sheet, 0, 0, "工号", nullptr);
        worksheet_write_string(sheet, 0, 1, "姓名", nullptr);
        worksheet_write_number(sheet, 1, 0, 1001, nullptr);
        worksheet_write_string(sheet, 1, 1, "张三", nullptr);
    }
    worksheet_hide(old);
    lxw_chart *chart = workbook_add_chart(book, LXW_CHART_COLUMN);
    chart_add_series(chart, nullptr, "='名单'!$A$2:$A$2");
    chartsheet_set_chart(chartSheet, chart);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    const QByteArray bytes = *TextCodec::readFile(file);
    QString error;
    const auto table = RosterSheet::readTable(bytes, Kind::Xlsx, -1, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->sheetNames, (QStringList{"封面", "说明", "图表", "名单", "旧名单"}));
    QCOMPARE(table->hiddenSheets, (QList<bool>{false, false, false, false, true}));
    QCOMPARE(table->sheet, 3);
    QCOMPARE(table->cells(1), (QStringList{"1001", "张三"}));
    // Asked for by number, a sheet without a roster still says why.
    QVERIFY(!RosterSheet::readTable(bytes, Kind::Xlsx, 1, &error));
    QCOMPARE(error, QStringLiteral("表格中没有名单（除标题行外没有内容）"));

    const QByteArray none = SheetFiles::writeXlsx(path("none.xlsx"), {{"只有标题"}});
    QVERIFY(!RosterSheet::readTable(none, Kind::Xlsx, -1, &error));
    QCOMPARE(error, QStringLiteral("表格中没有名单（除标题行外没有内容）"));
}

void TestHrSheets::formatsShowAsExcelShowsThem_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("shown");
    const QString monday = QStringLiteral("46027");         // 2026/1/5
    const QString afternoon = QStringLiteral("46027.5625"); // 13:30
    const QString morning = QStringLiteral("0.375");        // 9:00
    auto builtin = [](int id) { return NumberFormat::builtin(id); };
    // Dates in both systems, Excel's day 1, its 29 February 1900 and the day after.
    QTest::newRow("14") << monday << builtin(14) << false << "2026/1/5";
    QTest::newRow("1904: day 0") << "0" << builtin(14) << true << "1904/1/1";
    QTest::newRow("1904: the same day") << "44565" << builtin(14) << true << "2026/1/5";
    QTest::newRow("1900: day 1") << "1" << builtin(14) << false << "1900/1/1";
    QTest::newRow("1900: day 60") << "60" << builtin(14) << false << "1900/2/29";
    QTest::newRow("1900: day 61") << "61" << builtin(14) << false << "1900/3/1";
    QTest::newRow("15") << monday << builtin(15) << false << "5-Jan-26";
    QTest::newRow("16") << monday << builtin(16) << false << "5-Jan";
    QTest::newRow("17") << monday << builtin(17) << false << "Jan-26";
    QTest::newRow("18") << afternoon << builtin(18) << false << "1:30 PM";
    QTest::newRow("19") << afternoon << builtin(19) << false << "1:30:00 PM";
    QTest::newRow("20") << afternoon << builtin(20) << false << "13:30";
    QTest::newRow("21") << afternoon << builtin(21) << false << "13:30:00";
    QTest::newRow("22") << afternoon << builtin(22) << false << "2026/1/5 13:30";
    QTest::newRow("45") << "0.000694444444444444" << builtin(45) << false << "01:00";
    QTest::newRow("46") << "1.5" << builtin(46) << false << "36:00:00";
    QTest::newRow("47") << "0.0000115740740740741" << builtin(47) << false << "00:01.0";
    // A Chinese Excel's own.
    QTest::newRow("27") << monday << builtin(27) << false << "2026年1月";
    QTest::newRow("28") << monday << builtin(28) << false << "1月5日";
    QTest::newRow("30") << monday << builtin(30) << false << "1-5-26";
    QTest::newRow("31") << monday << builtin(31) << false << "2026年1月5日";
    QTest::newRow("32") << afternoon << builtin(32) << false << "13时30分";
    QTest::newRow("33") << afternoon << builtin(33) << false << "13时30分00秒";
    QTest::newRow("34") << afternoon << builtin(34) << false << "下午1时30分";
    QTest::newRow("35") << afternoon << builtin(35) << false << "下午1时30分00秒";
    QTest::newRow("36") << monday << builtin(36) << false << "2026年1月";
    QTest::newRow("50") << monday << builtin(50) << false << "2026年1月";
    QTest::newRow("55") << morning << builtin(55) << false << "上午9时00分";
    QTest::newRow("56") << morning << builtin(56) << false << "上午9时00分00秒";
    QTest::newRow("58") << monday << builtin(58) << false << "1月5日";
    QTest::newRow("a weekday in Chinese")
        << monday << "yyyy-mm-dd aaaa" << false << "2026-01-05 星期一";
    QTest::newRow("minutes, not months, after hours") << "0.5"
                                                      << "hh:mm" << false << "12:00";
    // Times round to the second shown, carrying into the day.
    QTest::newRow("a time rounds to its second") << "0.999999999"
                                                 << "h:mm:ss" << false << "0:00:00";
    QTest::newRow("elapsed hours") << "2.25"
                                   << "[h]:mm:ss" << false << "54:00:00";
    QTest::newRow("elapsed minutes") << "0.0416666666666667"
                                     << "[mm]:ss" << false << "60:00";
    // Sections, colours, literals and escapes.
    QTest::newRow("a negative section") << "-5"
                                        << "0;(0)" << false << "(5)";
    QTest::newRow("a zero section") << "0"
                                    << "0;-0;\"零\"" << false << "零";
    QTest::newRow("a colour carries no text") << "-5"
                                              << "0.00;[Red]-0.00" << false << "-5.00";
    QTest::newRow("a text section is not a number's") << "7"
                                                      << "0;-0;0;\"文字\"@" << false << "7";
    QTest::newRow("a quoted prefix") << "12"
                                     << "\"E\"0000" << false << "E0012";
    QTest::newRow("a quoted suffix") << "12"
                                     << "0\"号\"" << false << "12号";
    QTest::newRow("an escaped dash") << "1234567"
                                     << "000\\-0000" << false << "123-4567";
    QTest::newRow("a phone in groups") << "13800138000"
                                       << "000 0000 0000" << false << "138 0013 8000";
    QTest::newRow("a currency in brackets") << "1234.5"
                                            << "[$¥-804]#,##0.00" << false << "¥1,234.50";
    QTest::newRow("padding and fill are blank")
        << "1234"
        << "_-* #,##0_-;-* #,##0_-;_-* \"-\"_-;_-@_-" << false << " 1,234 ";
    // Rounding: half away from zero, on the 15 digits Excel keeps.
    QTest::newRow("2.5 to 3") << "2.5"
                              << "0" << false << "3";
    QTest::newRow("-2.5 to -3") << "-2.5"
                                << "0" << false << "-3";
    QTest::newRow("0.125 to 0.13") << "0.125"
                                   << "0.00" << false << "0.13";
    QTest::newRow("1.005 to 1.01") << "1.005"
                                   << "0.00" << false << "1.01";
    QTest::newRow("thousands and decimals") << "1234567.891"
                                            << "#,##0.00" << false << "1,234,567.89";
    QTest::newRow("a trailing comma scales") << "1234567"
                                             << "#,##0," << false << "1,235";
    QTest::newRow("a percent with a decimal") << "0.123"
                                              << "0.0%" << false << "12.3%";
    QTest::newRow("scientific") << "12345"
                                << "0.00E+00" << false << "1.23E+04";
    QTest::newRow("no integer placeholder") << "0.5"
                                            << "#.00" << false << ".50";
    QTest::newRow("General inside a code") << "12"
                                           << "\"第\"General\"名\"" << false << "第12名";
    QTest::newRow("General as a Chinese Excel writes it") << "12"
                                                          << "G/通用格式\"人\"" << false << "12人";
    // Windows' system long date and time, whatever follows them: a Chinese Windows' own.
    const QString friday = QStringLiteral("43525.5555671296"); // 2019/3/1 13:20:01
    QTest::newRow("[$-F800]") << friday << "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy" << false
                              << "2019年3月1日";
    QTest::newRow("[$-F400]") << friday << "[$-F400]h:mm:ss\\ AM/PM" << false << "13:20:01";
    QTest::newRow("[$-x-sysdate]")
        << friday << "[$-x-sysdate]dddd, mmmm dd, yyyy" << false << "2019年3月1日";
    QTest::newRow("[$-F400] in the morning") << "0.3785"
                                             << "[$-F400]h:mm:ss\\ AM/PM" << false << "9:05:02";
    QTest::newRow("[$-F800] in the 1904 system")
        << "42063"
        << "[$-F800]dddd, mmmm dd, yyyy" << true << "2019年3月1日";
    // Fractions.
    QTest::newRow("12: a half") << "1.5" << builtin(12) << false << "1 1/2";
    QTest::newRow("12: a negative quarter") << "-2.25" << builtin(12) << false << "-2 1/4";
    QTest::newRow("12: a whole number") << "3" << builtin(12) << false << "3    ";
    QTest::newRow("13: two digits") << "0.3125" << builtin(13) << false << "  5/16";
    QTest::newRow("the nearest of one digit") << "3.14159"
                                              << "# ?/?" << false << "3 1/7";
    QTest::newRow("no whole part") << "1.75"
                                   << "?/?" << false << "7/4";
    QTest::newRow("a fixed denominator") << "0.3"
                                         << "# ?/8" << false << " 2/8";
    QTest::newRow("hundredths") << "2.37"
                                << "# ??/100" << false << "2 37/100";
    // Chinese numerals.
    QTest::newRow("DBNum1") << "2019"
                            << "[DBNum1]G/通用格式" << false << "二千〇一十九";
    QTest::newRow("DBNum1: zeros inside") << "10001"
                                          << "[DBNum1]0" << false << "一万〇一";
    QTest::newRow("DBNum2") << "1234"
                            << "[DBNum2][$-804]G/通用格式" << false << "壹仟贰佰叁拾肆";
    QTest::newRow("DBNum2 with a fraction") << "12.5"
                                            << "[DBNum2]0.0\"元\"" << false << "壹拾贰.伍元";
    QTest::newRow("DBNum1 date") << monday << "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"" << false
                                 << "二〇二六年一月五日";
    QTest::newRow("DBNum1 date, tens")
        << "46368"
        << "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"" << false << "二〇二六年十二月十二日";
    // Scaling commas after the fraction's digits; the accounting built-ins.
    QTest::newRow("millions with a decimal") << "12345678"
                                             << "0.0,,\"百万\"" << false << "12.3百万";
    QTest::newRow("thousands before a point") << "12345"
                                              << "#,##0.0," << false << "12.3";
    QTest::newRow("41") << "1234" << builtin(41) << false << " 1,234 ";
    QTest::newRow("41: negative") << "-1234" << builtin(41) << false << " -1,234 ";
    QTest::newRow("41: zero") << "0" << builtin(41) << false << " - ";
    QTest::newRow("42") << "1234" << builtin(42) << false << " ¥1,234 ";
    QTest::newRow("43") << "1234.5" << builtin(43) << false << " 1,234.50 ";
    QTest::newRow("43: zero") << "0" << builtin(43) << false << " -   ";
    QTest::newRow("44: negative") << "-0.5" << builtin(44) << false << " ¥-0.50 ";
}

void TestHrSheets::formatsShowAsExcelShowsThem()
{
    QFETCH(QString, stored);
    QFETCH(QString, code);
    QFETCH(bool, date1904);
    QFETCH(QString, shown);
    QCOMPARE(NumberFormat::render(stored, code, date1904), shown);
}

void TestHrSheets::textsShowThroughTheirFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("literals around @") << "0012"
                                       << "\"E\"@"
                                       << "E0012";
    QTest::newRow("a suffix") << "张三"
                              << "@\"（外包）\""
                              << "张三（外包）";
    QTest::newRow("the fourth section") << "abc"
                                        << "0;-0;0;\"文字\"@"
                                        << "文字abc";
    QTest::newRow("@ alone") << "0012"
                             << "@"
                             << "0012";
    QTest::newRow("a number's code leaves a text alone") << "0012"
                                                         << "\"E\"0000"
                                                         << "0012";
    QTest::newRow("General") << "0012" << QString() << "0012";
    QTest::newRow("accounting pads a text") << "无" << NumberFormat::builtin(44) << " 无 ";
}

void TestHrSheets::textsShowThroughTheirFormat()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(NumberFormat::renderText(text, code), shown);
}

void TestHrSheets::cellsFromAnyWriter_data()
{
    QTest::addColumn<QByteArray>("row"); // the cells of row 2, below 工号 and 姓名
    QTest::addColumn<QByteArrayList>("shared");
    QTest::addColumn<QByteArray>("workbookPr");
    QTest::addColumn<QStringList>("shown");
    const QByteArrayList shared{"<si><t>1001</t></si>",
                                "<si><r><t>张</t></r><r><t>三</t></r></si>"};
    QTest::newRow("an empty shared string is an empty cell")
        << QByteArray("<c r=\"A2\" t=\"s\"><v/></c><c r=\"B2\" t=\"s\"><v>1</v></c>") << shared
        << QByteArray() << QStringList{"", "张三"};
    QTest::newRow("escapes in strings")
        << text("A2", "_x0031_001") + text("B2", "_x5F20__x005F_x4E09_") << QByteArrayList()
        << QByteArray() << QStringList{"1001", "张_x4E09_"};
    QTest::newRow("an inline string with a stray value")
        << QByteArray("<c r=\"A2\" t=\"inlineStr\"><v>9</v><is><t>1001</t></is></c>") +
               text("B2", "李四")
        << QByteArrayList() << QByteArray() << QStringList{"1001", "李四"};
    QTest::newRow("an ISO date cell")
        << QByteArray("<c r=\"A2\" t=\"d\" s=\"1\"><v>2026-01-05T00:00:00Z</v></c>") +
               text("B2", "王五")
        << QByteArrayList() << QByteArray() << QStringList{"2026/1/5", "王五"};
    QTest::newRow("the 1904 date system")
        << QByteArray("<c r=\"A2\" s=\"1\"><v>44565</v></c>") + text("B2", "赵六")
        << QByteArrayList() << QByteArray("date1904=\"1\"") << QStringList{"2026/1/5", "赵六"};
    // Excel 2013 and later write a workbookPr of their own in the extension list, without the
    // 1904 setting: the workbook's stands.
    QTest::newRow("the 1904 date system saved by Excel 2013")
        << QByteArray("<c r=\"A2\" s=\"1\"><v>44565</v></c>") + text("B2", "赵六")
        << QByteArrayList() << QByteArray("date1904=\"1\"") << QStringList{"2026/1/5", "赵六"};
    QTest::newRow("the system long date and time")
        << QByteArray("<c r=\"A2\" s=\"3\"><v>43525.5555671296</v></c>"
                      "<c r=\"B2\" s=\"4\"><v>43525.5555671296</v></c>")
        << QByteArrayList() << QByteArray() << QStringList{"2019年3月1日", "13:20:01"};
    QTest::newRow("a text cell through literals around @")
        << text("A2", "0012") + QByteArray("<c r=\"B2\" t=\"s\" s=\"5\"><v>0</v></c>")
        << QByteArrayList{"<si><t>0013</t></si>"} << QByteArray() << QStringList{"0012", "E0013"};
    QTest::newRow("a custom format with literal text")
        << QByteArray("<c r=\"A2\" s=\"2\"><v>12</v></c>") + text("B2", "孙七") << QByteArrayList()
        << QByteArray() << QStringList{"E0012", "孙七"};
    QTest::newRow("an error and a boolean")
        << QByteArray("<c r=\"A2\" t=\"e\"><v>#N/A</v></c><c r=\"B2\" t=\"b\"><v>1</v></c>")
        << QByteArrayList() << QByteArray() << QStringList{"#N/A", "TRUE"};
}

void TestHrSheets::cellsFromAnyWriter()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArrayList, shared);
    QFETCH(QByteArray, workbookPr);
    QFETCH(QStringList, shown);
    SheetFiles::Parts parts;
    parts.sheetData = personRow(row);
    parts.sharedStrings = shared;
    parts.workbookPr = workbookPr;
    parts.numberFormats =
        "<numFmt numFmtId=\"164\" formatCode=\"&quot;E&quot;0000\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[$-F400]h:mm:ss\\ AM/PM\"/>"
        "<numFmt numFmtId=\"167\" formatCode=\"&quot;E&quot;@\"/>";
    parts.cellFormats = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                        "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/>";
    if (QTest::currentDataTag() == QByteArray("the 1904 date system saved by Excel 2013"))
        parts.workbookExtensions =
            "<ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\" "
            "xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">"
            "<x15:workbookPr chartTrackingRefBase=\"1\"/></ext>";
    const QByteArray bytes = SheetFiles::writeHandMade(path("w.xlsx"), parts);
    QCOMPARE(RosterSheet::classify(bytes, path("w.xlsx")).refusal, QString());
    QString error;
    const auto table = RosterSheet::readTable(bytes, Kind::Xlsx, -1, &error);
    QVERIFY2(table, qPrintable(error));
    QStringList cells = table->cells(1);
    while (cells.size() < shown.size())
        cells.append(QString());
    QCOMPARE(cells, shown);
}

void TestHrSheets::theWorkbookIsFoundByItsRelationships_data()
{
    QTest::addColumn<Parts>("parts");
    SheetFiles::Parts sheet;
    sheet.sheetData = personRow(text("A2", "1001") + text("B2", "张三"));
    const Parts plain = SheetFiles::packageParts(sheet);

    Parts elsewhere; // the workbook and its sheet where another writer keeps them
    for (auto [name, bytes] : plain) {
        if (name == "_rels/.rels")
            bytes.replace("Target=\"xl/workbook.xml\"", "Target=\"/data/book.xml\"");
        else if (name == "xl/workbook.xml")
            name = "data/book.xml";
        else if (name == "xl/_rels/workbook.xml.rels")
            name = "data/_rels/book.xml.rels",
            bytes.replace("worksheets/sheet1.xml", "../sheets/./one.xml");
        else if (name == "xl/worksheets/sheet1.xml")
            name = "sheets/one.xml";
        elsewhere.append({name, bytes});
    }
    QTest::newRow("paths of the package's own") << elsewhere;

    Parts cased;
    for (auto [name, bytes] : plain) {
        if (name.startsWith("xl/"))
            name = "XL/" + name.mid(3);
        if (name.endsWith("sheet1.xml"))
            name.replace("sheet1.xml", "Sheet1.XML");
        cased.append({name, bytes});
    }
    QTest::newRow("part names in another case") << cased;

    Parts backslashed; // as some Windows tools write a zip's folders
    for (auto [name, bytes] : plain) {
        name.replace('/', '\\');
        backslashed.append({name, bytes});
    }
    QTest::newRow("part names with backslashes") << backslashed;
}

void TestHrSheets::theWorkbookIsFoundByItsRelationships()
{
    QFETCH(Parts, parts);
    const QByteArray bytes = SheetFiles::writeZip(path("w.xlsx"), parts);
    const RosterSheet::Classified what = RosterSheet::classify(bytes, path("w.xlsx"));
    QCOMPARE(what.refusal, QString());
    QString error;
    const auto table = RosterSheet::readTable(bytes, what.kind, -1, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->sheetNames, QStringList{"名单"});
    QCOMPARE(table->cells(1), (QStringList{"1001", "张三"}));
}

void TestHrSheets::hostileSheetsAreRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const QString tooLarge = SheetLimits::tooLarge();

    // Entities that expand to nothing, used again and again: refused before any is expanded.
    SheetFiles::Parts entities;
    entities.sheetData = personRow("<c r=\"A2\" t=\"s\"><v>0</v></c>");
    QByteArray uses;
    for (int k = 0; k < 20000; ++k)
        uses += "&e;&e;&e;&e;&e;";
    entities.sharedStrings = {"<si><t>" + uses + "</t></si>"};
    Parts parts = SheetFiles::packageParts(entities);
    for (auto &[name, bytes] : parts) {
        if (name == "xl/sharedStrings.xml")
            bytes.replace("<?xml version=\"1.0\"?>",
                          "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY e \"\">]>");
    }
    QTest::newRow("a DTD in the shared strings")
        << SheetFiles::writeZip(path("dtd.xlsx"), parts) << XlsxPackage::dtdRefusal();
    SheetFiles::Parts inSheet;
    inSheet.sheetData = personRow(text("A2", "&e;"));
    parts = SheetFiles::packageParts(inSheet);
    for (auto &[name, bytes] : parts) {
        if (name == "xl/worksheets/sheet1.xml")
            bytes.replace("<?xml version=\"1.0\"?>",
                          "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"x\">]>");
    }
    QTest::newRow("a DTD in the sheet")
        << SheetFiles::writeZip(path("dtd2.xlsx"), parts) << XlsxPackage::dtdRefusal();

    // One long shared text shown in cell after cell: refused at the bound, long before the
    // sheet's end.
    SheetFiles::Parts amplified;
    amplified.sharedStrings = {"<si><t>" + QByteArray(20000, 'x') + "</t></si>"};
    QByteArray rows = "<row r=\"1\">" + text("A1", "工号") + text("B1", "姓名") + "</row>";
    for (int r = 2; r < 10000; ++r) {
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                "\" t=\"s\"><v>0</v></c><c r=\"B" + QByteArray::number(r) +
                "\" t=\"s\"><v>0</v></c></row>";
    }
    amplified.sheetData = rows;
    QTest::newRow("a long shared text in every cell")
        << SheetFiles::writeHandMade(path("amplified.xlsx"), amplified) << tooLarge;

    // A part that says it unpacks to far more than the archive could hold.
    SheetFiles::Parts small;
    small.sheetData = personRow(text("A2", "1001"));
    QByteArray bomb = SheetFiles::writeHandMade(path("bomb.xlsx"), small);
    const QByteArray member = "xl/worksheets/sheet1.xml";
    for (qsizetype at = bomb.indexOf(member); at >= 0; at = bomb.indexOf(member, at + 1)) {
        // The uncompressed size stands 8 bytes before the name's length in a local header (at
        // name - 30 + 22) and 4 bytes after the compressed size in the central directory.
        const bool central = bomb.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4);
        const qsizetype field = central ? at - 46 + 24 : at - 30 + 22;
        const quint32 claimed = 600u * 1024 * 1024;
        for (int b = 0; b < 4; ++b)
            bomb[field + b] = char((claimed >> (8 * b)) & 0xFF);
    }
    QTest::newRow("a part claiming 600 MB") << bomb << tooLarge;
}

void TestHrSheets::hostileSheetsAreRefusedAtOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QVERIFY(!bytes.isEmpty());
    const RosterSheet::Classified what = RosterSheet::classify(bytes, path("x.xlsx"));
    QCOMPARE(what.refusal, QString());
    QString why;
    QVERIFY(!RosterSheet::readTable(bytes, what.kind, -1, &why));
    QCOMPARE(why, error);
}

void TestHrSheets::theBoundHoldsWithinACell()
{
    // One cell longer than the whole bound: refused as its text grows, before it is handed on.
    SheetFiles::Parts longCell;
    longCell.sheetData = personRow(text("A2", QByteArray(5000, 'y')) + text("B2", "张三"));
    const QByteArray bytes = SheetFiles::writeHandMade(path("long.xlsx"), longCell);
    const XlsxReader::Book book(bytes);
    XlsxReader::Bounds bounds;
    bounds.chars = 4000;
    QStringList seen;
    QString error;
    QVERIFY(!book.readSheet(
        0, bounds,
        [&](qint64, QList<XlsxReader::Cell> &cells) {
            for (const XlsxReader::Cell &cell : cells)
                seen.append(cell.value);
            return true;
        },
        &error));
    QCOMPARE(error, SheetLimits::tooLarge());
    QCOMPARE(seen, (QStringList{"工号", "姓名"}));
}

void TestHrSheets::aGroupColumnHoldsFewGroups()
{
    Rows rows{{"工号", "姓名", "类别"}};
    for (int k = 0; k < 120; ++k)
        rows.append({QString::number(1000 + k), QStringLiteral("员工%1").arg(k),
                     k % 3 == 0 ? QStringLiteral("外包") : QStringLiteral("正式")});
    const auto table = RosterSheet::readTable(csvOf(rows), Kind::Csv, -1, nullptr);
    QVERIFY(table);
    QCOMPARE(RosterSheet::groupsOf(*table, 2), (QStringList{"外包", "正式"}));
    QCOMPARE(RosterSheet::groupsOf(*table, 0), std::nullopt); // 120 IDs are no groups
    QCOMPARE(RosterSheet::groupsOf(*table, 0, 120)->size(), 120);
}

void TestHrSheets::theSheetAsTextForHr_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    SheetFiles::Options cover;
    cover.sheetsBefore = {QStringLiteral("封面")};
    const Rows rows{{"2026年度员工名单"},
                    {},
                    {"工号", "姓名", "入职日期", "备注"},
                    {"1001", "张三", "", "兼\t职"},
                    {"1002", "李四", "2.5"}};
    QTest::newRow("a workbook with a cover and a title")
        << "名单.xlsx" << SheetFiles::writeXlsx(path("名单.xlsx"), rows, cover) << 0
        << QStringList{"工作表：名单", "标题行：3", "工号\t姓名\t入职日期\t备注",
                       "1001\t张三\t\t兼 职", "1002\t李四\t2.5"};
    QTest::newRow("a csv") << "员工.csv" << csvOf({{"工号", "姓名"}, {"1001", "张三"}}) << 0
                           << QStringList{"工作表：员工", "标题行：1", "工号\t姓名", "1001\t张三"};
    // Saved by Excel 2013 or later in the 1904 system, with the system long date and time.
    SheetFiles::Parts dated;
    dated.sheetData = "<row r=\"1\">" + text("A1", "工号") + text("B1", "入职日期") +
                      text("C1", "签到时间") + "</row><row r=\"2\">" + text("A2", "1001") +
                      "<c r=\"B2\" s=\"1\"><v>42063</v></c><c r=\"C2\" s=\"2\">"
                      "<v>42063.5555671296</v></c></row>";
    dated.workbookPr = "date1904=\"1\"";
    dated.workbookExtensions =
        "<ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\" "
        "xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">"
        "<x15:workbookPr chartTrackingRefBase=\"1\"/></ext>";
    dated.numberFormats =
        "<numFmt numFmtId=\"165\" formatCode=\"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[$-F400]h:mm:ss\\ AM/PM\"/>";
    dated.cellFormats = "<xf numFmtId=\"0\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>";
    QTest::newRow("1904 dates and the system long date and time")
        << "入职.xlsx" << SheetFiles::writeHandMade(path("入职.xlsx"), dated) << 0
        << QStringList{"工作表：名单", "标题行：1", "工号\t入职日期\t签到时间",
                       "1001\t2019年3月1日\t13:20:01"};
    QTest::newRow("a refusal") << "名单.xlsx" << QByteArray() << 2
                               << QStringList{"表格文件是空的（0 字节）："};
}

void TestHrSheets::theSheetAsTextForHr()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    const QString file = path(name);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const SheetText::Listing listing = SheetText::of(bytes, file);
    QCOMPARE(listing.exitCode, exitCode);
    if (exitCode != 0) // the refusal's message names the file
        QVERIFY(listing.lines.last().startsWith(lines.last()));
    else
        QCOMPARE(listing.lines, lines);
#ifdef LUMORA_VERIFY
    // As HR runs it: UTF-8 lines, the exit code.
    QProcess verify;
    verify.start(QStringLiteral(LUMORA_VERIFY), {QStringLiteral("--sheet-text"), file});
    QVERIFY(verify.waitForFinished(60000));
    QCOMPARE(verify.exitCode(), exitCode);
    QStringList printed = QString::fromUtf8(verify.readAllStandardOutput()).split(u'\n');
    QCOMPARE(printed.takeLast(), QString());
    QCOMPARE(printed, listing.lines);
#endif
}

QTEST_GUILESS_MAIN(TestHrSheets)
#include "tst_hr_sheets.moc"
