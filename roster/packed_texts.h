#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace Roster {

// Many short texts kept in one string: a column of a million IDs costs one allocation, not a
// million.
class PackedTexts
{
public:
    void append(QStringView text)
    {
        m_chars += text;
        m_ends.push_back(qint32(m_chars.size()));
    }
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QStringView at(qsizetype k) const
    {
        const qint32 begin = k == 0 ? 0 : m_ends[size_t(k - 1)];
        return QStringView(m_chars).mid(begin, m_ends[size_t(k)] - begin);
    }
    void reserve(qsizetype count) { m_ends.reserve(size_t(count)); }

private:
    QString m_chars;
    std::vector<qint32> m_ends;
};

} // namespace Roster
