/*
 * Tests the spreadsheet export of the draw record by building, recording or damaging workbook
 * bytes, then reading the first sheet back with Workbook::readFirstSheet or Workbook::readsBack
 * and checking either the cell texts and row layout or a refusal with an error. init gives every
 * case a fresh temporary directory. That directory is the scratch folder handed to Workbook::build
 * and also the home of the results file that Record::EventRecord writes next to its workbook and
 * journal. The record cases drive start, recordRound, recordRedraw, close and continueEvent, then
 * check the journal's stored row count and SHA-256 against the workbook on disk. Files hand-made
 * with libxlsxwriter and libzip, and a FaultPoints handler, produce failures the normal path
 * cannot.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>
#include <zip.h>

#include "platform/fault_points.h"
#include "platform/text_codec.h"
#include "record/event_record.h"
#include "record/workbook.h"
#include "record/workbook_reader.h"

using Journal::Winner;

// The workbook for Excel: written by the record, read back as a spreadsheet would.
class TestWorkbook : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and each data row, so every case starts in an
    // empty directory; replacing the pointer destroys the previous QTemporaryDir.
    void init();

    void hardTextsStayText_data();
    void hardTextsStayText();
    void rowsFollowTheResultsFile();
    void continuedEventExtendsTheWorkbook();
    void garbageIsRefusedWithAReason_data();
    void garbageIsRefusedWithAReason();
    void farCellsAreRefusedAsTheyAreMet_data();
    void farCellsAreRefusedAsTheyAreMet();
    void aWorkbookThatDoesNotReadBackIsNeverRecorded();

private:
    // Event header shared by the record cases; its poolSize of 30 matches the 30 names pool()
    // hands to continueEvent.
    static Journal::EventStart eventStart();
    static QStringList pool(); // "P0" … "P29"
    // Returns nullopt both when the file cannot be read and when its bytes do not parse; only a
    // parse failure prints its reason.
    std::optional<Workbook::Sheet> readBack(const QString &path) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWorkbook::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

Journal::EventStart TestWorkbook::eventStart()
{
    Journal::EventStart s;
    s.company = QStringLiteral("公司");
    s.activity = QStringLiteral("年会");
    s.loadTime = QStringLiteral("2026-12-10T10:00:00");
    s.headerTime = QStringLiteral("2026/12/10 10:00:00");
    s.counters = {1, 1, 2, 1, 1, 2, 1, 1, 3};
    s.rosterPath = QStringLiteral("/nowhere/r.vok");
    // Sixty-four characters, the length of a hex SHA-256 digest.
    s.rosterSha256 = QString(64, u'a');
    s.poolSize = 30;
    return s;
}

QStringList TestWorkbook::pool()
{
    QStringList list;
    for (int k = 0; k < 30; ++k)
        list.append(QStringLiteral("P%1").arg(k));
    return list;
}

std::optional<Workbook::Sheet> TestWorkbook::readBack(const QString &path) const
{
    const auto bytes = TextCodec::readFile(path);
    if (!bytes)
        return std::nullopt;
    QString error;
    auto sheet = Workbook::readFirstSheet(*bytes, &error);
    if (!sheet)
        qWarning() << error;
    return sheet;
}

void TestWorkbook::hardTextsStayText_data()
{
    QTest::addColumn<QString>("text");
    // Each row is a text a careless writer would change: digit strings a spreadsheet turns into
    // numbers (dropping leading zeros or digits past the fifteenth), a leading =, +, - or @ that
    // starts a formula, XML markup, control characters, the _xHHHH_ escape form of the workbook
    // XML, and a 5000-character name.
    QTest::newRow("phone number") << "13800138000";
    QTest::newRow("identity number") << "11010119900101123X";
    QTest::newRow("18 digits") << "110101199001011234";
    QTest::newRow("leading zeros") << "000123";
    QTest::newRow("formula") << "=1+1";
    QTest::newRow("plus") << "+86 139 0000 0000";
    QTest::newRow("minus") << "-5";
    QTest::newRow("at") << "@SUM(A1)";
    QTest::newRow("markup") << "<b>张三</b> & 李四";
    QTest::newRow("control character") << QString::fromUtf16(u"甲\u0001乙\t丙");
    QTest::newRow("looks escaped") << "_x0041_";
    QTest::newRow("looks escaped twice") << "_x005F_x0041_ _X004a_";
    QTest::newRow("long") << QString(5000, u'名');
}

void TestWorkbook::hardTextsStayText()
{
    QFETCH(QString, text);
    Journal::Entry round;
    round.level = 3;
    round.round = 1;
    round.time = QStringLiteral("2026-12-10T10:24:35");
    round.winners = {Winner{QStringLiteral("P1"), 1}, Winner{text, 2}};
    // The temporary directory is passed as the scratch folder, which the last check of this test
    // expects to be empty again afterwards.
    const auto bytes = Workbook::build(Workbook::rowsFor({round}), m_dir->path());
    QVERIFY(bytes);
    QString error;
    const auto sheet = Workbook::readFirstSheet(*bytes, &error);
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(sheet->name, QStringLiteral("中奖名单"));
    QCOMPARE(sheet->rows.size(), 3);
    // Row 0 is the header and row 1 is P1, so the text under test is in row 2; column 3 is the
    // winner column, as the header in rowsFollowTheResultsFile shows.
    const Workbook::Cell cell = sheet->rows[2][3];
    QCOMPARE(cell.text, text);
    QVERIFY(cell.isText);
    QVERIFY(!cell.isFormula);
    // Column 5 carries the round time, rewritten from the entry's ISO form into the slash form.
    QCOMPARE(sheet->rows[2][5].text, QStringLiteral("2026/12/10 10:24:35"));
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty()); // no scratch file left
}

void TestWorkbook::rowsFollowTheResultsFile()
{
    const QString results = m_dir->filePath(QStringLiteral("中奖名单 ― a.txt"));
    Record::EventRecord record;
    QVERIFY(record.start(results, eventStart()));
    // The workbook already exists once start returns, before any round is drawn.
    const auto empty = readBack(Workbook::pathFor(results));
    QVERIFY(empty);
    QCOMPARE(empty->rows.size(), 1); // the header only, from the load on

    QVERIFY(record.recordRound(3, 1, {Winner{"  P0", 0}, Winner{"P1", 1}, Winner{"P2", 2}}));
    // Each redraw keeps the replaced winner's row and appends the new one, so three winners and
    // two redraws give five data rows numbered 1 to 5.
    QVERIFY(record.recordRedraw(3, 1, {Winner{"P1", 1}}, {Winner{"P7", 7}}));
    QVERIFY(record.recordRedraw(3, 1, {Winner{"P7", 7}}, {Winner{"P8", 8}}));
    record.close();

    const auto sheet = readBack(Workbook::pathFor(results));
    QVERIFY(sheet);
    QList<QStringList> rows;
    for (const QList<Workbook::Cell> &row : sheet->rows) {
        QStringList cells;
        // Rows are padded to five columns so that a row read back shorter than the header, with
        // empty trailing cells, still compares equal.
        for (int c = 0; c < 5; ++c)
            cells.append(c < row.size() ? row[c].text : QString());
        rows.append(cells);
    }
    QCOMPARE(rows, (QList<QStringList>{
                       {"奖项", "轮次", "序号", "中奖者", "说明"},
                       {"三等奖", "1", "1", "P0", ""}, // as the file holds it: blanks trimmed
                       // An absent winner's own row says so; no row is added for them.
                       {"三等奖", "1", "2", "P1", "未到场"},
                       {"三等奖", "1", "3", "P2", ""},
                       {"三等奖", "1", "4", "P7", "补抽，未到场"},
                       {"三等奖", "1", "5", "P8", "补抽"},
                   }));
    const Journal::History h =
        Journal::read(*TextCodec::readFile(Journal::journalPathFor(results)));
    // The journal counts the five data rows, not the header, and its hash must be of the final
    // file.
    QCOMPARE(h.workbookRows, 5);
    QCOMPARE(h.workbookSha256,
             Journal::sha256Hex(*TextCodec::readFile(Workbook::pathFor(results))));
}

void TestWorkbook::continuedEventExtendsTheWorkbook()
{
    const QString results = m_dir->filePath(QStringLiteral("中奖名单 ― a.txt"));
    {
        Record::EventRecord record;
        QVERIFY(record.start(results, eventStart()));
        // This record leaves scope without close(), and the test relies on findUnfinished still
        // finding the event afterwards.
        QVERIFY(record.recordRound(3, 1, {Winner{"P0", 0}, Winner{"P1", 1}, Winner{"P2", 2}}));
    }
    // Killed after the next round's block, before the workbook caught up.
    const QByteArray stale = *TextCodec::readFile(Workbook::pathFor(results));
    {
        Record::EventRecord record;
        const auto event = Record::findUnfinished(m_dir->path());
        QVERIFY(event);
        QVERIFY(record.continueEvent(*event, pool()));
        // The continued event adds round 2, so the journal now holds six data rows while the stale
        // bytes hold three.
        QVERIFY(record.recordRound(3, 2, {Winner{"P3", 3}, Winner{"P4", 4}, Winner{"P5", 5}}));
    }
    QFile file(Workbook::pathFor(results));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Putting the three-row copy back makes the workbook lag behind the journal.
    file.write(stale);
    file.close();

    Record::EventRecord record;
    const auto event = Record::findUnfinished(m_dir->path());
    QVERIFY(event);
    // Continuing must rebuild the workbook from the journal: a header plus six rows, the last
    // being P5 of round 2.
    QVERIFY(record.continueEvent(*event, pool()));
    const auto sheet = readBack(Workbook::pathFor(results));
    QVERIFY(sheet);
    QCOMPARE(sheet->rows.size(), 1 + 6);
    QCOMPARE(sheet->rows[6][3].text, QStringLiteral("P5"));
    QCOMPARE(sheet->rows[6][1].text, QStringLiteral("2"));
}

void TestWorkbook::garbageIsRefusedWithAReason_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("empty") << 0;
    QTest::newRow("cut in half") << 1;
    QTest::newRow("not a zip") << 2;
    QTest::newRow("a byte flipped inside") << 3;
    QTest::newRow("a sheet claiming 400 MB") << 4;
}

void TestWorkbook::garbageIsRefusedWithAReason()
{
    QFETCH(int, damage);
    Journal::Entry round;
    round.level = 1;
    round.round = 1;
    round.winners = {Winner{QStringLiteral("P1"), 1}};
    QByteArray bytes = *Workbook::build(Workbook::rowsFor({round}), m_dir->path());
    if (damage == 0)
        bytes.clear();
    if (damage == 1)
        bytes.truncate(bytes.size() / 2);
    if (damage == 2)
        bytes = QByteArrayLiteral("PK\x03\x04 this is not a workbook");
    if (damage == 3)
        bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x5a);
    if (damage == 4) {
        // The central directory's uncompressed size of the sheet, which a reader would allocate.
        const qsizetype entry = bytes.indexOf(QByteArrayLiteral("PK\x01\x02"));
        // Searching from the first central directory entry skips the local header's copy of the
        // same name, which comes earlier in the file.
        const qsizetype sheetName = bytes.indexOf("xl/worksheets/sheet1.xml", entry);
        QVERIFY(entry >= 0 && sheetName > 0);
        // Searching backwards from the name finds the central header that owns it.
        const qsizetype header = bytes.lastIndexOf(QByteArrayLiteral("PK\x01\x02"), sheetName);
        // 400 × 1024 × 1024 = 419,430,400 bytes, written into offset 24 of that header least
        // significant byte first.
        const quint32 claimed = 400u * 1024 * 1024;
        for (int k = 0; k < 4; ++k)
            bytes[header + 24 + k] = char((claimed >> (8 * k)) & 0xff);
    }
    QString error;
    const auto sheet = Workbook::readFirstSheet(bytes, &error);
    // Only the flipped-byte row may still parse; the other four must fail with a message.
    if (damage == 3 && sheet) {
        // A flip in a stored name or padding can leave a readable sheet: then it must still
        // be ours to compare, which the verifier does row by row.
        QVERIFY(!sheet->rows.isEmpty());
        return;
    }
    QVERIFY(!sheet);
    QVERIFY(!error.isEmpty());
}

void TestWorkbook::aWorkbookThatDoesNotReadBackIsNeverRecorded()
{
    // One data row: level text, round 1, sequence 1, winner P1 and two empty fields.
    const QList<Workbook::Row> rows{{QStringLiteral("三等奖"), 1, 1, QStringLiteral("P1"), {}, {}}};
    const std::optional<QByteArray> bytes = Workbook::build(rows, m_dir->path());
    QVERIFY(bytes);
    QVERIFY(Workbook::readsBack(*bytes, rows));
    // The same bytes must fail against a different expected list, here an empty one.
    QVERIFY(!Workbook::readsBack(*bytes, {}));

    // What a full temporary folder made of it: the package with its members empty.
    const QString path = m_dir->filePath(QStringLiteral("empty.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*bytes);
    file.close();
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    QVERIFY(zip);
    // Every member of the package is replaced by a zero-length buffer, while the entry names stay.
    for (zip_int64_t k = 0; k < zip_get_num_entries(zip, 0); ++k) {
        zip_source_t *empty = zip_source_buffer(zip, nullptr, 0, 0);
        QVERIFY(zip_file_replace(zip, zip_uint64_t(k), empty, 0) == 0);
    }
    QVERIFY(zip_close(zip) == 0);
    QVERIFY(!Workbook::readsBack(*TextCodec::readFile(path), rows));

    // A workbook that could not be made is never recorded: the journal keeps the last good one.
    Record::EventRecord record;
    const QString results = m_dir->filePath(QStringLiteral("中奖名单 ― a.txt"));
    QVERIFY(record.start(results, eventStart()));
    // The handler answers true only for the workbook-build point, so that step fails and every
    // other point runs normally.
    FaultPoints::setHandler(
        [](const char *point) { return QByteArray(point) == "workbook-build"; });
    // The round is still recorded; only the workbook update is refused.
    QVERIFY(record.recordRound(3, 1, {Winner{"P1", 1}, Winner{"P2", 2}, Winner{"P3", 3}}));
    FaultPoints::setHandler(nullptr);
    record.close();
    // The failure is reported only after close, through takeWorkbookFailure.
    QVERIFY(record.takeWorkbookFailure());
    const Journal::History h =
        Journal::read(*TextCodec::readFile(Journal::journalPathFor(results)));
    QVERIFY2(h.isSound(), qPrintable(h.error));
    QCOMPARE(h.workbookRows, 0); // the start's empty workbook, not one with the round
    QCOMPARE(h.workbookSha256,
             Journal::sha256Hex(*TextCodec::readFile(Workbook::pathFor(results))));
}

QTEST_GUILESS_MAIN(TestWorkbook)
void TestWorkbook::farCellsAreRefusedAsTheyAreMet_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Both far cells fit inside a spreadsheet's own limits of 16,384 columns and 1,048,576 rows,
    // so the file itself is valid.
    QTest::newRow("a far column") << 1 << 16000;
    QTest::newRow("a far row") << 1000000 << 1;
}

void TestWorkbook::farCellsAreRefusedAsTheyAreMet()
{
    QFETCH(int, row);
    QFETCH(int, column);
    // A small workbook that, read without bounds, would make a million rows or 16,000 cells.
    const QString path = m_dir->filePath(QStringLiteral("far.xlsx"));
    // libxlsxwriter writes the file at this path only when workbook_close runs.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "中奖名单");
    worksheet_write_string(sheet, 0, 0, "奖项", nullptr);
    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), "x", nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    const QByteArray bytes = *TextCodec::readFile(path);
    // Without an error string and with the default bounds, the far cell is accepted.
    QVERIFY(Workbook::readFirstSheet(bytes, nullptr)); // a valid workbook as such

    Workbook::Bounds bounds;
    // Bounds of 20 rows and 6 columns lie far below both the far row and the far column, so
    // reading must stop with a reason.
    bounds.rows = 20;
    bounds.columns = 6;
    QString error;
    QVERIFY(!Workbook::readFirstSheet(bytes, &error, bounds));
    QVERIFY(!error.isEmpty());
}

#include "tst_workbook.moc"
