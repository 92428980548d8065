#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The checks of lumora-verify: an event's results file, journal and workbook against each other
// and against the roster, for a notary or an auditor.
namespace Verify {

inline constexpr int kExitUnconfirmed = 4;

struct Outcome
{
    // 0 passed, 1 failed, 2 a file missing or unreadable, 3 the files agree but the event is
    // not finished or was set aside, 4 the files agree but records follow the noted code
    int exitCode = 0;
    QStringList report; // the lines to print, Chinese; the last one is the verdict
};

// The pool the program builds from a roster file's bytes.
using PoolBuilder = QStringList (*)(const QByteArray &rosterBytes);

struct Options
{
    QString rosterPath;   // empty: the roster at its recorded path
    QString code;         // the record's code noted when it was shown on stage, if any
    QString rosterSha256; // the roster's fingerprint published before the event, if any
    QString rulesSha256;  // the sheet's 规则指纹 published before the event, if any
    QString commitment;   // the 承诺码 photographed before the unlock, if any
    QString exportPool;   // a file to write the event's pool to (UTF-8, one entry a line)
};

Outcome verifyEvent(const QString &resultsPath, const Options &options, PoolBuilder pool);
// `rosterPath` empty: the roster at its recorded path.
Outcome verifyEvent(const QString &resultsPath, const QString &rosterPath, PoolBuilder pool);

// A noted code or fingerprint as hex digits: blanks dropped, lower case; empty when it is not
// at least `minimum` hex digits.
QString normalizedHex(const QString &text, int minimum);

// The roster's SHA-256 and pool size, to publish before the meeting. A sheet's columns and rules
// are those kept in `programDir` (its header's last choice, else the suggested one), and the
// count of those who may win each level is printed too.
Outcome fingerprint(const QString &rosterPath, PoolBuilder pool,
                    const QString &programDir = QString());

} // namespace Verify
