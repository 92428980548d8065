// HR's sheet read into the pool, in a process of its own, as 读取验证数据 reads it:
//   sheet_load_probe make DIR COUNT   writes 名单.xlsx (by libxlsxwriter, shared strings, as
//                                      Excel saves), 名单-inline.xlsx (inline strings and a title
//                                      row, as export programs write), 名单.csv and 名单.vok of the
//                                      same people (工号, 姓名, 部门, 类别; the .vok holds "工号
//                                      姓名")
//   sheet_load_probe quote DIR MB     writes 名单-引号.csv of MB megabytes whose quote on row 2
//                                      never ends
//   sheet_load_probe load FILE        reads it by its bytes, makes the pool of 工号 + 姓名 with
//                                      the 类别 rules, and prints the time and the memory it took
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>
#include <zip.h>

#include "platform/text_codec.h"
#include "roster/roster.h"
#include "roster/roster_sheet.h"

namespace {

// ru_maxrss is a high-water mark, printed here as kilobytes divided by 1024. A before/after
// difference shows only growth past the earlier peak, never memory given back.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One generated person, shared by every writer so that all the files hold the same people in the
// same order.
struct Person
{
    QString id, name, department, group;
};

// Generates the same person for the same k. For k = 1 this gives id 10000001, names[1] 李秀英, 第1事业部
// and 正式. Every fifth k (5, 10, …) is 外包, so 2,000 of 10,000 people are 外包.
Person person(int k)
{
    static const QStringList names = {QStringLiteral("张伟明"), QStringLiteral("李秀英"),
                                      QStringLiteral("王晓东"), QStringLiteral("刘雨涵")};
    return {QString::number(10000000 + k), names[k % names.size()],
            QStringLiteral("第%1事业部").arg(k % 40),
            k % 5 == 0 ? QStringLiteral("外包") : QStringLiteral("正式")};
}

// The other writer: parts put together as an export program does, each text inline, a title
// above the header.
bool writeInline(const QString &path, int count)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Builds one inline-string cell: t="inlineStr" with the text in <is><t>, as UTF-8.
    auto text = [](const QByteArray &ref, const QString &value) {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + value.toUtf8() + "</t></is></c>";
    };
    // Row 1 holds only a title and row 2 the header, so the reader must find the header below the
    // first row.
    QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData><row r=\"1\">" +
        text("A1", QStringLiteral("2026年度员工名单")) + "</row><row r=\"2\">" +
        text("A2", QStringLiteral("工号")) + text("B2", QStringLiteral("姓名")) +
        text("C2", QStringLiteral("部门")) + text("D2", QStringLiteral("类别")) + "</row>";
    for (int k = 1; k <= count; ++k) {
        const Person p = person(k);
        // Data starts at row 3: person k goes to row k + 2.
        const QByteArray r = QByteArray::number(k + 2);
        // The id is a plain numeric <v> cell with no t attribute, while the other three columns
        // are inline text.
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + p.id.toUtf8() + "</v></c>" +
                 text("B" + r, p.name) + text("C" + r, p.department) + text("D" + r, p.group) +
                 "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // The package is the root relationships pointing to the workbook, the workbook listing one
    // sheet 名单 as r1, and that relationship pointing to sheet1.xml.
    const QList<std::pair<QByteArray, QByteArray>> parts{
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                        "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"r1\" "
                        "Type=\"" +
                            rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                            "</Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + " xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"名单\" sheetId=\"1\" r:id=\"r1\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"r1\" Type=\"" +
             rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    // ZIP_TRUNCATE replaces an existing archive at the path. On failure zip_open returns null and
    // sets error.
    int error = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // With freep 0, zip_source_buffer does not take the bytes. libzip reads them at zip_close, so
    // parts must outlive that call, which it does because it lives until return.
    for (const auto &[name, bytes] : parts)
        zip_file_add(archive, name.constData(),
                     zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0),
                     ZIP_FL_ENC_UTF_8);
    // The archive is written only at zip_close, so its result decides success.
    return zip_close(archive) == 0;
}

// Writes the four files of the same count people. The inline workbook comes first, and the
// function returns 1 at the first failure.
int make(const QString &dir, int count)
{
    if (!writeInline(dir + QStringLiteral("/名单-inline.xlsx"), count))
        return 1;
    lxw_workbook_options options{};
    // With constant_memory off, libxlsxwriter keeps each text in the shared-strings table.
    options.constant_memory = LXW_FALSE; // shared strings, as Excel saves a sheet
    lxw_workbook *book = workbook_new_opt(
        QFile::encodeName(dir + QStringLiteral("/名单.xlsx")).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "名单");
    // The header is row 0, so person k lands on row k.
    const char *header[] = {"工号", "姓名", "部门", "类别"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    QString csv = QStringLiteral("工号,姓名,部门,类别\r\n");
    QString vok;
    for (int k = 1; k <= count; ++k) {
        const Person p = person(k);
        // Ids from 10000001 upward are integers that a double holds exactly.
        worksheet_write_number(sheet, lxw_row_t(k), 0, p.id.toDouble(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(k), 1, p.name.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(k), 2, p.department.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(k), 3, p.group.toUtf8().constData(), nullptr);
        // The CSV is built in memory with CRLF endings and no quoting. No generated field holds a
        // comma or quote.
        csv += p.id + u',' + p.name + u',' + p.department + u',' + p.group + QStringLiteral("\r\n");
        // The .vok holds "工号 姓名" per line and is encoded by TextCodec::toAnsi rather than UTF-8.
        vok += p.id + u' ' + p.name + QStringLiteral("\r\n");
    }
    // libxlsxwriter writes the file at workbook_close. A failure returns before the CSV and .vok
    // are written.
    if (workbook_close(book) != LXW_NO_ERROR)
        return 1;
    QFile csvFile(dir + QStringLiteral("/名单.csv"));
    QFile vokFile(dir + QStringLiteral("/名单.vok"));
    if (!csvFile.open(QIODevice::WriteOnly) || !vokFile.open(QIODevice::WriteOnly))
        return 1;
    csvFile.write(csv.toUtf8());
    vokFile.write(TextCodec::toAnsi(vok));
    return 0;
}

// Row 2 opens a quote after its id that never closes. A CSV reader that honours quotes then finds
// every later byte inside that one field.
int unclosedQuote(const QString &dir, int megabytes)
{
    QFile file(dir + QStringLiteral("/名单-引号.csv"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(
        QStringLiteral("工号,姓名,部门,类别\r\n10000001,\"张伟明,第1事业部,正式\r\n").toUtf8());
    QByteArray block;
    // Builds a block of well-formed rows from person 2 until it reaches at least 1 MiB, so it ends
    // slightly over. Writing it megabytes times makes a file of a little more than that many MiB.
    for (int k = 2; block.size() < (1 << 20); ++k) {
        const Person p = person(k);
        block +=
            (p.id + u',' + p.name + u',' + p.department + u',' + p.group + QStringLiteral("\r\n"))
                .toUtf8();
    }
    for (int m = 0; m < megabytes; ++m)
        file.write(block);
    return 0;
}

// Times the whole path from the file's bytes to the eligible count. Memory is the rise of the
// process peak over that span.
int load(const QString &path)
{
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    // An empty optional, when the file can't be read, returns 1 with nothing printed.
    const std::optional<QByteArray> bytes = TextCodec::readFile(path);
    if (!bytes)
        return 1;
    // classify decides the kind from the bytes and the path. A non-empty refusal ends the run with
    // 1.
    const RosterSheet::Classified what = RosterSheet::classify(*bytes, path);
    if (!what.refusal.isEmpty())
        return 1;
    qsizetype pool = 0;
    qsizetype eligible = 0;
    // A .vok pool is built straight from the bytes, and every entry counts as eligible.
    if (what.kind == Roster::Source::Kind::Vok) {
        pool = Roster::buildPool(*bytes).entries.size();
        eligible = pool;
    } else {
        QString error;
        const std::optional<RosterSheet::Table> table =
            RosterSheet::readTable(*bytes, what.kind, -1, &error);
        if (!table) {
            // A refusal costs time and memory too: an unclosed quote must not take the rest
            // of the file into memory before it is refused.
            std::printf("%-13s refused (%s): %lld ms, memory +%ld MB\n",
                        qPrintable(QFileInfo(path).fileName()), qPrintable(error),
                        static_cast<long long>(clock.elapsed()), (peakKilobytes() - before) / 1024);
            return 0;
        }
        // Starts from firstChoice's column choice for the table and sets the kind to the one
        // classify found.
        Roster::Source source = RosterSheet::firstChoice(*table);
        source.kind = what.kind;
        const RosterSheet::Pool sheetPool = RosterSheet::poolOf(*table, source);
        Roster::PrizeRules rules;
        // Excludes the group 外包 under rule slot 0. In the generated people one in five belongs to
        // it.
        rules.excluded[0] = {QStringLiteral("外包")};
        const std::vector<quint8> masks = RosterSheet::mayWinMasks(sheetPool.groups, rules);
        // Identity origins: pool entry k comes from sheet row position k.
        std::vector<qint32> origins(size_t(sheetPool.entries.size()));
        for (size_t k = 0; k < origins.size(); ++k)
            origins[k] = qint32(k);
        pool = sheetPool.entries.size();
        // Counts the entries that may win at level 1, which is printed as 一等奖.
        eligible = RosterSheet::eligibleCount(origins, masks, 1);
    }
    const qint64 ms = clock.elapsed();
    std::printf("%-13s pool %lld, 一等奖 eligible %lld: load %lld ms, memory +%ld MB\n",
                qPrintable(QFileInfo(path).fileName()), static_cast<long long>(pool),
                static_cast<long long>(eligible), static_cast<long long>(ms),
                (peakKilobytes() - before) / 1024);
    return 0;
}

} // namespace

// Each command needs an exact argument count. Anything else prints the usage and returns 2. A
// QCoreApplication is enough, since nothing here draws.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "make")
        return make(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc == 4 && QByteArray(argv[1]) == "quote")
        return unclosedQuote(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc == 3 && QByteArray(argv[1]) == "load")
        return load(QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: %s make DIR COUNT | quote DIR MB | load FILE\n", argv[0]);
    return 2;
}
