/*
 * Tests CsvSheet::read, which turns raw bytes into rows of cells. The tests cover how it picks the
 * encoding (UTF-8 with or without a BOM, the ANSI form TextCodec::toAnsi writes, and UTF-16/32
 * either way round) and the separator (comma, semicolon, tab, or a sep= line). They also check
 * quoting, skipped blank rows and cells written as ="…". One overload takes the bytes and an error
 * string and returns rows that test false on refusal. The other also takes a per-row callback and
 * a progress callback that receives the bytes done. Refusals set the exact Chinese message checked
 * here.
 */
#include <QStringEncoder>
#include <QTest>

#include "platform/text_codec.h"
#include "roster/csv_sheet.h"

using Rows = QList<QStringList>;

class TestCsvSheet : public QObject
{
    Q_OBJECT
private slots:
    void readsRowsAsExcelWritesThem_data();
    void readsRowsAsExcelWritesThem();
    void unfinishedQuoteIsRefused();
    void mixedEncodingsAreRefused();
    void rowsKeepTheirNumbers();
};

void TestCsvSheet::readsRowsAsExcelWritesThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    const QString header = QStringLiteral("工号,姓名,部门");
    const Rows people{{"工号", "姓名", "部门"}, {"1001", "张三", "财务部"}};
    // The final CR LF ends row 2 without adding an empty third row.
    QTest::newRow("utf-8, CR LF") << QString(header + "\r\n1001,张三,财务部\r\n").toUtf8()
                                  << people;
    QTest::newRow("utf-8 with BOM, no final line end")
        << QByteArray("\xEF\xBB\xBF" + QString(header + "\n1001,张三,财务部").toUtf8()) << people;
    QTest::newRow("gb18030 (Excel's 'CSV' on a Chinese desktop)")
        << TextCodec::toAnsi(header + "\r\n1001,张三,财务部\r\n") << people;
    QTest::newRow("semicolons") << QStringLiteral("工号;姓名;部门\r\n1001;张三;财务部\r\n").toUtf8()
                                << people;
    QTest::newRow("tabs") << QStringLiteral("工号\t姓名\t部门\r\n1001\t张三\t财务部\r\n").toUtf8()
                          << people;
    // Inside quotes the comma stays, "" becomes one quote, and the CR LF stays in the cell, so row
    // 2 holds three cells.
    QTest::newRow("quotes: separators, doubled quotes and a line break inside")
        << QStringLiteral("工号,姓名,备注\r\n1002,\"李, 四\",\"说\"\"好\"\"\r\n第二行\"\r\n")
               .toUtf8()
        << Rows{{"工号", "姓名", "备注"}, {"1002", "李, 四", "说\"好\"\r\n第二行"}};
    // Cells are never turned into numbers, so 007 keeps its zeros.
    QTest::newRow("numbers stay as written") << QByteArray("ID,Phone\r\n007,13800138000\r\n")
                                             << Rows{{"ID", "Phone"}, {"007", "13800138000"}};
    // The empty line and the line holding only "," are both dropped, but the spaces around 1003
    // and 王五 are kept.
    QTest::newRow("blank rows skipped, blanks in a field kept")
        << QStringLiteral("工号,姓名\r\n\r\n,\r\n 1003 , 王五 \r\n").toUtf8()
        << Rows{{"工号", "姓名"}, {" 1003 ", " 王五 "}};
    // The separator is judged outside quotes: the commas in "a,b,c" are ignored and ';' is chosen.
    QTest::newRow("a comma in the first line's quotes does not choose the separator")
        << QStringLiteral("\"a,b,c\";x\r\n1;2\r\n").toUtf8() << Rows{{"a,b,c", "x"}, {"1", "2"}};
    QTest::newRow("sep= names the separator and is no row")
        << QStringLiteral("sep=;\r\n工号;姓名;部门\r\n1001;张三;财务部\r\n").toUtf8() << people;
    // The sep= line overrides the comma in "财务部,北京", which stays one cell.
    QTest::newRow("sep= names a tab against the commas it holds")
        << QStringLiteral("sep=\t\n工号\t姓名\t部门\n1001\t张三\t财务部,北京\n").toUtf8()
        << Rows{{"工号", "姓名", "部门"}, {"1001", "张三", "财务部,北京"}};
    // The unquoted ="000123" and the quoted "=""0042""" both yield just the text between the inner
    // quotes.
    QTest::newRow("=\"000123\" is a text, quoted or not")
        << QByteArray("ID,Code\r\n=\"000123\",\"=\"\"0042\"\"\"\r\n")
        << Rows{{"ID", "Code"}, {"000123", "0042"}};
    // The title's comma does not win over the semicolons below, and the title stays one cell.
    QTest::newRow("a title line above a table separated by semicolons")
        << QStringLiteral("2026年度员工名单, 人事部\r\n工号;姓名;部门\r\n1001;张三;财务部\r\n"
                          "1002;李四;销售部\r\n")
               .toUtf8()
        << Rows{{"2026年度员工名单, 人事部"},
                {"工号", "姓名", "部门"},
                {"1001", "张三", "财务部"},
                {"1002", "李四", "销售部"}};
    // Empty input is read as zero rows, not refused.
    QTest::newRow("empty") << QByteArray() << Rows{};
    // Wide text, with and without a byte-order mark, as "Unicode text" exports write it.
    const QString text = header + "\r\n1001,张三,财务部\r\n";
    const QList<std::pair<const char *, QStringConverter::Encoding>> wide{
        {"utf-16le", QStringConverter::Utf16LE},
        {"utf-16be", QStringConverter::Utf16BE},
        {"utf-32le", QStringConverter::Utf32LE},
        {"utf-32be", QStringConverter::Utf32BE}};
    // Each encoding adds two rows, named for instance "utf-16le with BOM" and "utf-16le without
    // BOM". WriteBom makes the encoder put a byte-order mark first.
    for (const auto &[name, encoding] : wide) {
        QStringEncoder withBom(encoding, QStringEncoder::Flag::WriteBom);
        QStringEncoder without(encoding);
        QTest::addRow("%s with BOM", name) << QByteArray(withBom.encode(text)) << people;
        QTest::addRow("%s without BOM", name) << QByteArray(without.encode(text)) << people;
    }
}

void TestCsvSheet::readsRowsAsExcelWritesThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QString error;
    const auto read = CsvSheet::read(bytes, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, rows);
}

void TestCsvSheet::unfinishedQuoteIsRefused()
{
    QString error;
    QVERIFY(!CsvSheet::read(QByteArray("a,b\r\n1,\"never\r\nends\r\n"), &error));
    // The row named is the one where the quote opens, counted from 1.
    QCOMPARE(error, QStringLiteral("表格第 2 行的引号没有结束"));

    // A quote on row 2 of a long sheet that never ends: refused once the field has run on
    // beyond any cell, long before it has taken the rest of the file.
    QByteArray longSheet = "a,b\r\n1,\"never\r\n";
    QList<qint64> reports;
    // The bytes after the open quote run well past kMaxFieldChars, so that limit, not the end of
    // the file, must stop the read.
    while (longSheet.size() < 3 * CsvSheet::kMaxFieldChars)
        longSheet += "1002,李四\r\n";
    // The row callback ignores rows, and the progress callback records each done count.
    QVERIFY(!CsvSheet::read(
        longSheet, [](qint64, QStringList &) {}, &error,
        [&reports](qint64 done, qint64) { reports.append(done); }));
    QCOMPARE(error, QStringLiteral("表格第 2 行的引号没有结束"));
    // A last report below half the file's size shows the read stopped early.
    QVERIFY(!reports.isEmpty() && reports.last() < longSheet.size() / 2);

    // A long quoted cell that ends is read whole, across the pieces the text is decoded in.
    const QString note = QString(40000, u'长') + QStringLiteral("\"\"结束");
    const QString sheet = "a,b\r\n1,\"" + note + "\"\r\n";
    // The same sheet is read as UTF-8 and as ANSI.
    for (const QByteArray &bytes : {sheet.toUtf8(), TextCodec::toAnsi(sheet)}) {
        const auto read = CsvSheet::read(bytes, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->value(1).value(1), QString(40000, u'长') + QStringLiteral("\"结束"));
    }
}

void TestCsvSheet::mixedEncodingsAreRefused()
{
    // Two exports pasted into one file: a UTF-8 half and an ANSI half.
    const QByteArray mixed = QStringLiteral("工号,姓名\r\n1001,张三丰\r\n").toUtf8() +
                             TextCodec::toAnsi(QStringLiteral("1002,李四光\r\n"));
    QString error;
    QVERIFY(!CsvSheet::read(mixed, &error));
    QCOMPARE(error, QStringLiteral("表格中混有不同的文字编码，请另存为 UTF-8 的 CSV 后再读取"));
    // An ANSI sheet alone is read as ANSI.
    QVERIFY(CsvSheet::read(TextCodec::toAnsi(QStringLiteral("工号,姓名\r\n1002,李四光\r\n"))));
}

void TestCsvSheet::rowsKeepTheirNumbers()
{
    // As a spreadsheet numbers them: blank rows counted, a quoted line break inside one row.
    QList<qint64> numbers;
    // The sep= line takes no number and the blank line is counted, so a is row 1 and b is row 3.
    // The quoted line break keeps b to one number, making c row 4.
    QVERIFY(CsvSheet::read(QByteArray("sep=,\r\na\r\n\r\nb,\"1\r\n2\"\r\nc\r\n"),
                           [&](qint64 number, QStringList &) { numbers.append(number); }));
    QCOMPARE(numbers, (QList<qint64>{1, 3, 4}));
}

QTEST_GUILESS_MAIN(TestCsvSheet)
#include "tst_csv_sheet.moc"
