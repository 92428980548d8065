#include "roster/xlsx_reader.h"

#include <QDate>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

#include "platform/zip_archive.h"

namespace XlsxReader {

namespace {

const QString kUnreadable = QStringLiteral("表格内容无法读取");

// "_x0001_" and the like: the control characters a workbook cannot hold as they are.
QString unescapeControls(const QString &text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] == u'_' && k + 6 < text.size() && text[k + 1] == u'x' && text[k + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(k + 2, 4).toUInt(&ok, 16);
            if (ok && code < 0x20) {
                out += QChar(char16_t(code));
                k += 6;
                continue;
            }
        }
        out += text[k];
    }
    return out;
}

// The text of an <si> the reader stands on: its <t> elements, runs included, phonetic hints
// left out.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t") {
                text += xml.readElementText(); // consumes its end
                continue;
            }
            if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
                continue;
            }
            ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return unescapeControls(text);
}

// "D12" → column 3 (0-based); -1 when it is no cell reference.
int columnOf(QStringView ref)
{
    int column = 0;
    qsizetype k = 0;
    for (; k < ref.size() && ref[k] >= u'A' && ref[k] <= u'Z'; ++k) {
        column = column * 26 + (ref[k].unicode() - u'A' + 1);
        if (column > 16384)
            return -1;
    }
    return k == 0 ? -1 : column - 1;
}

QString builtinFormat(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 14:
        return QStringLiteral("yyyy/m/d");
    case 22:
        return QStringLiteral("yyyy/m/d h:mm");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}

// Each cell format's number format code, by the order of <cellXfs>.
QStringList readFormatCodes(const QByteArray &styles)
{
    QHash<int, QString> custom;
    QStringList codes;
    QXmlStreamReader xml(styles);
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"numFmt") {
            custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                          xml.attributes().value(QLatin1String("formatCode")).toString());
        } else if (xml.isStartElement() && xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellFormats = false;
        } else if (inCellFormats && xml.isStartElement() && xml.name() == u"xf") {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            codes.append(custom.contains(id) ? custom.value(id) : builtinFormat(id));
            xml.skipCurrentElement();
        }
    }
    return codes;
}

// A member path as a relationship names it, relative to xl/ or absolute.
QByteArray memberPath(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1).toUtf8();
    return (QStringLiteral("xl/") + target).toUtf8();
}

QString generalNumber(const QString &value, double number)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    if (digits.match(value).hasMatch())
        return value; // as stored: all its digits
    if (number == std::floor(number) && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 15);
}

QString dateText(double serial, bool withTime)
{
    const qint64 days = qint64(std::floor(serial));
    const QDate date = QDate(1899, 12, 30).addDays(days);
    QString text = QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
    if (withTime) {
        const qint64 minutes = qint64(std::llround((serial - double(days)) * 24 * 60));
        text += QStringLiteral(" %1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
    }
    return text;
}

} // namespace

QString formatNumber(const QString &value, const QString &code)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return value;
    if (code.isEmpty())
        return generalNumber(value, number); // most cells: General, nothing to parse
    // Quoted texts, [colours] and escaped characters carry no digits.
    static const QRegularExpression decoration(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."));
    static const QRegularExpression dateLetters(QStringLiteral("[yYdD]"));
    QString section = code.section(u';', 0, 0);
    section.remove(decoration);
    if (section.isEmpty() || section.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 ||
        section == u"@")
        return generalNumber(value, number);
    if (section.contains(dateLetters) && std::abs(number) < 3e6)
        return dateText(number, section.contains(u'h') || section.contains(u'H'));
    static const QRegularExpression plain(QStringLiteral("^([0#,]*)(?:\\.([0#]+))?(%?)$"));
    const QRegularExpressionMatch m = plain.match(section);
    if (!m.hasMatch() || std::abs(number) >= 1e15)
        return generalNumber(value, number);
    const QString whole = m.captured(1);
    const int decimals = int(m.captured(2).size());
    const bool percent = !m.captured(3).isEmpty();
    const double shown = percent ? number * 100 : number;
    QString text = QString::number(std::abs(shown), 'f', decimals);
    QString integer = text.section(u'.', 0, 0);
    const QString fraction = decimals > 0 ? text.section(u'.', 1) : QString();
    const int minimumDigits = int(whole.count(u'0'));
    if (integer == u"0" && minimumDigits == 0)
        integer.clear();
    while (integer.size() < minimumDigits)
        integer.prepend(u'0');
    if (whole.contains(u',')) {
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
    }
    text = integer + (decimals > 0 ? QStringLiteral(".") + fraction : QString()) +
           (percent ? QStringLiteral("%") : QString());
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    const bool negative = shown < 0 && text.contains(nonZeroDigit);
    return negative ? QStringLiteral("-") + text : text;
}

Book::Book(const QByteArray &xlsx) : m_zip(std::make_unique<ZipArchive>(xlsx))
{
    if (!m_zip->isOpen()) {
        m_error = QStringLiteral("不是有效的表格文件");
        return;
    }
    QHash<QString, QString> targets;
    if (const auto rels = m_zip->member("xl/_rels/workbook.xml.rels")) {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship")
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               xml.attributes().value(QLatin1String("Target")).toString());
        }
    }
    if (const auto book = m_zip->member("xl/workbook.xml")) {
        QXmlStreamReader xml(*book);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"sheet")
                continue;
            QString id;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.name() == u"id") // r:id, whatever the prefix
                    id = a.value().toString();
            }
            const QString target = targets.value(id);
            m_names.append(xml.attributes().value(QLatin1String("name")).toString());
            m_paths.append(target.isEmpty() ? QByteArray("xl/worksheets/sheet") +
                                                  QByteArray::number(m_paths.size() + 1) + ".xml"
                                            : memberPath(target));
        }
    }
    if (m_paths.isEmpty() && m_zip->hasMember("xl/worksheets/sheet1.xml")) {
        m_names.append(QString());
        m_paths.append("xl/worksheets/sheet1.xml");
    }
    if (m_paths.isEmpty()) {
        m_error = QStringLiteral("表格中没有工作表");
        return;
    }
    if (const auto shared = m_zip->member("xl/sharedStrings.xml")) {
        QXmlStreamReader xml(*shared);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                m_shared.append(readStringItem(xml));
        }
        if (xml.hasError()) {
            m_error = QStringLiteral("表格的文字部分无法读取");
            return;
        }
    }
    if (const auto styles = m_zip->member("xl/styles.xml"))
        m_formatCodes = readFormatCodes(*styles);
}

Book::~Book() = default;

QString Book::displayText(const Cell &cell) const
{
    if (!cell.isNumber)
        return cell.value;
    return formatNumber(cell.value, m_formatCodes.value(cell.style));
}

bool Book::readSheet(int index, const Bounds &bounds,
                     const std::function<bool(qint64, QList<Cell> &)> &row, QString *error,
                     const Progress &progress) const
{
    QString why;
    auto fail = [&why](const QString &text) {
        why = text;
        return false;
    };
    if (!m_error.isEmpty() || index < 0 || index >= m_paths.size()) {
        if (error)
            *error = m_error.isEmpty() ? QStringLiteral("表格中没有工作表") : m_error;
        return false;
    }

    // The sheet's XML arrives in pieces; the reader keeps its place between them.
    QXmlStreamReader xml;
    enum class Capture { None, Value, InlineText };
    Capture capture = Capture::None;
    bool inPhonetic = false;
    bool stopped = false;
    qint64 rowNumber = 0;
    bool inRow = false;
    QList<Cell> cells;
    Cell cell;
    int column = -1;
    QString type;

    auto finishCell = [&]() -> bool {
        if (type == u"s") {
            bool ok = false;
            const qsizetype k = cell.value.toLongLong(&ok);
            if (!ok || k < 0 || k >= m_shared.size())
                return fail(QStringLiteral("表格引用了不存在的文字"));
            cell.value = m_shared[k];
            cell.isText = true;
        } else if (type == u"inlineStr" || type == u"str") {
            cell.value = unescapeControls(cell.value);
            cell.isText = true;
        } else if (type == u"b") {
            cell.value =
                cell.value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type.isEmpty() || type == u"n") {
            cell.isNumber = !cell.value.isEmpty();
        }
        if (column < cells.size())
            return fail(QStringLiteral("表格的单元格重复"));
        while (cells.size() < column)
            cells.append(Cell());
        cells.append(std::move(cell));
        return true;
    };

    auto consume = [&]() -> bool {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid)
                break;
            if (token == QXmlStreamReader::Characters) {
                if (capture == Capture::Value || (capture == Capture::InlineText && !inPhonetic))
                    cell.value += xml.text();
                continue;
            }
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = xml.name();
                if (name == u"row") {
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    const qint64 number = r.isEmpty() ? rowNumber + 1 : r.toLongLong();
                    if (number < 1 || number > 1048576 || number <= rowNumber)
                        return fail(QStringLiteral("表格的行号不正确"));
                    if (number > bounds.rows)
                        return fail(QStringLiteral("表格的行数多于记录（第 %1 行）").arg(number));
                    rowNumber = number;
                    inRow = true;
                    cells.clear();
                    column = -1;
                } else if (name == u"c") {
                    if (!inRow)
                        return fail(QStringLiteral("表格的单元格不在行内"));
                    const QStringView ref = xml.attributes().value(QLatin1String("r"));
                    column = ref.isEmpty() ? int(cells.size()) : columnOf(ref);
                    if (column < 0)
                        return fail(QStringLiteral("表格的单元格位置不正确"));
                    if (column >= bounds.columns)
                        return fail(
                            QStringLiteral("表格第 %1 行有记录之外的单元格").arg(rowNumber));
                    type = xml.attributes().value(QLatin1String("t")).toString();
                    cell = Cell();
                    cell.style = xml.attributes().value(QLatin1String("s")).toInt();
                } else if (name == u"v") {
                    capture = Capture::Value;
                } else if (name == u"f") {
                    cell.isFormula = true;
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
                    if (!row(rowNumber, cells)) {
                        stopped = true;
                        return false;
                    }
                }
            }
        }
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return fail(kUnreadable);
        return true;
    };

    const qint64 total = qint64(m_zip->memberSize(m_paths[index].constData()).value_or(0));
    qint64 done = 0;
    const bool whole = m_zip->readMember(m_paths[index].constData(), [&](QByteArrayView piece) {
        xml.addData(QByteArray(piece.data(), piece.size()));
        done += piece.size();
        if (progress)
            progress(done, total);
        return consume();
    });
    if (stopped)
        return true;
    if (!why.isEmpty() || !whole || xml.hasError()) {
        if (error)
            *error = why.isEmpty() ? kUnreadable : why;
        return false;
    }
    return true;
}

} // namespace XlsxReader
