/*
 * Writes spreadsheet files for tests. writeXlsx and writeWorkbook build a workbook from rows of
 * text through libxlsxwriter, writeZip and writeHandMade build a package from raw member bytes
 * through libzip, and staff makes the rows. Each writer lets its library write a scratch file
 * beside the target, then renames that file onto the target and reads it back. It returns the
 * bytes, or empty when closing, renaming or reading failed.
 */
#include "support/sheet_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <xlsxwriter.h>
#include <zip.h>

#include "platform/text_codec.h"

namespace SheetFiles {

namespace {

// A non-empty cell becomes a number only when numbersAsNumbers is set, the text matches the
// pattern and it has no leading zero: "1001" and "1.50" become numbers, while "007" and "1e3" stay
// text.
void writeRows(lxw_worksheet *sheet, const QList<QStringList> &rows, const Options &options)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString &text = rows[r][c];
            if (text.isEmpty())
                continue;
            // Only text that starts with 0, is longer than one character and has no dot counts:
            // "0" and "0.5" stay numbers, and "-07" becomes the number -7.
            const bool leadingZero =
                text.size() > 1 && text.startsWith(u'0') && !text.contains(u'.');
            if (options.numbersAsNumbers && !leadingZero && number.match(text).hasMatch())
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), text.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(),
                                       nullptr);
        }
    }
}

// The libraries write a file of an ASCII name, its temporary files beside it: on Windows a name
// in the ANSI code page may not hold Chinese, and its default temporary folder may be refused.
struct ScratchBook
{
    // The scratch file sits in the target's folder so the final rename stays within one folder,
    // and tmpdir is that folder's absolute path in native separators.
    explicit ScratchBook(const QString &path)
        : target(path),
          scratch(QFileInfo(path).dir().filePath(QStringLiteral("sheet-scratch.xlsx"))),
          name(QFile::encodeName(scratch)),
          tmpdir(QFile::encodeName(QDir::toNativeSeparators(QFileInfo(path).absolutePath())))
    {
    }
    // Closes the book and moves it to its name; its bytes, or empty when anything failed.
    QByteArray close(lxw_workbook *book) const
    {
        if (workbook_close(book) != LXW_NO_ERROR)
            return QByteArray();
        return moveIntoPlace();
    }
    QByteArray moveIntoPlace() const
    {
        // QFile::rename does not replace an existing file, so the old target is removed first.
        QFile::remove(target);
        if (!QFile::rename(scratch, target))
            return QByteArray();
        return TextCodec::readFile(target).value_or(QByteArray());
    }

    // name and tmpdir are held here so the pointers handed to the libraries stay valid until the
    // book or archive is closed.
    QString target, scratch;
    QByteArray name, tmpdir;
};

} // namespace

QByteArray writeXlsx(const QString &path, const QList<QStringList> &rows, const Options &options)
{
    ScratchBook scratch(path);
    lxw_workbook_options bookOptions{};
    // In libxlsxwriter's constant memory mode strings are written inline rather than to the shared
    // strings table.
    bookOptions.constant_memory = options.inlineStrings ? LXW_TRUE : LXW_FALSE;
    bookOptions.tmpdir = scratch.tmpdir.data();
    lxw_workbook *book = workbook_new_opt(scratch.name.constData(), &bookOptions);
    // The sheets named in sheetsBefore are left empty and come before "名单".
    for (const QString &name : options.sheetsBefore)
        workbook_add_worksheet(book, name.toUtf8().constData());
    writeRows(workbook_add_worksheet(book, "名单"), rows, options);
    for (const QString &name : options.moreSheets)
        writeRows(workbook_add_worksheet(book, name.toUtf8().constData()), rows, options);
    // workbook_close both writes and frees the book, so the book is not touched afterwards.
    return scratch.close(book);
}

QByteArray writeWorkbook(const QString &path, const QList<Sheet> &sheets)
{
    ScratchBook scratch(path);
    lxw_workbook_options bookOptions{};
    bookOptions.tmpdir = scratch.tmpdir.data();
    lxw_workbook *book = workbook_new_opt(scratch.name.constData(), &bookOptions);
    QList<lxw_worksheet *> made;
    for (const Sheet &sheet : sheets) {
        made.append(workbook_add_worksheet(book, sheet.name.toUtf8().constData()));
        writeRows(made.last(), sheet.rows, Options());
    }
    // The first visible sheet is the one shown: a shown sheet cannot be hidden.
    for (qsizetype k = 0; k < sheets.size(); ++k) {
        if (!sheets[k].hidden) {
            worksheet_activate(made[k]);
            break;
        }
    }
    for (qsizetype k = 0; k < sheets.size(); ++k) {
        if (sheets[k].hidden)
            worksheet_hide(made[k]);
    }
    return scratch.close(book);
}

QByteArray writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &parts)
{
    const ScratchBook scratch(path);
    // Both the target and any leftover scratch file are removed before the archive is created.
    QFile::remove(path);
    QFile::remove(scratch.scratch);
    int error = 0;
    zip_t *archive = zip_open(scratch.name.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return QByteArray();
    QList<QByteArray> kept; // libzip reads the buffers at the close
    for (const auto &[name, bytes] : parts) {
        kept.append(bytes);
        zip_source_t *source =
            zip_source_buffer(archive, kept.last().constData(), zip_uint64_t(bytes.size()), 0);
        // ZIP_FL_ENC_UTF_8 marks each member name as UTF-8.
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    if (zip_close(archive) != 0) {
        // zip_discard frees the archive after a failed close, and nothing is moved into place.
        zip_discard(archive);
        return QByteArray();
    }
    return scratch.moveIntoPlace();
}

// Six members are always made: the workbook's relationships list sharedStrings.xml as rId3 whether
// or not that part is appended below, and [Content_Types].xml is an empty Types element.
QList<std::pair<QByteArray, QByteArray>> packageParts(const Parts &parts)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QList<std::pair<QByteArray, QByteArray>> zip{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "content-types\"/>"},
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                        "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                        "Type=\"" +
                            rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                            "</Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + " xmlns:r=\"" + rel +
                                "\"><workbookPr " + parts.workbookPr +
                                "/><sheets><sheet name=\"名单\" sheetId=\"1\" r:id=\"rId1\"/>"
                                "</sheets><extLst>" +
                                parts.workbookExtensions + "</extLst></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             rel + "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" +
                                         parts.sheetData + "</sheetData></worksheet>"},
        {"xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet " + ns + "><numFmts>" +
                              parts.numberFormats + "</numFmts><cellXfs>" + parts.cellFormats +
                              "</cellXfs></styleSheet>"},
    };
    // The <si> items are joined with no separator between them.
    if (!parts.sharedStrings.isEmpty())
        zip.append({"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst " + ns + ">" +
                                                parts.sharedStrings.join() + "</sst>"});
    return zip;
}

QByteArray writeHandMade(const QString &path, const Parts &parts)
{
    return writeZip(path, packageParts(parts));
}

// The header row comes first, so count people give count + 1 rows. For k = 5 with the default 4
// the row is 工号 1005, 员工5, 部门0 (5 % 5), 正式; k = 4 and k = 8 are 外包.
QList<QStringList> staff(int count, int outsourcedEvery)
{
    QList<QStringList> rows{{QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                             QStringLiteral("类别")}};
    for (int k = 1; k <= count; ++k) {
        rows.append({QString::number(1000 + k), QStringLiteral("员工%1").arg(k),
                     QStringLiteral("部门%1").arg(k % 5),
                     k % outsourcedEvery == 0 ? QStringLiteral("外包") : QStringLiteral("正式")});
    }
    return rows;
}

} // namespace SheetFiles
