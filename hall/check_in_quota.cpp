/*
 * Keeps, per phone address, the people checked in and the places reserved but unsettled, under one
 * mutex; every Held answer from reserve() needs a settle(), or the place stays counted.
 */
#include "hall/check_in_quota.h"

namespace Hall {

void CheckInQuota::setStaffAddresses(const QSet<QString> &addresses)
{
    QMutexLocker lock(&m_mutex);
    m_staff = addresses;
}

CheckInQuota::Place CheckInQuota::reserve(const QString &address, const QString &person)
{
    QMutexLocker lock(&m_mutex);
    if (m_staff.contains(address))
        return Place::Free;
    auto it = m_byAddress.find(address);
    if (it == m_byAddress.end()) {
        // More addresses than any hall has: made up, and refused.
        if (m_byAddress.size() >= kMaxAddresses)
            return Place::Refused;
        it = m_byAddress.insert(address, {});
    }
    if (it->people.contains(person))
        return Place::Free;
    // Held places count too, so three concurrent reserves for new people fill an address before
    // any settles.
    if (it->people.size() + it->held >= kPeoplePerAddress)
        return Place::Refused;
    ++it->held;
    return Place::Held;
}

void CheckInQuota::settle(const QString &address, const QString &person, bool checkedIn)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_byAddress.find(address);
    if (it == m_byAddress.end())
        return;
    if (it->held > 0)
        --it->held;
    if (checkedIn)
        it->people.insert(person);
    else if (it->people.isEmpty() && it->held == 0)
        m_byAddress.erase(it);
}

int CheckInQuota::count(const QString &address) const
{
    QMutexLocker lock(&m_mutex);
    return int(m_byAddress.value(address).people.size());
}

} // namespace Hall
