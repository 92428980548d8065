/*
 * Pure helpers the pages use on request and answer data: decoding form fields, finding a cookie,
 * escaping text for HTML and quoting it for JSON.
 */
#include "hall/http_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace Hall {

QHash<QString, QString> parseForm(const QByteArray &body)
{
    QHash<QString, QString> fields;
    // Empty pairs, as in "a=1&&b=2" or a trailing '&', are skipped; a pair without '=' gives an
    // empty value. '+' becomes a blank before percent-decoding, so "%2B" stays a literal plus.
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        key.replace('+', ' ');
        value.replace('+', ' ');
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(key));
        if (!fields.contains(name))
            fields.insert(name, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

QByteArray cookieValue(const QByteArray &cookieHeader, const QByteArray &name)
{
    for (const QByteArray &part : cookieHeader.split(';')) {
        const QByteArray item = part.trimmed();
        const qsizetype eq = item.indexOf('=');
        // eq > 0 skips items with no name; the first cookie of that name wins.
        if (eq > 0 && item.left(eq).trimmed() == name)
            return item.mid(eq + 1).trimmed();
    }
    return {};
}

QString htmlEscaped(const QString &text)
{
    QString out = text.toHtmlEscaped(); // & < > "
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QByteArray jsonString(const QString &text)
{
    // A one-element array is the simplest document that QJsonDocument writes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Strips the array's brackets: ["a\"b"] becomes "a\"b".
    return array.mid(1, array.size() - 2);
}

} // namespace Hall
