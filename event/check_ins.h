#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "record/event_journal.h"
#include "roster/check_in_identity.h"
#include "roster/packed_texts.h"

// Who is present: the event's check-ins by loaded position, in the order they came, and the
// roster's look-up by 工号 and 姓名. Nothing here writes; the event records each check-in first.
class CheckIns
{
public:
    // The pool as loaded: its entries (positions 0…) and, for a sheet with an ID column, its IDs
    // and, where the sheet has a name column, each entry's name cell.
    void reset(const QStringList &entries, Roster::PackedTexts ids, Roster::PackedTexts names = {});
    // The check-ins an interrupted event had recorded.
    void restore(const QList<Journal::CheckIn> &recorded);

    // The loaded positions a guest's 工号 and 姓名 name (the directory is made on first use).
    // The 姓名 must be the entry's name, folded as the 工号 is: the name cell where the sheet has
    // one, else the word after the 工号 (a .vok line's second word; of a sheet's entry the word
    // after its ID cell, or its first word when the ID is not among its columns). A name of
    // several words is typed whole. No other word of the line will do.
    QList<qint64> find(const QString &id, const QString &name);
    // Whether `foldedName` (CheckInIdentity::fold) is the name of the entry at `position`.
    bool isNameOf(qint64 position, const QString &foldedName) const;
    QString entryText(qint64 position) const { return m_entries.value(position); }
    qsizetype rosterSize() const { return m_entries.size(); }

    // A check-in's place among all (0 the first); -1 when the person has not checked in.
    qsizetype ordinalOf(qint64 position) const { return m_ordinal.value(position, -1); }
    // Whether the person had checked in among the first `count`.
    bool among(qint64 position, qint64 count) const
    {
        const qsizetype ordinal = ordinalOf(position);
        return ordinal >= 0 && ordinal < count;
    }
    qsizetype count() const { return m_list.size(); }
    // What the operator reads: "已签到 3 / 200 人", or that no roster is read yet.
    QString countLine() const;
    const QList<Journal::CheckIn> &list() const { return m_list; }
    // One phone checks in a family at most: a couple with a child.
    static constexpr int kPeoplePerPhone = 3;
    // Whether a phone (its cookie's hash) has checked in as many people as it may.
    bool phoneUsed(const QString &phone) const { return m_phones.value(phone) >= kPeoplePerPhone; }
    void add(const Journal::CheckIn &checkIn);

private:
    QStringList m_entries;
    Roster::PackedTexts m_ids;
    Roster::PackedTexts m_names;
    CheckInIdentity::Directory m_directory;
    bool m_directoryMade = false;
    QList<Journal::CheckIn> m_list;
    QHash<qint64, qsizetype> m_ordinal;
    QHash<QString, int> m_phones; // check-ins by each phone
};
