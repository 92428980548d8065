#include "event/check_ins.h"

void CheckIns::reset(const QStringList &entries, Roster::PackedTexts ids, Roster::PackedTexts names)
{
    m_entries = entries;
    m_ids = std::move(ids);
    m_names = std::move(names);
    m_directory = CheckInIdentity::Directory();
    m_directoryMade = false;
    m_list.clear();
    m_ordinal.clear();
    m_phones.clear();
}

void CheckIns::restore(const QList<Journal::CheckIn> &recorded)
{
    for (const Journal::CheckIn &checkIn : recorded)
        add(checkIn);
}

QList<qint64> CheckIns::find(const QString &id, const QString &name)
{
    if (!m_directoryMade) {
        m_directory = CheckInIdentity::Directory(m_entries, m_ids);
        m_directoryMade = true;
    }
    // The directory finds the 工号 with the name among the entry's words; the name must be the
    // name itself.
    QList<qint64> found = m_directory.find(id, name);
    const QString foldedName = CheckInIdentity::fold(name);
    found.removeIf([&](qint64 position) { return !isNameOf(position, foldedName); });
    return found;
}

bool CheckIns::isNameOf(qint64 position, const QString &foldedName) const
{
    if (position < 0 || position >= m_entries.size() || foldedName.isEmpty())
        return false;
    if (m_names.size() == m_entries.size())
        return CheckInIdentity::fold(m_names.at(position)) == foldedName;
    const QStringList words =
        CheckInIdentity::fold(m_entries[position]).split(u' ', Qt::SkipEmptyParts);
    // Where the name starts: after the ID's words, when the entry shows the ID and a word
    // follows it; else the entry's first word that is not the ID.
    qsizetype start = 0;
    qsizetype idWords = 1;
    qsizetype idAt = 0; // a .vok line: the ID is its first word
    if (m_ids.size() == m_entries.size()) {
        const QStringList id =
            CheckInIdentity::fold(m_ids.at(position)).split(u' ', Qt::SkipEmptyParts);
        idWords = id.size();
        idAt = -1;
        for (qsizetype k = 0; idWords > 0 && k + idWords <= words.size(); ++k) {
            if (words.mid(k, idWords) == id) {
                idAt = k;
                break;
            }
        }
    }
    if (idAt >= 0 && idAt + idWords < words.size())
        start = idAt + idWords;
    else if (idAt == 0)
        start = idWords;
    const qsizetype typedWords = foldedName.count(u' ') + 1;
    if (start + typedWords > words.size())
        return false;
    return words.mid(start, typedWords).join(u' ') == foldedName;
}

void CheckIns::add(const Journal::CheckIn &checkIn)
{
    m_ordinal.insert(checkIn.position, m_list.size());
    if (!checkIn.phone.isEmpty())
        ++m_phones[checkIn.phone];
    m_list.append(checkIn);
}

QString CheckIns::countLine() const
{
    if (m_entries.isEmpty())
        return QStringLiteral("已签到 — （尚未读取名单）");
    return QStringLiteral("已签到 %1 / %2 人").arg(m_list.size()).arg(m_entries.size());
}
