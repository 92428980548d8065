#include "event/check_ins.h"

void CheckIns::reset(const QStringList &entries, Roster::PackedTexts ids)
{
    m_entries = entries;
    m_ids = std::move(ids);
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
    return m_directory.find(id, name);
}

void CheckIns::add(const Journal::CheckIn &checkIn)
{
    m_ordinal.insert(checkIn.position, m_list.size());
    if (!checkIn.phone.isEmpty())
        m_phones.insert(checkIn.phone);
    m_list.append(checkIn);
}

QString CheckIns::countLine() const
{
    if (m_entries.isEmpty())
        return QStringLiteral("已签到 — （尚未读取名单）");
    return QStringLiteral("已签到 %1 / %2 人").arg(m_list.size()).arg(m_entries.size());
}
