/*
 * Locates a workbook's parts inside an xlsx zip package and applies the XML rules every part is
 * read by. relationshipsOf reads a part's .rels member through next, and resolve turns each target
 * into a member name. workbookPart starts from the package's own relationships. next and
 * refusedDtd together stop any part that declares a DTD, and escapeText protects literal text that
 * would otherwise be read as an escape.
 */
#include "roster/xlsx_package.h"

#include <QRegularExpression>
#include <QStringList>

#include "platform/zip_archive.h"

namespace XlsxPackage {

namespace {

// The custom error text that refusedDtd compares against, to tell its own stop from other custom
// errors.
const QString kDtd = QStringLiteral("DTD");

// For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". With no slash, lastIndexOf
// returns −1, so "book.xml" gives "_rels/book.xml.rels".
QByteArray relationshipsPart(const QByteArray &part)
{
    const qsizetype slash = part.lastIndexOf('/');
    return part.left(slash + 1) + "_rels/" + part.mid(slash + 1) + ".rels";
}

} // namespace

QString dtdRefusal()
{
    return QStringLiteral("表格中含有文档类型声明（DTD），不能读取");
}

QXmlStreamReader::TokenType next(QXmlStreamReader &xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    // Entity references are refused too, so the reader stops before any declared entity can be
    // expanded.
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
        xml.raiseError(kDtd);
        return QXmlStreamReader::Invalid;
    }
    return token;
}

bool refusedDtd(const QXmlStreamReader &xml)
{
    return xml.error() == QXmlStreamReader::CustomError && xml.errorString() == kDtd;
}

// For example, part "xl/workbook.xml" with target "worksheets/sheet1.xml" gives
// "xl/worksheets/sheet1.xml". Target "../media/a.png" of "xl/drawings/d.xml" gives
// "xl/media/a.png". "/xl/styles.xml" stays rooted, because empty segments are dropped. A ".."
// above the root is dropped, so a path cannot climb out of the package.
QByteArray resolve(const QByteArray &part, const QString &target)
{
    QString path = target;
    path.replace(u'\\', u'/');
    if (!path.startsWith(u'/'))
        path.prepend(QString::fromUtf8(part.left(part.lastIndexOf('/') + 1)));
    QStringList kept;
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (segment != u".") {
            kept.append(segment);
        }
    }
    return kept.join(u'/').toUtf8();
}

QHash<QString, Relationship> relationshipsOf(const ZipArchive &zip, const QByteArray &part)
{
    QHash<QString, Relationship> found;
    // An empty part name selects the package's own relationships.
    const auto rels = zip.member(part.isEmpty() ? QByteArray("_rels/.rels").constData()
                                                : relationshipsPart(part).constData());
    if (!rels)
        return found;
    QXmlStreamReader xml(*rels);
    while (next(xml) != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // External targets name links outside the package, not members, so they are skipped.
        if (a.value(QLatin1String("TargetMode"))
                .compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        const QStringView type = a.value(QLatin1String("Type"));
        found.insert(a.value(QLatin1String("Id")).toString(),
                     {type.mid(type.lastIndexOf(u'/') + 1).toString(),
                      resolve(part, a.value(QLatin1String("Target")).toString())});
    }
    return found;
}

QByteArray workbookPart(const ZipArchive &zip)
{
    // Takes the first officeDocument relationship whose target really exists, then falls back to
    // the usual member name.
    for (const Relationship &r : relationshipsOf(zip, QByteArray())) {
        if (r.type == u"officeDocument" && zip.hasMember(r.target.constData()))
            return r.target;
    }
    return zip.hasMember("xl/workbook.xml") ? QByteArray("xl/workbook.xml") : QByteArray();
}

QString escapeText(const QString &text)
{
    // The lookahead escapes only an underscore that begins an _xHHHH_ pattern. The "_x" test
    // spares the regex on almost every text.
    static const QRegularExpression escape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString escaped = text;
    return escaped.replace(escape, QStringLiteral("_x005F_"));
}

} // namespace XlsxPackage
