// HR's sheet read into the pool, in a process of its own, as 读取验证数据 reads it:
//   sheet_load_probe make DIR COUNT   writes 名单.xlsx, 名单.csv and 名单.vok of the same people
//                                      (工号, 姓名, 部门, 类别; the .vok holds "工号 姓名")
//   sheet_load_probe load FILE        reads it by its bytes, makes the pool of 工号 + 姓名 with
//                                      the 类别 rules, and prints the time and the memory it took
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include "platform/text_codec.h"
#include "roster/roster.h"
#include "roster/roster_sheet.h"

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Person
{
    QString id, name, department, group;
};

Person person(int k)
{
    static const QStringList names = {QStringLiteral("张伟明"), QStringLiteral("李秀英"),
                                      QStringLiteral("王晓东"), QStringLiteral("刘雨涵")};
    return {QString::number(10000000 + k), names[k % names.size()],
            QStringLiteral("第%1事业部").arg(k % 40),
            k % 5 == 0 ? QStringLiteral("外包") : QStringLiteral("正式")};
}

int make(const QString &dir, int count)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE; // shared strings, as Excel saves a sheet
    lxw_workbook *book = workbook_new_opt(
        QFile::encodeName(dir + QStringLiteral("/名单.xlsx")).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "名单");
    const char *header[] = {"工号", "姓名", "部门", "类别"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    QString csv = QStringLiteral("工号,姓名,部门,类别\r\n");
    QString vok;
    for (int k = 1; k <= count; ++k) {
        const Person p = person(k);
        worksheet_write_number(sheet, lxw_row_t(k), 0, p.id.toDouble(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(k), 1, p.name.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(k), 2, p.department.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(k), 3, p.group.toUtf8().constData(), nullptr);
        csv += p.id + u',' + p.name + u',' + p.department + u',' + p.group + QStringLiteral("\r\n");
        vok += p.id + u' ' + p.name + QStringLiteral("\r\n");
    }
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

int load(const QString &path)
{
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    const std::optional<QByteArray> bytes = TextCodec::readFile(path);
    if (!bytes)
        return 1;
    const RosterSheet::Classified what = RosterSheet::classify(*bytes, path);
    if (!what.refusal.isEmpty())
        return 1;
    qsizetype pool = 0;
    qsizetype eligible = 0;
    if (what.kind == Roster::Source::Kind::Vok) {
        pool = Roster::buildPool(*bytes).entries.size();
        eligible = pool;
    } else {
        QString error;
        const std::optional<RosterSheet::Table> table =
            RosterSheet::readTable(*bytes, what.kind, -1, &error);
        if (!table) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        Roster::Source source = RosterSheet::firstChoice(*table);
        source.kind = what.kind;
        const RosterSheet::Pool sheetPool = RosterSheet::poolOf(*table, source);
        Roster::PrizeRules rules;
        rules.excluded[0] = {QStringLiteral("外包")};
        const std::vector<quint8> masks = RosterSheet::mayWinMasks(sheetPool.groups, rules);
        std::vector<qint32> origins(size_t(sheetPool.entries.size()));
        for (size_t k = 0; k < origins.size(); ++k)
            origins[k] = qint32(k);
        pool = sheetPool.entries.size();
        eligible = RosterSheet::eligibleCount(origins, masks, 1);
    }
    const qint64 ms = clock.elapsed();
    std::printf("%-6s pool %lld, 一等奖 eligible %lld: load %lld ms, memory +%ld MB\n",
                qPrintable(path.section(u'.', -1)), static_cast<long long>(pool),
                static_cast<long long>(eligible), static_cast<long long>(ms),
                (peakKilobytes() - before) / 1024);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "make")
        return make(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc == 3 && QByteArray(argv[1]) == "load")
        return load(QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: %s make DIR COUNT | load FILE\n", argv[0]);
    return 2;
}
