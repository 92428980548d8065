#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// One request as the hall's pages see it, and the answer to it: plain data, free of the HTTP
// library, so that the pages' rules run and are tested without a socket.
namespace Hall {

struct HttpRequest
{
    QByteArray method; // "GET", "POST" …
    QByteArray path;   // without the query
    QByteArray contentType;
    QByteArray cookieHeader;
    QByteArray host; // the Host header
    QByteArray body;
    QString remoteAddress;
};

struct HttpAnswer
{
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QByteArray> setCookies; // values of Set-Cookie headers
};

// The fields of an application/x-www-form-urlencoded body ('+' is a blank, %XX a byte, UTF-8);
// a repeated field keeps its first value.
QHash<QString, QString> parseForm(const QByteArray &body);

// The value of one cookie in a Cookie header; empty when it is absent.
QByteArray cookieValue(const QByteArray &cookieHeader, const QByteArray &name);

// Text made safe to stand in an HTML element or a double-quoted attribute.
QString htmlEscaped(const QString &text);

// Text as a JSON string literal, quotes included.
QByteArray jsonString(const QString &text);

} // namespace Hall
