/*
 * Sets up a drawing event without a stage for tests. It confirms a prize plan built from the
 * setup, writes the roster file, starts the event's record with a start entry that describes the
 * plan, the roster and an optional commitment, then loads the pool into the event. load keeps this
 * order because the start entry reads the confirmed plan and the roster's bytes, and the same
 * entry and secret go to both the record and the event.
 */
#include "support/bare_event.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "event/draw_event.h"
#include "record/event_journal.h"
#include "record/keyed_draw.h"
#include "record/results_file.h"
#include "roster/roster.h"

namespace BareEvent {

// Numbers are zero-padded to at least three digits: count 2 gives "P001 某001" and "P002 某002", and
// zero or less gives an empty list.
QStringList people(int count)
{
    QStringList names;
    for (int k = 1; k <= count; ++k)
        names.append(QStringLiteral("P%1 某%1").arg(k, 3, 10, QLatin1Char('0')));
    return names;
}

QString load(DrawEvent &event, const QString &directory, const Setup &setup)
{
    PrizePlan plan;
    // Fields 1, 3 and 5 take the rounds and fields 2, 4 and 6 the winners, so the default setup
    // sets all six to "2".
    for (int field : {1, 3, 5})
        plan.fields[size_t(field)] = QString::number(setup.rounds);
    for (int field : {2, 4, 6})
        plan.fields[size_t(field)] = QString::number(setup.winners);
    plan.fields[7] = QStringLiteral("公司");
    plan.fields[8] = QStringLiteral("年会");
    plan.fields[9] = QStringLiteral("电脑");
    plan.fields[10] = QStringLiteral("手机");
    plan.fields[11] = QStringLiteral("耳机");
    plan.extras = setup.extras;
    plan.order = setup.order;
    event.confirmPlan(plan);

    const QStringList names = people(setup.people);
    // The trailing newline is counted, so the recorded size and hash match the file: each default
    // name is 11 UTF-8 bytes plus the newline, which makes 240 bytes for 20 names.
    const QByteArray rosterBytes = names.join(QLatin1Char('\n')).toUtf8() + '\n';
    QFile roster(QDir(directory).filePath(QStringLiteral("roster.vok")));
    // Failing to open or fully write the roster returns an empty path, as a refused record start
    // does.
    if (!roster.open(QIODevice::WriteOnly) || roster.write(rosterBytes) != rosterBytes.size())
        return QString();
    roster.close();

    const QDateTime now = QDateTime::currentDateTime();
    const QString results = Results::freePath(directory + QLatin1Char('/'), now);
    Journal::EventStart start;
    start.company = plan.company();
    start.activity = plan.activity();
    start.loadTime = now.toString(Qt::ISODate);
    start.headerTime = Results::dateTimeText(now);
    start.fields = plan.fields;
    const auto counters = plan.counters();
    // Counters without a value are written as 0 in the start entry, while setCounters receives
    // them unchanged.
    for (size_t k = 0; k < counters.size(); ++k)
        start.counters[k] = counters[k].value_or(0);
    start.extraLevels = plan.extras;
    start.order = plan.order;
    start.rosterPath = roster.fileName();
    start.rosterSize = rosterBytes.size();
    start.rosterSha256 = Journal::sha256Hex(rosterBytes);
    start.poolSize = names.size();
    if (!setup.secret.isEmpty()) {
        start.commitment = KeyedDraw::commitmentOf(setup.secret);
        start.draw = QString::fromLatin1(KeyedDraw::kSlotDraw);
    }
    if (!event.record.start(results, start, setup.secret))
        return QString();
    Roster::Pool pool;
    pool.entries = names;
    pool.accepted = names;
    event.load(results, std::move(pool), setup.groups, start, {}, setup.secret);
    event.setCounters(counters);
    return results;
}

} // namespace BareEvent
