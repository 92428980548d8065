/*
 * Reads the first sheet of xlsx bytes through XlsxReader within the given bounds, keeping each
 * cell's stored value with its text and formula flags.
 */
#include "record/workbook_reader.h"

#include "roster/xlsx_reader.h"

namespace Workbook {

std::optional<Sheet> readFirstSheet(const QByteArray &xlsx, QString *error, const Bounds &bounds)
{
    const XlsxReader::Book book(xlsx);
    if (!book.error().isEmpty()) {
        if (error)
            *error = book.error();
        return std::nullopt;
    }
    Sheet sheet;
    sheet.name = book.sheetNames().value(0);
    XlsxReader::Bounds limits;
    limits.rows = bounds.rows;
    limits.columns = bounds.columns;
    const bool read = book.readSheet(
        0, limits,
        [&sheet](qint64 number, QList<XlsxReader::Cell> &cells) {
            // Reported row numbers are 1-based and can skip numbers, so empty rows are filled in
            // to keep each row at index number-1: rows 1 and 3 leave an empty row at index 1.
            while (sheet.rows.size() < number - 1)
                sheet.rows.append(QList<Cell>());
            QList<Cell> row;
            row.reserve(cells.size());
            // Stored values as written: the verifier compares them with what the record wrote.
            for (const XlsxReader::Cell &c : cells)
                row.append(Cell{c.value, c.isText, c.isFormula});
            sheet.rows.append(std::move(row));
            return true;
        },
        error);
    if (!read)
        return std::nullopt;
    return sheet;
}

} // namespace Workbook
