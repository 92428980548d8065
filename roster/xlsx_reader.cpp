/*
 * Reads an xlsx workbook for the roster. Book's constructor opens the zip, lists each sheet's
 * name, hidden state and part path, reads the date1904 setting, and loads the shared strings and
 * the styles' number format codes. readSheet then streams one sheet's XML piece by piece, builds
 * each row's cells and hands every row to the caller's callback, which may stop the read.
 * displayText renders a cell through its style's format code. An error found in the constructor is
 * kept in m_error, and every later readSheet fails with it. The SheetLimits constants bound each
 * part's size and the total text read.
 */
#include "roster/xlsx_reader.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include "platform/zip_archive.h"
#include "roster/number_format.h"
#include "roster/sheet_limits.h"
#include "roster/xlsx_package.h"

namespace XlsxReader {

namespace {

// The catch-all error for sheet XML that fails in a way the reader gives no reason of its own for.
const QString kUnreadable = QStringLiteral("表格内容无法读取");

// "_x0001_" and the like: a character a workbook cannot hold as it is, "_x005F_" an underscore.
QString unescape(const QString &text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        // Needs an underscore at k and another at k + 6, with "x" between them. For example,
        // "a_x0041_b" gives "aAb" and "_x005F_" gives "_". When the four characters are not
        // hexadecimal, toUInt fails and the text is kept as it stands.
        if (text[k] == u'_' && k + 6 < text.size() && text[k + 1] == u'x' && text[k + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(k + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                k += 6;
                continue;
            }
        }
        out += text[k];
    }
    return out;
}

// "D12" → column 3 (0-based); -1 when it is no cell reference.
int columnOf(QStringView ref)
{
    int column = 0;
    qsizetype k = 0;
    for (; k < ref.size() && ref[k].toUpper() >= u'A' && ref[k].toUpper() <= u'Z'; ++k) {
        column = column * 26 + (ref[k].toUpper().unicode() - u'A' + 1);
        if (column > 16384)
            return -1;
    }
    return k == 0 ? -1 : column - 1;
}

// Each cell format's number format code, by the order of <cellXfs>.
QStringList readFormatCodes(const QByteArray &styles)
{
    // Custom <numFmt> codes are collected by id as they appear. Each <xf> in <cellXfs> then takes
    // its custom code, or NumberFormat::builtin's code for any id not declared.
    QHash<int, QString> custom;
    QStringList codes;
    QXmlStreamReader xml(styles);
    bool inCellFormats = false;
    while (XlsxPackage::next(xml) != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == u"numFmt") {
            custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                          xml.attributes().value(QLatin1String("formatCode")).toString());
        } else if (xml.isStartElement() && xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellFormats = false;
        } else if (inCellFormats && xml.isStartElement() && xml.name() == u"xf") {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            codes.append(custom.contains(id) ? custom.value(id) : NumberFormat::builtin(id));
            // The xf's children are skipped, so nothing inside it is taken for a format.
            xml.skipCurrentElement();
        }
    }
    return codes;
}

// An attribute written "1" or "true", in any case, counts as set; anything else, or no attribute,
// is false.
bool isTrue(QStringView value)
{
    return value == u"1" || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString formatNumber(const QString &value, const QString &code, bool date1904)
{
    return NumberFormat::render(value, code, date1904);
}

Book::Book(const QByteArray &xlsx) : m_zip(std::make_unique<ZipArchive>(xlsx))
{
    if (!m_zip->isOpen()) {
        m_error = QStringLiteral("不是有效的表格文件");
        return;
    }
    const QByteArray workbook = XlsxPackage::workbookPart(*m_zip);
    const QHash<QString, XlsxPackage::Relationship> rels =
        XlsxPackage::relationshipsOf(*m_zip, workbook);
    if (const auto book = m_zip->member(workbook.constData())) {
        QXmlStreamReader xml(*book);
        // Depth counts open elements, so the workbook's own workbookPr, directly under the root,
        // sits at depth 2.
        int depth = 0;
        while (XlsxPackage::next(xml) != QXmlStreamReader::Invalid && !xml.atEnd()) {
            // An end tag lowers the depth before the start-element test, so siblings keep the same
            // depth.
            if (xml.isEndElement())
                --depth;
            if (!xml.isStartElement())
                continue;
            ++depth;
            if (xml.name() == u"workbookPr") {
                // The workbook's own setting; Excel 2013 and later write another workbookPr of
                // their own in the extension list, without it, which changes nothing.
                if (depth == 2)
                    m_date1904 = isTrue(xml.attributes().value(QLatin1String("date1904")));
                continue;
            }
            if (xml.name() != u"sheet")
                continue;
            QString id;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.name() == u"id") // r:id, whatever the prefix
                    id = a.value().toString();
            }
            // A sheet whose id names no relationship gets an empty target. It then falls back to
            // "sheetN.xml", numbered by its position.
            const QByteArray target = rels.value(id).target;
            m_names.append(xml.attributes().value(QLatin1String("name")).toString());
            // Any state other than "visible", such as hidden or veryHidden, marks the sheet
            // hidden; a missing state means visible.
            m_hidden.append(!xml.attributes().value(QLatin1String("state")).isEmpty() &&
                            xml.attributes().value(QLatin1String("state")) != u"visible");
            m_paths.append(target.isEmpty() ? QByteArray("xl/worksheets/sheet") +
                                                  QByteArray::number(m_paths.size() + 1) + ".xml"
                                            : target);
        }
        if (XlsxPackage::refusedDtd(xml)) {
            m_error = XlsxPackage::dtdRefusal();
            return;
        }
    }
    // A package that lists no sheets but holds sheet1.xml is still read, as one unnamed, visible
    // sheet.
    if (m_paths.isEmpty() && m_zip->hasMember("xl/worksheets/sheet1.xml")) {
        m_names.append(QString());
        m_hidden.append(false);
        m_paths.append("xl/worksheets/sheet1.xml");
    }
    if (m_paths.isEmpty()) {
        m_error = QStringLiteral("表格中没有工作表");
        return;
    }
    QByteArray shared = "xl/sharedStrings.xml";
    QByteArray styles = "xl/styles.xml";
    // The workbook's relationships override the usual member names of the shared strings and
    // styles.
    for (const XlsxPackage::Relationship &r : rels) {
        if (r.type == u"sharedStrings")
            shared = r.target;
        else if (r.type == u"styles")
            styles = r.target;
    }
    readSharedStrings(shared);
    // A failure in the shared strings ends construction, and the kept error refuses every sheet. A
    // missing styles part leaves no format codes, so each cell's code is empty.
    if (!m_error.isEmpty())
        return;
    if (const auto part = m_zip->member(styles.constData()))
        m_formatCodes = readFormatCodes(*part);
}

Book::~Book() = default;

void Book::readSharedStrings(const QByteArray &part)
{
    const std::optional<quint64> size = m_zip->memberSize(part.constData());
    // A workbook without a shared-strings part is not refused; such a sheet can only have inline
    // texts, strings and numbers.
    if (!size)
        return;
    // The unpacked size is checked against both limits before a single byte is parsed.
    if (*size > std::min(SheetLimits::kMaxPartBytes, m_zip->memberLimit())) {
        m_error = SheetLimits::tooLarge();
        return;
    }
    // Streamed, and bounded as it grows: one text item may be all of a hostile part.
    QXmlStreamReader xml;
    QString text;
    qint64 chars = 0;
    int depth = 0; // inside an <si>: its depth; 0 outside
    bool inText = false;
    bool inPhonetic = false;
    bool tooLarge = false;
    // Returns false to stop the read. When a piece runs out mid-element, the reader reports a
    // premature end, and the lambda returns true to wait for the next piece.
    auto consume = [&]() -> bool {
        for (;;) {
            const QXmlStreamReader::TokenType token = XlsxPackage::next(xml);
            if (token == QXmlStreamReader::Invalid)
                return !xml.hasError() ||
                       xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
            if (token == QXmlStreamReader::EndDocument)
                return true;
            // Only text inside <t> and outside a phonetic run <rPh> counts, so a name is not
            // followed by its reading.
            if (token == QXmlStreamReader::Characters && inText && !inPhonetic) {
                chars += xml.text().size();
                if (chars > SheetLimits::kMaxChars) {
                    tooLarge = true;
                    return false;
                }
                text += xml.text();
            } else if (token == QXmlStreamReader::StartElement) {
                // Each <si> starts a new item. Nested elements only raise the depth, so the item
                // ends when depth returns to 0.
                if (depth == 0 && xml.name() == u"si") {
                    depth = 1;
                    text.clear();
                    continue;
                }
                if (depth > 0) {
                    ++depth;
                    inText = inText || xml.name() == u"t";
                    inPhonetic = inPhonetic || xml.name() == u"rPh";
                }
            } else if (token == QXmlStreamReader::EndElement && depth > 0) {
                --depth;
                if (xml.name() == u"t")
                    inText = false;
                else if (xml.name() == u"rPh")
                    inPhonetic = false;
                // Exactly one string is appended per <si>, even an empty one, so a sheet's shared
                // index k names the k-th item.
                if (depth == 0)
                    m_shared.append(unescape(text));
            }
        }
    };
    const bool whole = m_zip->readMember(part.constData(), [&](QByteArrayView piece) {
        // Each decompressed piece is copied into a QByteArray, the type addData takes.
        xml.addData(QByteArray(piece.data(), piece.size()));
        return consume();
    });
    // A text-size refusal comes first, because consume stopped the read on purpose. Then a DTD
    // stop is reported, and any other parse error after that.
    if (tooLarge)
        m_error = SheetLimits::tooLarge();
    else if (XlsxPackage::refusedDtd(xml))
        m_error = XlsxPackage::dtdRefusal();
    else if (!whole ||
             (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError))
        m_error = QStringLiteral("表格的文字部分无法读取");
}

QString Book::displayText(const Cell &cell) const
{
    // Dates, texts and numbers each render through their style's code; m_formatCodes.value gives
    // an empty code for an unknown style. Booleans and other types come back as stored.
    if (cell.isDate)
        return NumberFormat::renderDate(cell.value, m_formatCodes.value(cell.style), m_date1904);
    if (cell.isText)
        return NumberFormat::renderText(cell.value, m_formatCodes.value(cell.style));
    if (!cell.isNumber)
        return cell.value;
    return NumberFormat::render(cell.value, m_formatCodes.value(cell.style), m_date1904);
}

// Returns true when the whole sheet was read or the callback stopped it, and false with `error`
// set otherwise. The callback receives each row's 1-based number and its cells by column, with
// gaps filled by empty cells.
bool Book::readSheet(int index, const Bounds &bounds,
                     const std::function<bool(qint64, QList<Cell> &)> &row, QString *error,
                     const Progress &progress) const
{
    QString why;
    auto fail = [&why](const QString &text) {
        why = text;
        return false;
    };
    // A Book that failed to open refuses every sheet with its own reason.
    if (!m_error.isEmpty() || index < 0 || index >= m_paths.size()) {
        if (error)
            *error = m_error.isEmpty() ? QStringLiteral("表格中没有工作表") : m_error;
        return false;
    }
    const QByteArray &part = m_paths[index];
    const std::optional<quint64> size = m_zip->memberSize(part.constData());
    if (!size) { // a sheet the workbook names but the package lacks holds nothing
        if (error)
            *error = QStringLiteral("表格中没有工作表");
        return false;
    }
    if (*size > std::min(SheetLimits::kMaxPartBytes, m_zip->memberLimit())) {
        if (error)
            *error = SheetLimits::tooLarge();
        return false;
    }
    // A negative bounds.chars means the default limit.
    const qint64 maxChars = bounds.chars < 0 ? SheetLimits::kMaxChars : bounds.chars;

    // The sheet's XML arrives in pieces; the reader keeps its place between them.
    QXmlStreamReader xml;
    enum class Capture { None, Value, InlineText };
    Capture capture = Capture::None;
    bool inPhonetic = false;
    bool stopped = false;
    qint64 rowNumber = 0;
    qint64 chars = 0; // the text of the cells so far, shared texts counted where they show
    bool inRow = false;
    QList<Cell> cells;
    Cell cell;
    QString inlineText;
    bool hasInline = false;
    int column = -1;
    enum class Type { Number, Shared, Inline, String, Boolean, Date, Other };
    Type type = Type::Number;
    // No t attribute, or "n", means a number. Unknown types fall to Other and keep their raw
    // value.
    auto typeOf = [](QStringView t) {
        if (t.isEmpty() || t == u"n")
            return Type::Number;
        if (t == u"s")
            return Type::Shared;
        if (t == u"inlineStr")
            return Type::Inline;
        if (t == u"str")
            return Type::String;
        if (t == u"b")
            return Type::Boolean;
        return t == u"d" ? Type::Date : Type::Other;
    };

    auto grow = [&](qint64 more) {
        chars += more;
        // fail returns false, so an overflow yields false with the reason kept in `why`.
        return chars <= maxChars || fail(SheetLimits::tooLarge());
    };
    auto finishCell = [&]() -> bool {
        if (type == Type::Shared) {
            bool ok = false;
            // A shared cell's <v> holds an index into m_shared. A blank index makes an empty text
            // cell, and an index out of range refuses the sheet.
            const QString index = cell.value.trimmed();
            const qsizetype k = index.toLongLong(&ok);
            if (index.isEmpty()) {
                cell.value.clear(); // an empty reference: an empty cell
            } else if (!ok || k < 0 || k >= m_shared.size()) {
                return fail(QStringLiteral("表格引用了不存在的文字"));
            } else {
                cell.value = m_shared[k];
                // A shared text is counted again at every cell that shows it, so a one-character
                // text repeated a million times counts a million characters.
                if (!grow(cell.value.size()))
                    return false;
            }
            cell.isText = true;
        } else if (type == Type::Inline) {
            // hasInline prefers the text gathered from <is>, even when it is empty, over any <v>.
            cell.value = unescape(hasInline ? inlineText : cell.value);
            cell.isText = true;
        } else if (type == Type::String) {
            cell.value = unescape(cell.value);
            cell.isText = true;
        } else if (type == Type::Boolean) {
            cell.value =
                cell.value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == Type::Date) {
            // A date cell is marked a date only when it holds a value.
            cell.isDate = !cell.value.trimmed().isEmpty();
        } else if (type == Type::Number) {
            cell.isNumber = !cell.value.isEmpty();
        }
        // A column at or left of one already in the row, whether a repeat or out of order, refuses
        // the sheet. Cells may skip columns: A1 then C1 gives three cells, with B empty.
        if (column < cells.size())
            return fail(QStringLiteral("表格的单元格重复"));
        while (cells.size() < column)
            cells.append(Cell());
        cells.append(std::move(cell));
        return true;
    };

    auto consume = [&]() -> bool {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = XlsxPackage::next(xml);
            // Invalid means this piece is used up, or a real error that the checks below the loop
            // report.
            if (token == QXmlStreamReader::Invalid)
                break;
            if (token == QXmlStreamReader::Characters) {
                if (capture == Capture::Value) {
                    if (!grow(xml.text().size()))
                        return false;
                    cell.value += xml.text();
                } else if (capture == Capture::InlineText && !inPhonetic) {
                    if (!grow(xml.text().size()))
                        return false;
                    inlineText += xml.text();
                }
                continue;
            }
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = xml.name();
                if (name == u"row") {
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    // A row without r follows the previous one. Numbers must rise strictly and
                    // stay within 1–1048576.
                    const qint64 number = r.isEmpty() ? rowNumber + 1 : r.toLongLong();
                    if (number < 1 || number > 1048576 || number <= rowNumber)
                        return fail(QStringLiteral("表格的行号不正确"));
                    // bounds.rows is the caller's cap on row numbers.
                    if (number > bounds.rows)
                        return fail(QStringLiteral("表格的行数多于记录（第 %1 行）").arg(number));
                    rowNumber = number;
                    inRow = true;
                    cells.clear();
                    column = -1;
                } else if (name == u"c") {
                    if (!inRow)
                        return fail(QStringLiteral("表格的单元格不在行内"));
                    const QXmlStreamAttributes attributes = xml.attributes();
                    const QStringView ref = attributes.value(QLatin1String("r"));
                    // A cell without r takes the column after the last cell read in its row.
                    column = ref.isEmpty() ? int(cells.size()) : columnOf(ref);
                    if (column < 0)
                        return fail(QStringLiteral("表格的单元格位置不正确"));
                    if (column >= bounds.columns)
                        return fail(
                            QStringLiteral("表格第 %1 行有记录之外的单元格").arg(rowNumber));
                    type = typeOf(attributes.value(QLatin1String("t")));
                    cell = Cell();
                    inlineText.clear();
                    hasInline = false;
                    // The style is an index into m_formatCodes; a missing s attribute gives style
                    // 0.
                    cell.style = attributes.value(QLatin1String("s")).toInt();
                } else if (name == u"v") {
                    capture = Capture::Value;
                } else if (name == u"f") {
                    cell.isFormula = true;
                } else if (name == u"is") {
                    // <is> marks an inline rich text, so finishCell uses inlineText even when no
                    // <t> follows.
                    hasInline = true;
                } else if (name == u"t") {
                    capture = Capture::InlineText;
                } else if (name == u"rPh") {
                    inPhonetic = true;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = xml.name();
                if (name == u"v" || name == u"t") {
                    capture = Capture::None;
                } else if (name == u"rPh") {
                    inPhonetic = false;
                } else if (name == u"c") {
                    if (!finishCell())
                        return false;
                } else if (name == u"row") {
                    inRow = false;
                    // A false from the callback ends the read, and stopped marks it as the
                    // caller's choice rather than a failure.
                    if (!row(rowNumber, cells)) {
                        stopped = true;
                        return false;
                    }
                }
            }
        }
        // Reached when a piece is used up or parsing failed; a premature end only waits for more
        // data.
        if (XlsxPackage::refusedDtd(xml))
            return fail(XlsxPackage::dtdRefusal());
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return fail(kUnreadable);
        return true;
    };

    // Progress is reported as the bytes delivered so far against the member's size.
    const qint64 total = qint64(*size);
    qint64 done = 0;
    const bool whole = m_zip->readMember(part.constData(), [&](QByteArrayView piece) {
        xml.addData(QByteArray(piece.data(), piece.size()));
        done += piece.size();
        if (progress)
            progress(done, total);
        return consume();
    });
    // A read the callback stopped counts as success, whatever is left unread.
    if (stopped)
        return true;
    // A reason from fail comes first; a broken member read or a parse error without one gets the
    // catch-all message.
    if (!why.isEmpty() || !whole || xml.hasError()) {
        if (error)
            *error = why.isEmpty() ? kUnreadable : why;
        return false;
    }
    return true;
}

} // namespace XlsxReader
