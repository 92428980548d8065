/*
 * Checks how RosterSheet picks the list sheet from an HR workbook and which rows under the list it
 * keeps as people. Each case builds a workbook with SheetFiles or a CSV with csvOf in a fresh
 * temporary directory. The bytes go through readTable with sheet -1, then firstChoice, and the
 * source kind is set before poolOf. Around that path the tests check three things: the choice
 * text; the pool counted from the table and again from the bytes alone; and the sheet row numbers
 * left out. The same facts are then checked in the Verify::fingerprint report and in
 * RosterColumnsForm's labels and preview.
 */
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "dialogs/roster_columns_form.h"
#include "platform/text_codec.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "roster/roster_sheet.h"
#include "roster/sheet_choice.h"
#include "support/sheet_files.h"

using Kind = Roster::Source::Kind;
using Rows = QList<QStringList>;
using Sheets = QList<SheetFiles::Sheet>;

// HR's workbooks as HR departments send them: the list is not always the first sheet, and not
// every row under it is a person.
class TestSheetChoice : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs init before every test function, so each gets its own directory, and replacing the
    // pointer removes the previous one.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void theListSheetIsTaken_data();
    void theListSheetIsTaken();
    void rowsThatAreNobody_data();
    void rowsThatAreNobody();
    void theFingerprintNamesTheSheetAndCountsThePeople_data();
    void theFingerprintNamesTheSheetAndCountsThePeople();
    void theColumnsFormShowsTheChoiceAndTheRowsLeftOut();

private:
    // Resolves a name inside the current test's directory, so it is only usable after init has
    // run.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// A header row of ID, name and department, then count people with consecutive IDs; people(3) is
// four rows, IDs 1001 to 1003, on sheet rows 1 to 4.
Rows people(int count, int from = 1001)
{
    Rows rows{{"工号", "姓名", "部门"}};
    for (int k = 0; k < count; ++k)
        rows.append({QString::number(from + k), QStringLiteral("员工%1").arg(from + k),
                     QStringLiteral("财务部")});
    return rows;
}

const Rows kCover{{"2027年度年会"}, {"抽奖名单"}, {"人事部 2027年1月"}};
const Rows kNotes{{"说明"}, {"工号请保留前导零"}};
// A per-department count with a total row, which the choice text is expected to call a summary
// sheet.
const Rows kSummary{{"部门", "人数"}, {"财务部", "3"}, {"销售部", "5"}, {"合计", "8"}};
// Three people, then a total and the signatures, as HR prints a list to be signed.
const Rows kSigned = people(3) + Rows{{"合计", "3人"}, {}, {"制表人：王芳", "", "审核人：李明"}};

// Joins cells with bare commas, with no quoting, and ends every row, the last included, with CR LF
// before encoding as UTF-8; none of the cells used here hold a comma.
QByteArray csvOf(const Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines.append(row.join(u','));
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace

void TestSheetChoice::theListSheetIsTaken_data()
{
    QTest::addColumn<Sheets>("sheets");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("pool");
    // Each row gives the sheets in workbook order, the exact choice text and the number of people
    // the chosen sheet yields.
    QTest::newRow("a cover first") << Sheets{{"封面", kCover}, {"名单", people(4)}}
                                   << "工作表 “名单”（跳过：封面 — 没有名单）" << 4;
    QTest::newRow("notes first") << Sheets{{"说明", kNotes}, {"名单", people(4)}}
                                 << "工作表 “名单”（跳过：说明 — 没有名单）" << 4;
    QTest::newRow("last year's hidden list first")
        << Sheets{{"2025旧名单", people(2, 901), true}, {"2027名单", people(6)}}
        << "工作表 “2027名单”（跳过：2025旧名单 — 隐藏）" << 6;
    QTest::newRow("a summary first") << Sheets{{"汇总", kSummary}, {"明细", people(8)}}
                                     << "工作表 “明细”（跳过：汇总 — 汇总表）" << 8;
    QTest::newRow("a cover and a hidden old list")
        << Sheets{{"封面", kCover}, {"2025旧名单", people(2, 901), true}, {"2027名单", people(6)}}
        << "工作表 “2027名单”（跳过：封面 — 没有名单；2025旧名单 — 隐藏）" << 6;
    // A hidden sheet is named in the choice text only when it comes before the sheet taken.
    QTest::newRow("a hidden sheet after the list is not mentioned")
        << Sheets{{"名单", people(3)}, {"旧名单", people(2, 901), true}} << "工作表 “名单”" << 3;
    QTest::newRow("totals and signatures below the list")
        << Sheets{{"名单", kSigned}} << "工作表 “名单”" << 3;
    // A list whose header names no ID or name column is still a list when no other is.
    QTest::newRow("a header of other words")
        << Sheets{{"封面", kCover},
                  {"手机", Rows{{"手机号", "部门"}, {"13800000001", "A"}, {"13800000002", "B"}}}}
        << "工作表 “手机”（跳过：封面 — 没有名单）" << 2;
    // When the list sits only on a hidden sheet it is still taken, and the text marks it as
    // hidden.
    QTest::newRow("only a hidden sheet holds the list")
        << Sheets{{"封面", kCover}, {"名单", people(3), true}}
        << "工作表 “名单”（隐藏）（跳过：封面 — 没有名单）" << 3;
}

void TestSheetChoice::theListSheetIsTaken()
{
    QFETCH(Sheets, sheets);
    QFETCH(QString, choice);
    QFETCH(int, pool);
    const QByteArray bytes = SheetFiles::writeWorkbook(path("hr.xlsx"), sheets);
    // writeWorkbook returns the written bytes; an empty result means the workbook was not written.
    QVERIFY(!bytes.isEmpty());
    QString error;
    // Every test passes -1 as the sheet, and the expected choice text shows the list sheet is
    // found across the whole workbook.
    const auto table = RosterSheet::readTable(bytes, Kind::Xlsx, -1, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(RosterSheet::choiceText(*table), choice);
    Roster::Source source = RosterSheet::firstChoice(*table);
    // The kind is set before poolOf because the second call below has only the bytes and this
    // source to rebuild the pool from.
    source.kind = Kind::Xlsx;
    QCOMPARE(RosterSheet::poolOf(*table, source).entries.size(), pool);
    // As the verifier and continuing rebuild it, from the bytes and the recorded sheet.
    QCOMPARE(RosterSheet::poolOf(bytes, source).entries.size(), pool);
}

void TestSheetChoice::rowsThatAreNobody_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("entries");
    // Left-out rows are given as sheet row numbers, not table indexes.
    QTest::addColumn<QList<int>>("leftOut"); // sheet rows
    const QStringList three{"1001 员工1001", "1002 员工1002", "1003 员工1003"};
    // In kSigned the header is row 1, the people are rows 2 to 4, the total is row 5, a blank row
    // 6 and the signatures row 7, so 5 and 7 are left out and the blank row is not listed.
    QTest::newRow("a total and the signatures") << kSigned << three << QList<int>{5, 7};
    QTest::newRow("总计 and a note without an ID")
        << people(3) + Rows{{"总计：3 人"}, {"", "", "注：外包人员不参加一等奖"}} << three
        << QList<int>{5, 6};
    QTest::newRow("subtotals among the departments")
        << Rows{{"工号", "姓名", "部门"},       {"1001", "员工1001", "财务部"}, {"小计", "1"},
                {"1002", "员工1002", "审计部"}, {"1003", "员工1003", "审计部"}, {"小计", "2"}}
        << three << QList<int>{3, 6};
    QTest::newRow("below the list, a row without an ID")
        << people(3) + Rows{{"", "王芳"}} << three << QList<int>{5};
    // An ID-less row between two people counts, and its entry is the name alone.
    QTest::newRow("within the list, a row without an ID is a person")
        << Rows{{"工号", "姓名"}, {"1001", "员工1001"}, {"", "临时工"}, {"1003", "员工1003"}}
        << QStringList{"1001 员工1001", "临时工", "1003 员工1003"} << QList<int>{};
    QTest::newRow("the last person is a department's 负责人")
        << Rows{{"工号", "姓名", "职务"},
                {"1001", "员工1001", "职员"},
                {"1002", "员工1002", "负责人"}}
        << QStringList{"1001 员工1001", "1002 员工1002"} << QList<int>{};
    QTest::newRow("names only: the signature line")
        << Rows{{"姓名"}, {"张三"}, {"李四"}, {"审核人：李明"}} << QStringList{"张三", "李四"}
        << QList<int>{4};
}

void TestSheetChoice::rowsThatAreNobody()
{
    QFETCH(Rows, rows);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, leftOut);
    // Each case runs through both the CSV and the XLSX reader, which must drop the same rows.
    for (const Kind kind : {Kind::Csv, Kind::Xlsx}) {
        const QByteArray bytes =
            kind == Kind::Csv ? csvOf(rows) : SheetFiles::writeXlsx(path("名单.xlsx"), rows);
        const auto table = RosterSheet::readTable(bytes, kind, -1, nullptr);
        QVERIFY(table);
        Roster::Source source = RosterSheet::firstChoice(*table);
        source.kind = kind;
        const RosterSheet::Pool pool = RosterSheet::poolOf(*table, source);
        QCOMPARE(pool.entries, entries);
        QList<int> numbers;
        // pool.leftOut holds table row indexes; rowNumbers maps each to the row number shown on
        // the sheet.
        for (int r : pool.leftOut)
            numbers.append(table->rowNumbers.value(r));
        QCOMPARE(numbers, leftOut);
    }
}

void TestSheetChoice::theFingerprintNamesTheSheetAndCountsThePeople_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines"); // among the report's lines, in order
    // kSigned.mid(4) drops its header and three people, so the third sheet equals kSigned: total
    // on row 5, signatures on row 7.
    QTest::newRow("HR's workbook")
        << "hr.xlsx"
        << SheetFiles::writeWorkbook(path("hr.xlsx"), {{"封面", kCover},
                                                       {"2025旧名单", people(2, 901), true},
                                                       {"2027名单", people(3) + kSigned.mid(4)}})
        << QStringList{
               "工作表 “2027名单”（跳过：封面 — 没有名单；2025旧名单 — 隐藏）",
               "名单类型：xlsx 表格（工作表 “2027名单”）",
               "不计入名单的行（2 行）：第 5 行（合计 3人）；第 7 行（制表人：王芳 审核人：李明）",
               "抽奖名单人数：3"};
    // Splitting on line ends and bars gives A1, A2, A3, A4 and A6 as the five people; the empty
    // parts and the lines of only a tab or an ideographic space are not counted.
    QTest::newRow("a .vok with blank parts")
        << "名单.vok" << QStringLiteral("A1\r\nA2\r\nA3||A4\r\n|A6|\r\n\t\r\n\u3000\r\n").toUtf8()
        << QStringList{"抽奖名单人数：5"};
}

void TestSheetChoice::theFingerprintNamesTheSheetAndCountsThePeople()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const Verify::Outcome outcome =
        Verify::fingerprint(path(name), Roster::poolEntries, m_dir->path() + u'/');
    QCOMPARE(outcome.exitCode, 0);
    // Each line is searched from where the previous one matched, so the lines must appear in the
    // given order.
    qsizetype at = 0;
    for (const QString &line : lines) {
        at = outcome.report.indexOf(line, at);
        // On failure the message shows the line not found followed by the whole report.
        QVERIFY2(at >= 0, qPrintable(line + u'\n' + outcome.report.join(u'\n')));
    }
}

void TestSheetChoice::theColumnsFormShowsTheChoiceAndTheRowsLeftOut()
{
    // The header is row 1, the 14 people are rows 2 to 15, the total is row 16 and the signatures
    // row 17, with no blank row between.
    Rows list = people(14);
    list += Rows{{"合计", "14人"}, {"制表人：王芳", "", "审核人：李明"}};
    const QByteArray bytes = SheetFiles::writeWorkbook(
        path("hr.xlsx"),
        {{"封面", kCover}, {"2025旧名单", people(2, 901), true}, {"2027名单", list}});
    // Handed to the form so it can read another sheet from the same bytes, which it captures by
    // reference and which outlive the form here.
    auto read = [&bytes](int sheet, QString *error) {
        return RosterSheet::readTable(bytes, Kind::Xlsx, sheet, error);
    };
    auto table = read(-1, nullptr);
    QVERIFY(table);
    RosterColumnsForm form(std::move(*table), Kind::Xlsx, read, m_dir->path() + u'/');
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto *choice = form.findChild<QLabel *>(QStringLiteral("工作表选择"));
    QVERIFY(choice && choice->isVisible());
    QCOMPARE(choice->text(),
             QStringLiteral("工作表 “2027名单”（跳过：封面 — 没有名单；2025旧名单 — 隐藏）"));
    const auto *leftOut = form.findChild<QLabel *>(QStringLiteral("不计入的行"));
    QVERIFY(leftOut && leftOut->isVisible());
    QCOMPARE(leftOut->text(), QStringLiteral("不计入名单的行（2 行）：第 16 行（合计 14人）；"
                                             "第 17 行（制表人：王芳 审核人：李明）"));
    // The preview: the header, the first ten, a gap, and the last rows, the nobodies marked.
    const auto *preview = form.findChild<QTableWidget *>(QStringLiteral("表格预览"));
    QVERIFY(preview);
    QStringList labels;
    for (int r = 0; r < preview->rowCount(); ++r)
        labels.append(preview->verticalHeaderItem(r)->text());
    // The header, the ten people on rows 2 to 11, an ellipsis in place of row 12, then rows 13 to
    // 17, the last two marked as not counted.
    QCOMPARE(labels, (QStringList{"标题行", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "…",
                                  "13", "14", "15", "16（不计入）", "17（不计入）"}));
    // A left-out row is shown struck through, and the preview keeps the sheet's cells, so the
    // first column holds the signature row's first cell.
    QVERIFY(preview->item(labels.size() - 1, 0)->font().strikeOut());
    QCOMPARE(preview->item(labels.size() - 1, 0)->text(), QStringLiteral("制表人：王芳"));

    // Accepting the dialog yields the 14 people and records the sheet name in the source, which is
    // what a later rebuild from the bytes reads.
    form.ok_Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.pool().entries.size(), 14);
    QCOMPARE(form.source().sheetName, QStringLiteral("2027名单"));
}

// The full GUI main is needed because one test shows a dialog.
QTEST_MAIN(TestSheetChoice)
#include "tst_sheet_choice.moc"
