/*
 * Matches what a guest types against roster entries by comparing folded text, so full-width forms,
 * extra blanks and letter case make no difference. Directory splits each folded entry into an ID
 * and the rest and indexes positions by ID. find folds the typed ID and name, looks up that ID,
 * and keeps the positions whose rest holds the name.
 */
#include "roster/check_in_identity.h"

namespace CheckInIdentity {

QString fold(QStringView text)
{
    // Compatibility normalisation makes full-width forms and the ideographic space plain.
    return text.toString().normalized(QString::NormalizationForm_KC).simplified().toCaseFolded();
}

Person fromText(QStringView text)
{
    const QString folded = fold(text);
    const qsizetype blank = folded.indexOf(u' ');
    if (blank < 0)
        return {folded, QString()};
    return {folded.left(blank), folded.mid(blank + 1)};
}

Person fromCells(QStringView text, QStringView id)
{
    const QString foldedId = fold(id);
    const QString folded = fold(text);
    // The ID cell is one of the entry's blank-separated runs when its column is shown.
    const QString padded = u' ' + folded + u' ';
    // An empty ID never matches, so the whole text stays as the rest. With text "A7 b c" and ID
    // "a7", padded is " a7 b c ", the ID run is found at 0, and the rest becomes "b c".
    const qsizetype at = foldedId.isEmpty() ? -1 : padded.indexOf(u' ' + foldedId + u' ');
    if (at < 0)
        return {foldedId, folded};
    const QString rest = padded.left(at) + padded.mid(at + foldedId.size() + 1);
    return {foldedId, rest.simplified()};
}

bool nameMatches(const Person &person, const QString &foldedName)
{
    // An empty typed name matches no one, so find returns nothing when no name is given.
    if (foldedName.isEmpty())
        return false;
    if (person.rest == foldedName)
        return true;
    return (u' ' + person.rest + u' ').contains(u' ' + foldedName + u' ');
}

Directory::Directory(const QStringList &entries, const Roster::PackedTexts &ids)
{
    // IDs are used only when there is exactly one per entry; otherwise each entry's first word is
    // its ID. Repeated IDs keep all their positions.
    const bool withIds = ids.size() == entries.size() && !ids.isEmpty();
    m_people.reserve(entries.size());
    for (qsizetype k = 0; k < entries.size(); ++k) {
        Person person = withIds ? fromCells(entries[k], ids.at(k)) : fromText(entries[k]);
        if (!person.id.isEmpty())
            m_byId[person.id].append(k);
        m_people.append(std::move(person));
    }
}

QList<qint64> Directory::find(const QString &id, const QString &name) const
{
    QList<qint64> found;
    const QString foldedName = fold(name);
    for (const qint64 position : m_byId.value(fold(id))) {
        if (nameMatches(m_people[position], foldedName))
            found.append(position);
    }
    return found;
}

} // namespace CheckInIdentity
