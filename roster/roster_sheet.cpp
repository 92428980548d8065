#include "roster/roster_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "platform/text_codec.h"
#include "platform/zip_archive.h"
#include "roster/csv_sheet.h"
#include "roster/roster.h"
#include "roster/xlsx_reader.h"

namespace RosterSheet {

namespace {

constexpr QChar kCellSeparator = QChar(0x1F);
constexpr int kDuplicatesShown = 5;

bool isOleCompound(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
}

bool isZip(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayLiteral("PK\x03\x04")) ||
           bytes.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

// A row's cells as one text; none when every cell is blank.
std::optional<QString> joinedRow(QStringList &cells)
{
    bool blank = true;
    for (QString &cell : cells) {
        cell.replace(kCellSeparator, u' ');
        blank = blank && cell.trimmed().isEmpty();
    }
    if (blank)
        return std::nullopt;
    return cells.join(kCellSeparator);
}

int indexOfAny(const QStringList &header, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *name : names) {
        for (qsizetype c = 0; c < header.size(); ++c) {
            if (header[c].trimmed().compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
                return int(c);
        }
    }
    return -1;
}

} // namespace

Classified classify(const QByteArray &bytes, const QString &path)
{
    using Kind = Roster::Source::Kind;
    const QString name = QDir::toNativeSeparators(path);
    if (isZip(bytes)) {
        const ZipArchive archive(bytes);
        if (!archive.isOpen())
            return {Kind::Xlsx, QStringLiteral("表格文件已损坏，无法读取：") + name};
        if (!archive.hasMember("xl/workbook.xml"))
            return {Kind::Xlsx, QStringLiteral("这不是名单文件：") + name};
        return {Kind::Xlsx, QString()};
    }
    if (isOleCompound(bytes)) {
        // Excel keeps an encrypted workbook in the old compound container, named streams inside.
        const QByteArray encrypted =
            QByteArray::fromRawData(reinterpret_cast<const char *>(u"EncryptionInfo"), 14 * 2);
        if (bytes.contains(encrypted))
            return {Kind::Xlsx,
                    QStringLiteral("表格已设置密码，请在 Excel 中取消密码并另存后再读取：") + name};
        return {Kind::Xlsx, QStringLiteral("请将表格另存为 .xlsx 或 .csv 后再读取")};
    }
    const TextCodec::Encoding encoding = TextCodec::detectEncoding(bytes);
    const bool utf16 =
        encoding == TextCodec::Encoding::Utf16Le || encoding == TextCodec::Encoding::Utf16Be;
    if (!utf16 && bytes.contains('\0'))
        return {Kind::Vok, QStringLiteral("这不是名单文件：") + name};
    if (QFileInfo(path).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0)
        return {Kind::Csv, QString()};
    return {Kind::Vok, QString()};
}

QStringList Table::cells(qsizetype row) const
{
    return rows[row].split(kCellSeparator);
}

int Table::columnCount() const
{
    qsizetype columns = 0;
    for (const QString &row : rows)
        columns = std::max(columns, row.count(kCellSeparator) + 1);
    return int(columns);
}

std::optional<Table> readTable(const QByteArray &bytes, Roster::Source::Kind kind, int sheet,
                               QString *error,
                               const std::function<void(qint64 done, qint64 total)> &progress)
{
    Table table;
    auto append = [&table](QStringList &cells) {
        if (std::optional<QString> row = joinedRow(cells))
            table.rows.append(std::move(*row));
    };
    if (kind == Roster::Source::Kind::Xlsx) {
        const XlsxReader::Book book(bytes);
        if (!book.error().isEmpty()) {
            if (error)
                *error = book.error();
            return std::nullopt;
        }
        table.sheetNames = book.sheetNames();
        table.sheet = sheet;
        QStringList cells;
        const bool read = book.readSheet(
            sheet, XlsxReader::Bounds(),
            [&](qint64, QList<XlsxReader::Cell> &row) {
                cells.clear();
                for (const XlsxReader::Cell &cell : row)
                    cells.append(book.displayText(cell));
                append(cells);
                return true;
            },
            error, progress);
        if (!read)
            return std::nullopt;
    } else if (!CsvSheet::read(bytes, append, error, progress)) {
        return std::nullopt;
    }
    if (table.rows.size() < 2) {
        if (error)
            *error = QStringLiteral("表格中没有名单（除标题行外没有内容）");
        return std::nullopt;
    }
    return table;
}

Pool poolOf(const Table &table, const Roster::Source &source)
{
    Pool pool;
    pool.header = table.header();
    QList<int> columns = source.textColumns;
    std::sort(columns.begin(), columns.end());
    QSet<QString> ids;
    QStringList duplicates;
    bool moreDuplicates = false;
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const QStringList cells = table.cells(r);
        QStringList parts;
        for (int c : columns) {
            const QString part = cells.value(c).trimmed();
            if (!part.isEmpty())
                parts.append(part);
        }
        if (parts.isEmpty())
            continue; // nobody to draw on this row
        if (source.idColumn >= 0) {
            const QString id = cells.value(source.idColumn).trimmed();
            if (!id.isEmpty() && ids.contains(id) && !duplicates.contains(id)) {
                if (duplicates.size() < kDuplicatesShown)
                    duplicates.append(id);
                else
                    moreDuplicates = true;
            }
            ids.insert(id);
        }
        pool.entries.append(parts.join(u' '));
        pool.groups.append(source.groupColumn >= 0 ? cells.value(source.groupColumn).trimmed()
                                                   : QString());
    }
    if (!duplicates.isEmpty()) {
        pool.entries.clear();
        pool.groups.clear();
        pool.error = QStringLiteral("工号重复：") + duplicates.join(QStringLiteral("、")) +
                     (moreDuplicates ? QStringLiteral(" 等") : QString());
    }
    return pool;
}

Pool poolOf(const QByteArray &bytes, const Roster::Source &source)
{
    if (!source.isSheet()) {
        Pool pool;
        pool.entries = Roster::poolEntries(bytes);
        return pool;
    }
    QString error;
    const std::optional<Table> table = readTable(bytes, source.kind, source.sheet, &error);
    if (!table) {
        Pool pool;
        pool.error = error;
        return pool;
    }
    return poolOf(*table, source);
}

std::vector<quint8> mayWinMasks(const QStringList &groups, const Roster::PrizeRules &rules)
{
    std::vector<quint8> masks;
    if (rules.isEmpty() || groups.isEmpty())
        return masks;
    masks.reserve(size_t(groups.size()));
    for (const QString &group : groups) {
        quint8 mask = 0;
        for (int level = 1; level <= 3; ++level)
            mask |= rules.mayWin(level, group) ? quint8(1u << (level - 1)) : 0;
        masks.push_back(mask);
    }
    return masks;
}

namespace {

bool mayWin(const std::vector<quint8> &masks, qint32 origin, int level)
{
    return masks.empty() ||
           (size_t(origin) < masks.size() && (masks[size_t(origin)] >> (level - 1)) & 1u);
}

} // namespace

qint32 eligibleCount(const std::vector<qint32> &origins, const std::vector<quint8> &masks,
                     int level)
{
    if (masks.empty())
        return qint32(origins.size());
    qint32 count = 0;
    for (qint32 origin : origins)
        count += mayWin(masks, origin, level) ? 1 : 0;
    return count;
}

std::vector<qint32> eligiblePositions(const std::vector<qint32> &origins,
                                      const std::vector<quint8> &masks, int level)
{
    std::vector<qint32> positions;
    positions.reserve(origins.size());
    for (size_t k = 0; k < origins.size(); ++k) {
        if (mayWin(masks, origins[k], level))
            positions.push_back(qint32(k));
    }
    return positions;
}

Roster::Source firstChoice(const QStringList &header)
{
    Roster::Source source;
    source.idColumn = indexOfAny(header, {u"工号", u"员工号", u"员工编号", u"编号", u"ID"});
    const int name = indexOfAny(header, {u"姓名", u"名字", u"Name"});
    if (source.idColumn >= 0)
        source.textColumns.append(source.idColumn);
    if (name >= 0)
        source.textColumns.append(name);
    if (source.textColumns.isEmpty())
        source.textColumns.append(0);
    std::sort(source.textColumns.begin(), source.textColumns.end());
    source.groupColumn = indexOfAny(header, {u"类别", u"组别", u"类型"});
    return source;
}

} // namespace RosterSheet

namespace Roster {

QString kindName(Source::Kind kind)
{
    switch (kind) {
    case Source::Kind::Xlsx:
        return QStringLiteral("xlsx");
    case Source::Kind::Csv:
        return QStringLiteral("csv");
    default:
        return QStringLiteral("vok");
    }
}

} // namespace Roster
