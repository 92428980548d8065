#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

namespace Hall {

// How many people each phone address has checked in: a few at most (a couple with a child), so
// that one phone cannot check in the absent by the dozen, whatever cookies it makes up. A person
// checked in again (the same 工号) takes no second place. The laptop's own addresses are the
// staff's and have no limit. Thread-safe.
class CheckInQuota
{
public:
    static constexpr int kPeoplePerAddress = 3;
    static constexpr qsizetype kMaxAddresses = 65'536;

    void setStaffAddresses(const QSet<QString> &addresses);

    enum class Place {
        Refused, // the address has checked in as many as it may
        Free,    // the staff's address, or a person the address has checked in already
        Held,    // a new place, held until settle()
    };
    // Whether `address` may check in `person` (a folded 工号) now.
    Place reserve(const QString &address, const QString &person);
    // After the event's answer to a Held place: taken when the person was checked in.
    void settle(const QString &address, const QString &person, bool checkedIn);
    // The people `address` has checked in.
    int count(const QString &address) const;

private:
    struct Places
    {
        QSet<QString> people;
        int held = 0;
    };

    mutable QMutex m_mutex;
    QSet<QString> m_staff;
    QHash<QString, Places> m_byAddress;
};

} // namespace Hall
