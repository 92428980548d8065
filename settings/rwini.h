#pragma once

#include <QString>

// The settings file SysInfo.ini in the program directory. Every operation forms the path anew,
// so a hand edit between two calls is seen by the next one. Nothing is ever reported: a file or
// folder that cannot be read or written gives the default and leaves the file as it was.

QString GetIniPath();

// The stored value, cut to at most 143 bytes in the ANSI code page (never inside a character).
// A missing or empty value gives the default and writes the key back with the default.
QString ReadIni(const QString &section, const QString &key, const QString &defaultValue);

// The stored value, or empty; the file is never written (a setting that the file holds only
// once the operator chose it).
QString PeekIni(const QString &section, const QString &key);

// False only when the file was to change and the write failed (a full disk, say): the old file
// stays as it was. A file that cannot be read or is marked read-only is left alone, as above.
bool WriteIni(const QString &section, const QString &key, const QString &value);

// Whether the file holds the section; the file is never written.
bool HasIniSection(const QString &section);

// Takes the section and all its keys out of the file; every other line stays as it was. False
// only when the write failed, as for WriteIni.
bool RemoveIniSection(const QString &section);

// The longest head of `value` whose ANSI form fits in `maxBytes` without splitting a character.
QString cutToAnsiBytes(const QString &value, int maxBytes);

// A value on one line: each line break (CR LF, CR, LF, U+2028, U+2029) becomes one blank, so a
// value pasted with line breaks never puts a stray line into the settings file.
QString oneLine(const QString &value);
