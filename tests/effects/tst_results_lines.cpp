// Which line of the scrolling results names which winner: found from the event's record, never
// guessed from a line's text alone.
#include <QTest>

#include "effects/results_lines.h"
#include "platform/text_codec.h"
#include "record/event_record.h"
#include "record/results_file.h"

Q_DECLARE_METATYPE(QList<Journal::Entry>)

namespace {

Journal::Winner winner(qint64 index)
{
    return {QStringLiteral("P%1 名字%2").arg(index, 4, 10, QChar(u'0')).arg(index), index};
}

Journal::Entry roundEntry(int level, int round, const QList<qint64> &indices)
{
    Journal::Entry entry;
    entry.level = level;
    entry.round = round;
    for (const qint64 index : indices)
        entry.winners.append(winner(index));
    return entry;
}

Journal::Entry redrawEntry(int level, int round, const QList<qint64> &absent,
                           const QList<qint64> &replacements)
{
    Journal::Entry entry = roundEntry(level, round, replacements);
    entry.kind = Journal::Entry::Kind::Redraw;
    for (const qint64 index : absent)
        entry.absent.append(winner(index));
    return entry;
}

// The results file as the record writes it, the parts in `left` out, read as the caption reads
// it; `company`: the header's first title.
QStringList resultsLines(const QList<Journal::Entry> &entries, const QList<int> &left = {},
                         const QString &company = QStringLiteral("测试公司"))
{
    Results::HeaderFields header;
    header.company = company;
    header.activity = QStringLiteral("年会抽奖");
    header.firstPrize = QStringLiteral("汽车");
    header.secondPrize = QStringLiteral("电脑");
    header.thirdPrize = QStringLiteral("红包");
    QByteArray bytes = Results::headerBytes(header);
    for (int k = 0; k < entries.size(); ++k) {
        if (!left.contains(k))
            bytes += Record::blockBytes(entries[k]);
    }
    return TextCodec::splitLines(TextCodec::decode(bytes));
}

} // namespace

class TestResultsLines : public QObject
{
    Q_OBJECT
private slots:
    void winnersOfTheirLines_data();
    void winnersOfTheirLines();
    void aWinnerNamedInTheHeaderIsTheBlocksOnly();
};

void TestResultsLines::winnersOfTheirLines_data()
{
    QTest::addColumn<QList<Journal::Entry>>("entries");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QList<qint64>>("winners"); // of the lines that name one, as they stand

    const QList<Journal::Entry> event{roundEntry(3, 1, {5, 7, 9}), redrawEntry(3, 1, {7}, {11}),
                                      roundEntry(2, 1, {4, 6}), roundEntry(1, 1, {2})};
    // The absent winner's line names nobody any more; the replacement's does.
    QTest::newRow("rounds and a redraw")
        << event << QList<int>{} << QList<qint64>{5, 9, 11, 4, 6, 2};
    // A block edited out of the file: its winners have no line; the others keep theirs.
    QTest::newRow("a block missing from the file")
        << event << QList<int>{2} << QList<qint64>{5, 9, 11, 2};
    QTest::newRow("the file of another event")
        << event << QList<int>{0, 1, 2, 3} << QList<qint64>{};
    // A winner's text of two lines is not one line per winner: that block names nobody.
    Journal::Entry broken = roundEntry(2, 1, {4, 6});
    broken.winners[0].text = QStringLiteral("P0004\r名字4");
    QTest::newRow("a winner's text with a line break")
        << QList<Journal::Entry>{event[0], broken, event[3]} << QList<int>{}
        << QList<qint64>{5, 7, 9, 2};
}

void TestResultsLines::winnersOfTheirLines()
{
    QFETCH(QList<Journal::Entry>, entries);
    QFETCH(QList<int>, left);
    QFETCH(QList<qint64>, winners);
    const QStringList lines = resultsLines(entries, left);
    const QList<qint64> positions = ResultsLines::winnerPositions(lines, entries, {});
    QCOMPARE(positions.size(), lines.size());
    QList<qint64> named;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        if (positions[line] < 0)
            continue;
        named.append(positions[line]);
        // Each line names the winner it shows.
        QCOMPARE(lines[line], winner(positions[line]).text);
    }
    QCOMPARE(named, winners);
}

void TestResultsLines::aWinnerNamedInTheHeaderIsTheBlocksOnly()
{
    // The company's title reads as a winner's text: only the winner's own line is theirs.
    const QList<Journal::Entry> entries{roundEntry(3, 1, {5, 7})};
    const QStringList lines = resultsLines(entries, {}, winner(5).text);
    const QList<qint64> positions = ResultsLines::winnerPositions(lines, entries, {});
    QCOMPARE(lines.count(winner(5).text), 2);
    QCOMPARE(positions.count(5), 1);
    QCOMPARE(positions[lines.lastIndexOf(winner(5).text)], 5);
    QCOMPARE(positions.count(7), 1);
}

QTEST_MAIN(TestResultsLines)
#include "tst_results_lines.moc"
