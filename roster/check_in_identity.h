#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "roster/packed_texts.h"

// Finding a guest in the roster as they type themselves on a phone: 工号 and 姓名, perhaps with
// full-width digits from a Chinese keyboard, extra blanks or another letter case.
namespace CheckInIdentity {

// Trimmed, blanks made single spaces, full-width letters, digits and blanks made ASCII, letters
// case-folded.
QString fold(QStringView text);

// A person as the roster names them: the ID, and the rest of their text (folded).
struct Person
{
    QString id;
    QString rest;
};
// An entry without an ID column (a .vok line): its first blank-separated word, and the rest.
Person fromText(QStringView text);
// An entry of a sheet with an ID column: its ID cell, and its text without that cell.
Person fromCells(QStringView text, QStringView id);
// Whether the typed name is the rest, or one blank-separated run of it (the name among the
// other columns the entry shows).
bool nameMatches(const Person &person, const QString &foldedName);

// The loaded pool, searchable by ID. `ids`: each entry's ID cell; empty to take the first word.
class Directory
{
public:
    Directory() = default;
    Directory(const QStringList &entries, const Roster::PackedTexts &ids);
    // The loaded positions whose ID and name match, in loaded order.
    QList<qint64> find(const QString &id, const QString &name) const;
    bool isEmpty() const { return m_people.isEmpty(); }

private:
    QList<Person> m_people;
    QHash<QString, QList<qint64>> m_byId;
};

} // namespace CheckInIdentity
