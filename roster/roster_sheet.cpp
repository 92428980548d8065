/*
 * Reads a roster file into a table and turns it into the draw's pool. classify looks only at the
 * bytes and the suffix to pick a reader (workbook, CSV or plain roster) or to give a refusal.
 * readTable reads one workbook sheet, or the CSV, into a Table: each row is one string of cells
 * joined by kCellSeparator, reading stops at the size bound, and findHeader guesses the header
 * row. poolOf then uses a Roster::Source to build one entry per person, with IDs, groups and
 * photos in parallel lists. mayWinMasks and the eligible functions filter loaded positions by
 * prize level.
 */
#include "roster/roster_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "platform/text_codec.h"
#include "platform/zip_archive.h"
#include "roster/csv_sheet.h"
#include "roster/roster.h"
#include "roster/sheet_choice.h"
#include "roster/sheet_limits.h"
#include "roster/xlsx_package.h"
#include "roster/xlsx_reader.h"

namespace RosterSheet {

namespace {

// Rows hold their cells joined by this character. joinedRow first turns any copy of it inside a
// cell into a space, so splitting a row gives back its cells.
constexpr QChar kCellSeparator = QChar(0x1F);
// Only the first five duplicate IDs are named in the error; further ones add just a trailing mark.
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

// A spreadsheet in a zip that is no .xlsx: .xlsb keeps its workbook in binary parts, .ods names
// its type in "mimetype", .numbers keeps an index of binary parts.
bool isOtherSpreadsheet(const ZipArchive &archive, const QByteArray &workbook,
                        const QString &suffix)
{
    if (workbook.toLower().endsWith(".bin") || archive.hasMember("xl/workbook.bin") ||
        archive.hasMember("Index/Document.iwa"))
        return true;
    if (const auto type = archive.member("mimetype");
        type && type->startsWith("application/vnd.oasis.opendocument"))
        return true;
    // With no workbook part found, the suffix alone decides. An .xlsb, .ods or .numbers name is
    // told to save again; any other name is refused in classify as no roster.
    return workbook.isEmpty() && (suffix == u"xlsb" || suffix == u"ods" || suffix == u"numbers");
}

// An HTML table (or an Excel 2003 XML sheet) saved with a spreadsheet's name: no roster text.
bool isWebPage(const QByteArray &bytes)
{
    // Only the first 1024 bytes are looked at, lowercased and trimmed, so a page that starts with
    // white space is still recognised.
    QByteArray start = bytes.left(1024).toLower();
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    start = start.trimmed();
    return start.startsWith("<!doctype html") || start.startsWith("<html") ||
           start.startsWith("<table") || start.startsWith("mime-version:") ||
           (start.startsWith("<?xml") &&
            (start.contains("<html") || start.contains("urn:schemas-microsoft-com:office")));
}

// A row's cells as one text; none when every cell is blank.
std::optional<QString> joinedRow(QStringList &cells)
{
    // The caller's cells are changed in place. The row is blank only when every cell trims to
    // empty.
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
            // Names are tried in priority order, and the first name to match any column wins, not
            // the leftmost column. Example: "编号" in column 0 and "工号" in column 3 give 3.
            if (header[c].trimmed().compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
                return int(c);
        }
    }
    return -1;
}

int idColumnOf(const QStringList &header)
{
    return indexOfAny(header, {u"工号", u"员工号", u"员工编号", u"编号", u"ID"});
}

int nameColumnOf(const QStringList &header)
{
    return indexOfAny(header, {u"姓名", u"名字", u"Name"});
}

} // namespace

Classified classify(const QByteArray &bytes, const QString &path)
{
    using Kind = Roster::Source::Kind;
    const QString name = QDir::toNativeSeparators(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString saveAs = QStringLiteral("请在表格程序中另存为 .xlsx 或 .csv 后再读取");
    static const QStringList sheetSuffixes{"xlsx", "xlsm", "xls", "xlsb", "ods", "numbers", "csv"};
    // Only a sheet suffix makes an empty file an error. An empty file with any other suffix falls
    // through every check below and is classified as a plain roster.
    if (bytes.isEmpty() && sheetSuffixes.contains(suffix)) // an empty .vok stays what it was
        return {suffix == u"csv" ? Kind::Csv : Kind::Xlsx,
                QStringLiteral("表格文件是空的（0 字节）：") + name};
    if (isZip(bytes)) {
        const ZipArchive archive(bytes);
        if (!archive.isOpen())
            return {Kind::Xlsx, QStringLiteral("表格文件已损坏，无法读取：") + name};
        const QByteArray workbook = XlsxPackage::workbookPart(archive);
        if (isOtherSpreadsheet(archive, workbook, suffix))
            return {Kind::Xlsx, saveAs + QStringLiteral("：") + name};
        // A zip with no workbook part and no sign of another spreadsheet is refused as no roster.
        if (workbook.isEmpty())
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
    if (isWebPage(bytes))
        return {Kind::Xlsx,
                QStringLiteral("这是网页格式的表格，") + saveAs + QStringLiteral("：") + name};
    // The byte-order mark alone tells UTF-16: the whole file is not decoded to be classified.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // A zero byte means binary unless a byte-order mark shows UTF-16, or the file is a .csv whose
    // encoding CsvSheet still reads as text.
    if (!utf16 && bytes.contains('\0')) {
        // A CSV saved as UTF-16 or UTF-32 without a byte-order mark: zeros beside its ASCII.
        if (suffix == u"csv" && CsvSheet::encodingOf(bytes).kind != CsvSheet::Encoding::Binary)
            return {Kind::Csv, QString()};
        return {Kind::Vok, QStringLiteral("这不是名单文件：") + name};
    }
    if (suffix == u"csv")
        return {Kind::Csv, QString()};
    return {Kind::Vok, QString()};
}

QStringList Table::cells(qsizetype row) const
{
    // The cells come back exactly, because joinedRow removed the separator from each cell.
    // Trailing blank cells were dropped on the way in, so a row may have fewer cells than width.
    return rows[row].split(kCellSeparator);
}

int Table::indexOfRow(int number) const
{
    // Rows are added in reading order, so rowNumbers is searched by bisection. The result is -1
    // when that sheet row was blank, dropped or never read.
    const auto at = std::lower_bound(rowNumbers.begin(), rowNumbers.end(), number);
    return at != rowNumbers.end() && *at == number ? int(at - rowNumbers.begin()) : -1;
}

int findHeader(const Table &table)
{
    // A header may leave a column untitled (notes, say) that rows below it fill: it needs to
    // fill three quarters of the fullest row, not all of it, or the first person with a note
    // would be taken for the header and everyone above dropped.
    QList<qsizetype> filled;
    // The last row is never a candidate, since a header needs a person below it. The loop also
    // stops at the first row whose sheet number lies past kHeaderSearchRows.
    const qsizetype candidates = std::min<qsizetype>(kHeaderSearchRows, table.rows.size() - 1);
    for (qsizetype r = 0; r < candidates && table.rowNumbers.value(r) <= kHeaderSearchRows; ++r) {
        qsizetype n = 0;
        for (const QStringView cell : QStringView(table.rows[r]).split(kCellSeparator))
            n += cell.trimmed().isEmpty() ? 0 : 1;
        filled.append(n);
    }
    const qsizetype most = filled.isEmpty() ? 0 : *std::max_element(filled.begin(), filled.end());
    for (qsizetype r = 0; r < filled.size(); ++r) {
        // This is the integer form of "filled is at least three quarters of the fullest". Example:
        // with a fullest row of 8 cells, a title row of 1 fails (4 < 24), and a header of 6 passes
        // (24 ≥ 24), even if a later row fills 8.
        if (4 * filled[r] >= 3 * most)
            return int(r);
    }
    // Reached only when no row was counted: the table has a single row, or its first row lies past
    // kHeaderSearchRows. Otherwise the fullest row itself always passes.
    return 0;
}

namespace {

// A table filled row by row within the sheet's bound.
struct TableBuilder
{
    Table table;
    // A running total of the characters kept. Once it passes SheetLimits::kMaxChars, tooLarge
    // stays set and every later row is ignored.
    qint64 chars = 0;
    bool tooLarge = false;

    void add(qint64 number, QStringList &cells)
    {
        // Trailing empty cells go first, so width counts up to the last filled column only.
        while (!cells.isEmpty() && cells.last().trimmed().isEmpty())
            cells.removeLast();
        std::optional<QString> row = joinedRow(cells);
        // Blank rows are skipped without counting, which leaves gaps in rowNumbers.
        if (!row || tooLarge)
            return;
        chars += row->size();
        if (chars > SheetLimits::kMaxChars) {
            tooLarge = true;
            return;
        }
        table.width = std::max(table.width, int(cells.size()));
        table.rows.append(std::move(*row));
        // Row numbers beyond the 32-bit range are clamped.
        table.rowNumbers.append(qint32(std::min<qint64>(number, INT32_MAX)));
    }
};

bool holdsRoster(const Table &table)
{
    // A roster needs a header row and at least one row under it.
    return table.rows.size() >= 2;
}

const QString kNoRoster = QStringLiteral("表格中没有名单（除标题行外没有内容）");

std::optional<Table> readWorkbookSheet(const XlsxReader::Book &book, int sheet, QString *error,
                                       const XlsxReader::Progress &progress);

// The roster's sheet of a workbook: the first visible one that looks like a list. A sheet with
// people under a header that names neither ID nor name is taken only when no sheet names them;
// a hidden sheet only when no visible one holds a list; a sheet of a header and a row only when
// nothing else does, as before the list was looked for.
std::optional<Table> chooseSheet(const XlsxReader::Book &book, QString *error,
                                 const XlsxReader::Progress &progress)
{
    const QList<bool> hidden = book.hiddenSheets();
    const int count = int(book.sheetNames().size());
    QStringList reasons; // each sheet's, once it was looked at
    // Hidden sheets start out with their reason, so they are listed as passed over even if never
    // read.
    for (int k = 0; k < count; ++k)
        reasons.append(hidden.value(k) ? hiddenReason() : QString());
    QString firstError;
    std::optional<Table> plain;   // the first sheet of people without an ID or name column
    std::optional<Table> anyRows; // the first with a header and one row
    // The sheets looked at before `chosen`: the visible ones, then the hidden ones.
    auto taken = [&](Table t) {
        const bool hiddenChosen = hidden.value(t.sheet);
        for (int k = 0; k < count; ++k) {
            // For a visible chosen sheet, only the earlier sheets were looked at. For a hidden
            // one, every visible sheet and the earlier hidden ones were. A sheet whose reason is
            // still empty was never reached and is not listed.
            const bool before = hiddenChosen ? (!hidden.value(k) || k < t.sheet) : k < t.sheet;
            if (k != t.sheet && before && !reasons[k].isEmpty())
                t.passedOver.append({k, reasons[k]});
        }
        return std::optional<Table>(std::move(t));
    };
    // Visible sheets come first and hidden ones second. A List ends the search at once, and a
    // PlainList is taken at the end of its own pass, before any hidden sheet is read.
    for (const bool hiddenPass : {false, true}) {
        for (int k = 0; k < count; ++k) {
            if (hidden.value(k) != hiddenPass)
                continue;
            QString why;
            std::optional<Table> t = readWorkbookSheet(book, k, &why, progress);
            if (!t || !holdsRoster(*t)) {
                // Only the first failure's message is kept, so the error reported is the earliest
                // one.
                if (firstError.isEmpty())
                    firstError = why;
                reasons[k] = reasonOf(Verdict::NoList);
                continue;
            }
            t->headerIndex = findHeader(*t);
            const Verdict verdict = assess(*t);
            reasons[k] = reasonOf(verdict);
            if (verdict == Verdict::List)
                return taken(std::move(*t));
            // The first PlainList is kept. Any other verdict, or a later PlainList, becomes the
            // last fallback only while none is held.
            if (verdict == Verdict::PlainList && !plain)
                plain = std::move(t);
            else if (!anyRows)
                anyRows = std::move(t);
        }
        if (plain)
            return taken(std::move(*plain));
    }
    // Used only when no sheet in either pass was a List or a PlainList; it may be visible or
    // hidden.
    if (anyRows)
        return taken(std::move(*anyRows));
    if (error)
        *error = firstError.isEmpty() ? kNoRoster : firstError;
    return std::nullopt;
}

std::optional<Table> readWorkbookSheet(const XlsxReader::Book &book, int sheet, QString *error,
                                       const XlsxReader::Progress &progress)
{
    TableBuilder builder;
    QStringList cells;
    const bool read = book.readSheet(
        sheet, XlsxReader::Bounds(),
        [&](qint64 number, QList<XlsxReader::Cell> &row) {
            // One list is reused for every row. Returning false below asks the reader to stop once
            // the bound is passed.
            cells.clear();
            for (const XlsxReader::Cell &cell : row)
                cells.append(book.displayText(cell));
            builder.add(number, cells);
            return !builder.tooLarge;
        },
        error, progress);
    // Checked first, so a read stopped by the bound reports the size message whatever the reader
    // returned.
    if (builder.tooLarge) {
        if (error)
            *error = SheetLimits::tooLarge();
        return std::nullopt;
    }
    if (!read)
        return std::nullopt;
    builder.table.sheetNames = book.sheetNames();
    builder.table.hiddenSheets = book.hiddenSheets();
    builder.table.sheet = sheet;
    return std::move(builder.table);
}

} // namespace

std::optional<Table> readTable(const QByteArray &bytes, Roster::Source::Kind kind, int sheet,
                               QString *error,
                               const std::function<void(qint64 done, qint64 total)> &progress)
{
    std::optional<Table> table;
    if (kind == Roster::Source::Kind::Xlsx) {
        const XlsxReader::Book book(bytes);
        if (!book.error().isEmpty()) {
            if (error)
                *error = book.error();
            return std::nullopt;
        }
        // A non-negative sheet reads that sheet as chosen before; a negative one looks for the
        // roster's sheet.
        if (sheet >= 0) {
            table = readWorkbookSheet(book, sheet, error, progress);
        } else {
            table = chooseSheet(book, error, progress);
        }
        if (!table)
            return std::nullopt;
    } else {
        TableBuilder builder;
        // No sheet within the bound takes more than four bytes a character.
        const bool tooLarge = qint64(bytes.size()) > 4 * SheetLimits::kMaxChars;
        // The CSV callback ignores the bound's signal, so parsing goes on to the end and
        // builder.add simply drops the later rows.
        if (!tooLarge &&
            !CsvSheet::read(
                bytes,
                [&builder](qint64 number, QStringList &cells) { builder.add(number, cells); },
                error, progress))
            return std::nullopt;
        if (tooLarge || builder.tooLarge) {
            if (error)
                *error = SheetLimits::tooLarge();
            return std::nullopt;
        }
        table = std::move(builder.table);
    }
    // A sheet chosen by looking already passed this test; a sheet given by number or a CSV may
    // not.
    if (!holdsRoster(*table)) {
        if (error)
            *error = kNoRoster;
        return std::nullopt;
    }
    // Recomputed for every path, also for a sheet chooseSheet already assessed.
    table->headerIndex = findHeader(*table);
    return table;
}

namespace {

// Cell `column` of a row held as one text, without splitting the rest.
QStringView cellOf(const QString &row, int column)
{
    // Example: for a row of cells a, b and c, column 1 skips one separator and gives b. Column 5
    // runs out of separators and gives an empty view, as does a trailing cell TableBuilder
    // dropped.
    qsizetype from = 0;
    for (int c = 0; c < column; ++c) {
        from = row.indexOf(kCellSeparator, from);
        if (from < 0)
            return QStringView();
        ++from;
    }
    qsizetype to = row.indexOf(kCellSeparator, from);
    if (to < 0)
        to = row.size();
    return QStringView(row).sliced(from, to - from);
}

// The header's index for `source`: its recorded row, or the first row with text.
int headerIndexOf(const Table &table, const Roster::Source &source)
{
    // Gives -1 when the recorded row is no longer in the table, which poolOf reports as an empty
    // header row. A headerRow of 0 means index 0, not table.headerIndex.
    return source.headerRow > 0 ? table.indexOfRow(source.headerRow) : 0;
}

} // namespace

Pool poolOf(const Table &table, const Roster::Source &source)
{
    Pool pool;
    const int headerIndex = headerIndexOf(table, source);
    if (headerIndex < 0) {
        pool.error = QStringLiteral("表格第 %1 行（标题行）是空的").arg(source.headerRow);
        return pool;
    }
    pool.header = table.cells(headerIndex);
    QList<int> columns = source.textColumns;
    // Sorted, so an entry reads in column order whatever order the columns were chosen in.
    std::sort(columns.begin(), columns.end());
    QSet<QStringView> ids; // views into the table's rows, which outlive the pool's making
    QStringList duplicates;
    bool moreDuplicates = false;
    // Rows of one group share a single string. At most kMaxGroups groups are remembered, and each
    // row of a later new group gets its own copy.
    QStringList knownGroups; // one shared text for each group
    const qsizetype people = table.rows.size() - headerIndex - 1;
    if (source.idColumn >= 0)
        ids.reserve(people);
    pool.entries.reserve(people);
    pool.groups.reserve(people);
    // This list is walked in step with r, so it is expected in ascending order of row index.
    pool.leftOut = leftOutRows(table, headerIndex, source.idColumn);
    qsizetype nextLeftOut = 0;
    QString entry;
    for (qsizetype r = headerIndex + 1; r < table.rows.size(); ++r) {
        if (nextLeftOut < pool.leftOut.size() && pool.leftOut[nextLeftOut] == r) {
            ++nextLeftOut;
            continue; // a total, a signature: nobody
        }
        const QString &row = table.rows[r];
        entry.clear();
        // Empty cells are skipped and the rest are joined by single spaces. Example: columns 0 and
        // 2 holding " 007 " and "Li" give "007 Li".
        for (int c : columns) {
            const QStringView part = cellOf(row, c).trimmed();
            if (part.isEmpty())
                continue;
            if (!entry.isEmpty())
                entry += u' ';
            entry += part;
        }
        // A row with no text in any chosen column gets no ID, photo or group either, which keeps
        // every list aligned with entries.
        if (entry.isEmpty())
            continue; // nobody to draw on this row
        if (source.idColumn >= 0) {
            const QStringView id = cellOf(row, source.idColumn).trimmed();
            // An empty ID is never a duplicate, and each duplicated ID is named once.
            if (!id.isEmpty() && ids.contains(id) && !duplicates.contains(id)) {
                if (duplicates.size() < kDuplicatesShown)
                    duplicates.append(id.toString());
                else
                    moreDuplicates = true;
            }
            // Empty IDs are kept too, so ids stays aligned with entries.
            ids.insert(id);
            pool.ids.append(id);
        }
        if (source.photoColumn >= 0)
            pool.photos.append(cellOf(row, source.photoColumn).trimmed());
        pool.entries.append(entry);
        if (source.groupColumn < 0) {
            pool.groups.append(QString());
            continue;
        }
        const QStringView group = cellOf(row, source.groupColumn).trimmed();
        const qsizetype known = knownGroups.indexOf(group);
        if (known >= 0) {
            pool.groups.append(knownGroups[known]);
        } else {
            pool.groups.append(group.toString());
            if (knownGroups.size() < kMaxGroups)
                knownGroups.append(pool.groups.last());
        }
    }
    // Any duplicate ID voids the draw: entries and groups are cleared while header, ids, photos
    // and leftOut stay filled.
    if (!duplicates.isEmpty()) {
        pool.entries.clear();
        pool.groups.clear();
        pool.error = QStringLiteral("工号重复：") + duplicates.join(QStringLiteral("、")) +
                     (moreDuplicates ? QStringLiteral(" 等") : QString());
    }
    return pool;
}

std::optional<QStringList> groupsOf(const Table &table, int column, int most,
                                    const QList<int> &leftOut)
{
    QStringList groups;
    // This uses the table's own header index, not a Source's. It gives no list as soon as a group
    // past `most` appears, and a blank group cell counts as one group.
    for (qsizetype r = table.headerIndex + 1; r < table.rows.size(); ++r) {
        // leftOut must be ascending for this bisection.
        if (std::binary_search(leftOut.begin(), leftOut.end(), int(r)))
            continue;
        const QStringView group = cellOf(table.rows[r], column).trimmed();
        if (groups.contains(group))
            continue;
        if (groups.size() >= most)
            return std::nullopt;
        groups.append(group.toString());
    }
    return groups;
}

Pool poolOf(const QByteArray &bytes, const Roster::Source &source)
{
    // A plain roster yields only entries: no header, IDs, groups or photos.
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
    // No masks means no restriction: mayWin then lets every origin win every level.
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
    // Once masks exist, an origin past their end may not win.
    return masks.empty() ||
           (size_t(origin) < masks.size() && (masks[size_t(origin)] >> (level - 1)) & 1u);
}

} // namespace

qint32 eligibleCount(const std::vector<qint32> &origins, const std::vector<quint8> &masks,
                     int level)
{
    // With no masks every origin counts, and none is looked at.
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
    // Gives indices into origins, not the origins themselves.
    for (size_t k = 0; k < origins.size(); ++k) {
        if (mayWin(masks, origins[k], level))
            positions.push_back(qint32(k));
    }
    return positions;
}

std::vector<qint32> eligiblePositionsAmong(const std::vector<qint32> &origins,
                                           const std::vector<quint8> &masks, int level,
                                           const std::vector<qint32> &candidates)
{
    // The pool keeps its loaded order, so a loaded position is found by bisection.
    std::vector<qint32> positions;
    positions.reserve(candidates.size());
    for (qint32 origin : candidates) {
        // origins must be ascending. Candidates that were not loaded or may not win are dropped,
        // and the result is sorted because candidates need not be.
        const auto at = std::lower_bound(origins.begin(), origins.end(), origin);
        if (at != origins.end() && *at == origin && mayWin(masks, origin, level))
            positions.push_back(qint32(at - origins.begin()));
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

Roster::Source firstChoice(const QStringList &header)
{
    Roster::Source source;
    source.idColumn = idColumnOf(header);
    const int name = nameColumnOf(header);
    // The text columns are the ID and name columns found, in column order; with neither found,
    // column 0 is used.
    if (source.idColumn >= 0)
        source.textColumns.append(source.idColumn);
    if (name >= 0)
        source.textColumns.append(name);
    if (source.textColumns.isEmpty())
        source.textColumns.append(0);
    std::sort(source.textColumns.begin(), source.textColumns.end());
    source.groupColumn = indexOfAny(header, {u"类别", u"组别", u"类型"});
    source.photoColumn = indexOfAny(header, {u"照片", u"照片文件", u"相片", u"头像"});
    return source;
}

bool namesPeople(const QStringList &header)
{
    return idColumnOf(header) >= 0 || nameColumnOf(header) >= 0;
}

Roster::Source firstChoice(const Table &table)
{
    // Adds the sheet, its name and its header row from the table, so a saved choice can find the
    // same row again.
    Roster::Source source = firstChoice(table.header());
    source.sheet = table.sheet;
    source.sheetName = table.sheetNames.value(table.sheet);
    source.headerRow = table.headerRow();
    return source;
}

} // namespace RosterSheet

namespace Roster {

QString kindName(Source::Kind kind)
{
    // Every kind other than Xlsx and Csv is named vok.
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
