#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Roster {

// What the caption scrolls when a file cannot be read.
QStringList loadFailureLines();

// Reads a text file into `lines`, one element per line, unchanged. A file that cannot be read
// leaves exactly the seven failure lines; a file with no lines leaves `lines` as it was.
void loadFileLines(const QString &path, QStringList &lines);

// A line made only of spaces (U+0020), the empty line included.
bool isBlank(const QString &line);

// A pool entry that shows nothing: empty, or only white space of any kind (tabs, full-width
// spaces, U+00A0 …). Nobody can win as such a text.
bool isNobody(QStringView part);

// The separator that splits one roster line into several pool entries.
inline constexpr char16_t kSeparator = u'|';

struct Pool
{
    QStringList entries;  // the draw's pool, in file order
    QStringList accepted; // the accepted lines, unsplit
};

// Skips blank lines and splits each accepted line at the separator into pool entries; parts
// that are nobody are dropped, and a line of no other parts is not accepted.
Pool buildPool(const QStringList &lines);
// The pool of a roster file's bytes, decoded as every text file is.
Pool buildPool(const QByteArray &rosterBytes);
// The pool entries alone, as the verifier rebuilds them.
QStringList poolEntries(const QByteArray &rosterBytes);

// Why a roster of nobody (a file of 0 bytes or only blank lines, a sheet with nobody under its
// header) is not loaded: it would make a whole event of nothing.
QString emptyRefusal(const QString &path);

} // namespace Roster
