#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ZipArchive;

// Reads the sheets of an Excel workbook (.xlsx), as any program that writes one may have written
// it: its sheet names, and a sheet's rows streamed one at a time, so that a sheet of a million
// rows is never held whole as XML.
namespace XlsxReader {

// How far a long read has come, for a progress bar: `done` of `total` (bytes).
using Progress = std::function<void(qint64 done, qint64 total)>;

struct Cell
{
    QString value;          // a text cell's text, else the stored value as written
    bool isText = false;    // a shared, inline or formula string
    bool isNumber = false;  // a number (dates included), shown through its style
    bool isDate = false;    // an ISO 8601 date or time (t="d"), shown through its style
    bool isFormula = false; // its value is the formula's cached result
    int style = 0;          // index into the workbook's cell formats
};

// How much of a sheet a reader accepts: a cell or row beyond is refused as it is met.
struct Bounds
{
    qint64 rows = 1048576; // Excel's own limits
    int columns = 16384;
    qint64 chars = -1; // the text of all cells together; -1: the sheet limit
};

class Book
{
public:
    explicit Book(const QByteArray &xlsx); // the bytes must outlive the book
    ~Book();
    Book(const Book &) = delete;
    Book &operator=(const Book &) = delete;

    // Empty when the workbook opened; otherwise why it cannot be read, in Chinese.
    QString error() const { return m_error; }
    QStringList sheetNames() const { return m_names; }
    QList<bool> hiddenSheets() const { return m_hidden; }
    bool uses1904Dates() const { return m_date1904; }

    // Hands every row of sheet `index` to `row`, in order, with its 1-based number and its cells
    // (missing cells empty). `row` returns false to stop early. False with `error` set when the
    // sheet cannot be read or leaves the bounds.
    bool readSheet(int index, const Bounds &bounds,
                   const std::function<bool(qint64, QList<Cell> &)> &row, QString *error,
                   const Progress &progress = {}) const;

    // The text Excel shows for a cell: a number through its format (an integer never gains
    // ".0", an 11-digit phone never becomes 1.38E+10, "000000" keeps leading zeros).
    QString displayText(const Cell &cell) const;

private:
    void readSharedStrings(const QByteArray &part);

    std::unique_ptr<ZipArchive> m_zip;
    QString m_error;
    QStringList m_names;
    QList<bool> m_hidden;
    QList<QByteArray> m_paths; // each sheet's member
    QStringList m_shared;      // the shared strings
    QStringList m_formatCodes; // each cell format's number format code, "" for General
    bool m_date1904 = false;
};

// The number `value` (as stored) shown with Excel's format `code` ("" is General).
QString formatNumber(const QString &value, const QString &code, bool date1904 = false);

} // namespace XlsxReader
