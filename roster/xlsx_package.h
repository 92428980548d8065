#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QXmlStreamReader>

class ZipArchive;

// The package around a workbook's parts: the relationships that name them, and the XML rules
// every part is read by.
namespace XlsxPackage {

// Why a part declaring a DTD is refused: its entities could expand to anything.
QString dtdRefusal();

// The next token of a part; a DTD stops the reader with an error before any of its entities
// is used, and `refusedDtd` tells that error from others.
QXmlStreamReader::TokenType next(QXmlStreamReader &xml);
bool refusedDtd(const QXmlStreamReader &xml);

struct Relationship
{
    QString type;      // its type's last segment: "officeDocument", "worksheet", "styles" …
    QByteArray target; // the member it names
};

// The relationships of `part` ("" for the package itself), by their ids; the external ones left
// out. Empty when the part has none.
QHash<QString, Relationship> relationshipsOf(const ZipArchive &zip, const QByteArray &part);

// The workbook's member as the package names it ("xl/workbook.xml" when the package names
// none); empty when there is no such member.
QByteArray workbookPart(const ZipArchive &zip);

// `target` of a relationship of `part`, as a member name: relative to the part's folder, or
// absolute from the package's root.
QByteArray resolve(const QByteArray &part, const QString &target);

// `text` as a part must hold it for every reader to show it as it is: a literal "_x0041_" would
// be read as "A", so its underscore is escaped ("_x005F_x0041_").
QString escapeText(const QString &text);

} // namespace XlsxPackage
