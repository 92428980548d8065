#pragma once

#include <QDateTime>
#include <QString>

// The lines the operator reads about the hall's server: plain text from plain facts.
namespace Hall::Status {

// After this long with the server running and no phone seen, the console says why that may be.
inline constexpr qint64 kQuietMs = 2 * 60 * 1000;

QString server(bool running, const QString &url, quint16 port, quint16 portReplaced);
QString phones(int phonesSeen, const QDateTime &lastRequestAt);
// Empty unless the server has run for kQuietMs with no phone seen.
QString quiet(bool running, qint64 runningMs, int phonesSeen, quint16 port);
QString remote(bool connected, const QString &address);
QString addressLost(const QString &address);

} // namespace Hall::Status
