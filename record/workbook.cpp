/*
 * Turns the event journal into the rows of an Excel workbook and writes them as the workbook's
 * bytes. rowsFor walks the journal entries in order, giving one row per winner line of the results
 * file and marking absent winners on the rows a redraw replaces. build writes those rows with
 * libxlsxwriter to a scratch file in the given folder, reads the file back, and returns its bytes
 * only if readsBack finds exactly the same rows under the header. replaceFile then puts the bytes
 * in place through CheckedFile.
 */
#include "record/workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <xlsxwriter.h>

#include "platform/checked_file.h"
#include "platform/fault_points.h"
#include "record/level_names.h"
#include "record/results_file.h"
#include "record/workbook_reader.h"
#include "roster/xlsx_package.h"

namespace Workbook {

namespace {

// Excel's column width counts characters of the default font; a CJK character takes two.
double displayWidth(const QString &text)
{
    // Code points from U+2E80 on count as two and all others as one, so "三等奖" gives 6 and "Round"
    // gives 5.
    double width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2.0 : 1.0;
    return width;
}

// Excel reads "_x0041_" in a text as the escape of "A": escaped, the text stays exactly what
// the results file holds.
QByteArray excelText(const QString &text)
{
    return XlsxPackage::escapeText(text).toUtf8();
}

// A time that does not parse as ISO 8601 is kept exactly as the journal holds it.
QString stopTime(const QString &iso)
{
    const QDateTime when = QDateTime::fromString(iso, Qt::ISODate);
    return when.isValid() ? when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : iso;
}

} // namespace

QStringList headerRow()
{
    return {QStringLiteral("奖项"),   QStringLiteral("轮次"), QStringLiteral("序号"),
            QStringLiteral("中奖者"), QStringLiteral("说明"), QStringLiteral("时间")};
}

// The cells are in header order, with round and number as decimal text, which is the form
// readsBack compares against.
QStringList Row::cells() const
{
    return {level, QString::number(round), QString::number(number), winner, note, time};
}

QList<Row> rowsFor(const QList<Journal::Entry> &entries, const Record::LevelNames &names)
{
    QList<Row> rows;
    QHash<int, int> numbered; // rows so far per level and round
    // The row of each winner of a round, by pool position, so a redraw marks the absent ones.
    QHash<int, QHash<qint64, qsizetype>> rowOf;
    for (const Journal::Entry &e : entries) {
        // Each level and round gets its own counter and winner map. Level 3, round 2 gives key
        // 300002, and keys stay distinct while rounds are below 100000.
        const int key = e.level * 100000 + e.round;
        // The counter persists across entries, so a redraw continues its round's numbering: five
        // winners and then a redraw of two are numbered 1 to 5, then 6 and 7.
        int &number = numbered[key];
        QHash<qint64, qsizetype> &rowsOfRound = rowOf[key];
        const QString level = names.name(e.level);
        const QString time = stopTime(e.time);
        const bool redraw = e.kind == Journal::Entry::Kind::Redraw;
        // Absent winners are marked before this entry's own rows are added, so the lookup finds
        // only rows of earlier entries of the same level and round. A second mark is joined to the
        // first with a full-width comma.
        for (const Journal::Winner &w : e.absent) {
            if (const auto at = rowsOfRound.constFind(w.index); at != rowsOfRound.cend())
                rows[*at].note = rows[*at].note.isEmpty()
                                     ? QStringLiteral("未到场")
                                     : rows[*at].note + QStringLiteral("，未到场");
        }
        qsizetype k = 0;
        auto add = [&](const QString &winner, const QString &note) {
            // The k-th line is mapped to the k-th winner's pool position. Lines past the winner
            // count still get a row but no mapping.
            if (k < e.winners.size())
                rowsOfRound.insert(e.winners[k++].index, rows.size());
            rows.append(Row{level, e.round, ++number, winner, note, time});
        };
        // The results file's lines: only the block's first winner can lose leading blanks.
        for (const QString &line :
             Results::winnerLines(Results::winnersText(Journal::textsOf(e.winners))))
            add(line, redraw ? QStringLiteral("补抽") : QString());
    }
    return rows;
}

QString pathFor(const QString &resultsPath)
{
    return Results::besideResults(resultsPath, QStringLiteral(".xlsx"));
}

std::optional<QByteArray> build(const QList<Row> &rows, const QString &scratchDirectory,
                                const QList<PrizePicture> &pictures)
{
    // The library writes to a file name of its own; a scratch file reserves a unique one.
    QTemporaryFile scratch(QDir(scratchDirectory).filePath(QStringLiteral("lumora-XXXXXX.xlsx")));
    // The file is opened only to create a unique name, then closed so the library can write to it.
    // The scratch object removes the file when it goes out of scope, after the bytes are read.
    if (!scratch.open())
        return std::nullopt;
    scratch.close();
    const QByteArray name = QFile::encodeName(scratch.fileName());

    // The library's own scratch files (one for each part of the package) go beside the
    // workbook too: a full system temporary folder would make a zip of empty parts.
    QByteArray tmpdir = QFile::encodeName(QDir::toNativeSeparators(scratchDirectory));
    // options.tmpdir points into tmpdir's buffer, so tmpdir must stay alive until workbook_close.
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    if (!book)
        return std::nullopt;
    lxw_worksheet *sheet = workbook_add_worksheet(book, kSheetName.toUtf8().constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    // The text format keeps an edited winner cell text in Excel too.
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");

    const QStringList header = headerRow();
    std::array<double, 6> widths{};
    // written turns false at the first failed call, and every later write is skipped. The workbook
    // is still closed below.
    bool written = sheet != nullptr;
    for (int col = 0; written && col < header.size(); ++col) {
        written = worksheet_write_string(sheet, 0, lxw_col_t(col),
                                         excelText(header[col]).constData(), bold) == LXW_NO_ERROR;
        widths[size_t(col)] = displayWidth(header[col]);
    }
    // Data rows start at sheet row 1, below the header. The widths keep the widest cell of each
    // column.
    for (qsizetype r = 0; written && r < rows.size(); ++r) {
        const Row &row = rows[r];
        const lxw_row_t at = lxw_row_t(r + 1);
        const QStringList cells = row.cells();
        for (int col = 0; col < cells.size(); ++col)
            widths[size_t(col)] = std::max(widths[size_t(col)], displayWidth(cells[col]));
        // An empty note is written as no cell at all. readsBack reads a missing cell as empty
        // text, so the row still matches.
        written = worksheet_write_string(sheet, at, 0, excelText(row.level).constData(), nullptr) ==
                      LXW_NO_ERROR &&
                  worksheet_write_number(sheet, at, 1, row.round, nullptr) == LXW_NO_ERROR &&
                  worksheet_write_number(sheet, at, 2, row.number, nullptr) == LXW_NO_ERROR &&
                  worksheet_write_string(sheet, at, 3, excelText(row.winner).constData(), text) ==
                      LXW_NO_ERROR &&
                  (row.note.isEmpty() ||
                   worksheet_write_string(sheet, at, 4, excelText(row.note).constData(), nullptr) ==
                       LXW_NO_ERROR) &&
                  worksheet_write_string(sheet, at, 5, excelText(row.time).constData(), nullptr) ==
                      LXW_NO_ERROR;
    }
    if (written) {
        worksheet_freeze_panes(sheet, 1, 0);
        // Each column gets its widest text plus 2, capped at 100. Column 3, the winner, also gets
        // the text format as its default.
        for (int col = 0; written && col < 6; ++col)
            written = worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col),
                                           std::min(widths[size_t(col)] + 2, 100.0),
                                           col == 3 ? text : nullptr) == LXW_NO_ERROR;
    }
    // The pictures sheet comes after the list sheet, so readsBack, which reads only the first
    // sheet, never sees it.
    if (written && !pictures.isEmpty()) {
        lxw_worksheet *named =
            workbook_add_worksheet(book, kPicturesSheetName.toUtf8().constData());
        const QStringList heading = {QStringLiteral("奖项"), QStringLiteral("奖品"),
                                     QStringLiteral("图片文件")};
        written = named != nullptr;
        for (int col = 0; written && col < heading.size(); ++col)
            written =
                worksheet_write_string(named, 0, lxw_col_t(col),
                                       excelText(heading[col]).constData(), bold) == LXW_NO_ERROR;
        for (qsizetype r = 0; written && r < pictures.size(); ++r) {
            const PrizePicture &p = pictures[r];
            const lxw_row_t at = lxw_row_t(r + 1);
            int col = 0;
            for (const QString &cell : {p.level, p.prize, p.file})
                written = written &&
                          worksheet_write_string(named, at, lxw_col_t(col++),
                                                 excelText(cell).constData(), text) == LXW_NO_ERROR;
        }
    }
    // Closing writes the file; it also frees the workbook when a write above failed.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    // No bytes are returned when any write or the close failed, or when the "workbook-build" fault
    // point is hit.
    if (!written || !closed || FaultPoints::hit("workbook-build"))
        return std::nullopt;
    QFile file(scratch.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read error, or a workbook that does not read back as exactly these rows, gives nullopt
    // rather than bytes.
    if (file.error() != QFileDevice::NoError || !readsBack(bytes, rows))
        return std::nullopt;
    return bytes;
}

bool readsBack(const QByteArray &bytes, const QList<Row> &rows)
{
    Bounds bounds;
    bounds.rows = rows.size() + 1;
    bounds.columns = 6;
    QString error;
    const std::optional<Sheet> sheet = readFirstSheet(bytes, &error, bounds);
    // The first sheet must carry kSheetName and have exactly one row more than rows, for the
    // header.
    if (!sheet || sheet->name != kSheetName || sheet->rows.size() != rows.size() + 1)
        return false;
    for (qsizetype r = 0; r < sheet->rows.size(); ++r) {
        const QStringList expected = r == 0 ? headerRow() : rows[r - 1].cells();
        const QList<Cell> &cells = sheet->rows[r];
        // Extra cells fail the check, while missing trailing cells read as empty text through
        // value(c).
        if (cells.size() > expected.size())
            return false;
        for (qsizetype c = 0; c < expected.size(); ++c) {
            if (cells.value(c).text != expected[c])
                return false;
        }
    }
    return true;
}

bool replaceFile(const QString &path, const QByteArray &bytes)
{
    return CheckedFile::replace(path, bytes);
}

} // namespace Workbook
