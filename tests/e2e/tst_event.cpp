/*
 * End-to-end tests that drive the drawing program through a Stage over a fresh ProgramDir. A
 * roster and settings are loaded, rounds are drawn level by level, and each name shown is checked
 * against the pool. The single results file is then parsed and matched round by round against what
 * the stage showed, and closing the program must leave the file unchanged. Two narrower cases
 * check that a first prize needing more people than remain is refused without losing the saved
 * rounds, and that an open redraw window holds off the next level's roll.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTest>

#include "dialogs/prize_settings_form.h"
#include "dialogs/redraw_form.h"
#include "e2e/results_reader.h"
#include "event/random_pick.h"
#include "platform/interval_timer.h"
#include "support/stage.h"

namespace {

// Flag 1 and 2 pick their own name; any other value, not only 3, falls to the third prize's name,
// which is compared with each block's level.
QString levelName(int flag)
{
    return flag == 1   ? QStringLiteral("一等奖")
           : flag == 2 ? QStringLiteral("二等奖")
                       : QStringLiteral("三等奖");
}

// Like levelName, every flag other than 1 or 2 gets the third marker.
QString marker(int flag)
{
    return flag == 1   ? QStringLiteral("●●")
           : flag == 2 ? QStringLiteral("◆◆")
                       : QStringLiteral("★★");
}

// Only ASCII spaces are stripped, not tabs. The results file writes a round's first winner without
// leading blanks, so a drawn "  王五" is expected there as "王五".
QString trimLeadingBlanks(QString s)
{
    while (s.startsWith(u' '))
        s.remove(0, 1);
    return s;
}

} // namespace

class TestEvent : public QObject
{
    Q_OBJECT
private slots:
    void wholeEvent_data();
    void wholeEvent();
    void firstPrizeTooLargeForThePool();
    void theRedrawWindowHoldsTheEventOnOneScreen_data();
    void theRedrawWindowHoldsTheEventOnOneScreen();
};

void TestEvent::wholeEvent_data()
{
    QTest::addColumn<QByteArray>("roster");   // empty: the bundled roster
    QTest::addColumn<QList<int>>("config");   // rounds and winners: first, second, third
    QTest::addColumn<QList<int>>("order");    // the levels in the order they are drawn
    QTest::addColumn<QStringList>("entries"); // the pool the roster should give

    // Read as rounds then winners per level: first 1 round of 2, second 2 of 3, third 3 of 4, so
    // 20 winners in all.
    const QList<int> standard{1, 2, 2, 3, 3, 4};
    // The empty roster selects the bundled files; the empty entries are replaced by the roster's
    // own decoded lines in wholeEvent.
    QTest::newRow("default configuration, bundled roster")
        << QByteArray() << QList<int>() << QList<int>{3, 2, 1} << QStringList();

    QStringList quirky = ProgramDir::people(30);
    // Per the expected pool: blank and all-space lines vanish, "|" splits a line into two entries,
    // and leading or trailing blanks and a repeated line are kept.
    quirky << ""
           << "   "
           << "P0001 名字1"
           << "  王五"
           << "甲|乙"
           << ""
           << "丙|丁 ";
    QStringList quirkyEntries = ProgramDir::people(30);
    quirkyEntries << "P0001 名字1"
                  << "  王五"
                  << "甲"
                  << "乙"
                  << "丙"
                  << "丁 ";
    QTest::newRow("blank lines, duplicates, leading blanks, separators")
        << ProgramDir::gb18030Lines(quirky) << standard << QList<int>{3, 2, 1} << quirkyEntries;

    QString utf8;
    for (const QString &p : ProgramDir::people(25))
        utf8 += p + u'\n';
    // The roster is LF-separated UTF-8 rather than GB18030, and it must still yield the same 25
    // names.
    QTest::newRow("utf-8 roster with line feeds")
        << utf8.toUtf8() << standard << QList<int>{3, 2, 1} << ProgramDir::people(25);

    // 2 + 2 winners first, then the first prize needs 2 winners from a pool of at least 4.
    QTest::newRow("pool exactly large enough")
        << ProgramDir::gb18030Lines(ProgramDir::people(8)) << QList<int>{1, 2, 1, 2, 1, 2}
        << QList<int>{3, 2, 1} << ProgramDir::people(8);

    // With order {1, 3, 2}, the per-level round numbers in the results must not depend on draw
    // order.
    QTest::newRow("first prize before the others")
        << ProgramDir::gb18030Lines(ProgramDir::people(40)) << standard << QList<int>{1, 3, 2}
        << ProgramDir::people(40);
}

void TestEvent::wholeEvent()
{
    QFETCH(QByteArray, roster);
    QFETCH(QList<int>, config);
    QFETCH(QList<int>, order);
    QFETCH(QStringList, entries);

    ProgramDir dir;
    const QString assets = qEnvironmentVariable("LUMORA_SOURCE_DIR") + QStringLiteral("/assets/");
    QString rosterPath;
    // The bundled SysInfo.ini comes along, so writeSettings is skipped and the row's config goes
    // unused.
    if (roster.isEmpty()) {
        for (const char *name : {"SysInfo.ini", "参与抽奖名单.vok"})
            QVERIFY(
                QFile::copy(assets + QString::fromUtf8(name), dir.file(QString::fromUtf8(name))));
        rosterPath = dir.file(QStringLiteral("参与抽奖名单.vok"));
        QStringList lines;
        QVERIFY(TextCodec::readLines(rosterPath, lines));
        entries = lines;
    } else {
        dir.writeSettings(config[0], config[1], config[2], config[3], config[4], config[5]);
        rosterPath = dir.file(QStringLiteral("roster.vok"));
        dir.write(QStringLiteral("roster.vok"), roster);
    }

    Stage stage(dir);
    stage.prepare(rosterPath);
    QCOMPARE(stage.form().ST, entries);
    QCOMPARE(stage.enabledButtons(),
             (QStringList{"Command2", "Command3", "Command4", "Command7", "Command9"}));

    QStringList pool = entries;
    QStringList allShown;
    QList<QPair<int, QStringList>> rounds; // level and the names shown
    const MainForm &form = stage.form();
    for (int flag : order) {
        // Round counts come from the form as loaded, not from the row, so the bundled settings are
        // honoured.
        const int count = flag == 1 ? form.c1 : flag == 2 ? form.c2 : form.c3;
        for (int r = 0; r < count; ++r) {
            const QStringList shown = stage.drawRound(flag);
            QCOMPARE(shown.size(), int(flag == 1 ? form.n1 : flag == 2 ? form.n2 : form.n3));
            for (const QString &name : shown)
                QVERIFY2(pool.removeOne(name),
                         qPrintable(QStringLiteral("not in the pool: ") + name));
            rounds.append({flag, shown});
            allShown += shown;
        }
    }
    // The roster less exactly the winners (a duplicated name may leave either occurrence).
    QStringList remaining = stage.form().ST;
    // Both lists are sorted because the form may drop the other copy of a duplicate.
    remaining.sort();
    pool.sort();
    QCOMPARE(remaining, pool);
    QCOMPARE(stage.enabledButtons(), (QStringList{"Command6", "Command7", "Command9"}));

    QCOMPARE(dir.resultsFiles().size(), 1);
    const QByteArray bytes = dir.read(dir.resultsFiles().first());
    const ResultsRead read = readResults(bytes);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QVERIFY(read.crLfOnly);
    QCOMPARE(TextCodec::detectEncoding(bytes), TextCodec::Encoding::Gb18030);
    QCOMPARE(read.header[4], QStringLiteral("幸运属于您！您是幸运星！"));
    QCOMPARE(read.blocks.size(), rounds.size());
    // Counts rounds per level. With order {1, 3, 2} and the standard config, blocks run 1; 1, 2,
    // 3; 1, 2.
    QMap<int, int> roundNumbers;
    for (int k = 0; k < rounds.size(); ++k) {
        const int flag = rounds[k].first;
        const ResultsBlock &block = read.blocks[k];
        QCOMPARE(block.marker, marker(flag));
        QCOMPARE(block.level, levelName(flag));
        QCOMPARE(block.round, ++roundNumbers[flag]);
        QStringList expected = rounds[k].second;
        if (!expected.isEmpty())
            expected[0] = trimLeadingBlanks(expected[0]);
        QCOMPARE(block.winners, expected);
    }

    // The event's end: the results scroll, and the close ends the program cleanly.
    QTRY_COMPARE(stage.form().scrollTextLines(), TextCodec::splitLines(TextCodec::decode(bytes)));
    // The comparison below requires closing to leave the results file byte for byte as it was.
    QVERIFY(stage.closeProgram());
    QCOMPARE(dir.read(dir.resultsFiles().first()), bytes);
}

// With 7 people and 2 winners per round, 3 remain after the third and second prizes. Pressing
// Command4 must then bring up the refusal text rather than start a roll.
void TestEvent::firstPrizeTooLargeForThePool()
{
    ProgramDir dir;
    dir.writeSettings(1, 2, 1, 2, 1, 2);
    const QString roster = dir.writeRoster(QStringLiteral("r.vok"), ProgramDir::people(7));
    Stage stage(dir);
    stage.prepare(roster);
    stage.drawRound(3);
    stage.drawRound(2);
    QCOMPARE(stage.form().iCount, 2);
    stage.click(QStringLiteral("Command4"));
    QCOMPARE(stage.boxes.texts().last(),
             QStringLiteral(
                 "参与抽奖人数小于奖项数量，不用进行抽奖，请重新检查读入抽奖名单或者奖项设置！"));
    QCOMPARE(stage.form().nflag, qint16(0));
    QCOMPARE(stage.form().g1, qint16(1));
    // Nothing lost: the two rounds drawn are on disk, the file still open for more.
    const ResultsRead read = readResults(dir.read(dir.resultsFiles().first()));
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.blocks.size(), 2);
    // The results file stays open, so later rounds can still be appended.
    QVERIFY(stage.form().resultsFile().isOpen());
}

void TestEvent::theRedrawWindowHoldsTheEventOnOneScreen_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the level's button on the stage") << false;
    QTest::newRow("a presenter key on the stage") << true;
}

void TestEvent::theRedrawWindowHoldsTheEventOnOneScreen()
{
    QFETCH(bool, byKey);
    ProgramDir dir;
    // The third prize has 2 rounds of 3, so after one round a redraw is possible and a further
    // level can be requested.
    dir.writeSettings(1, 2, 1, 2, 2, 3);
    const QString roster = dir.writeRoster(QStringLiteral("r.vok"), ProgramDir::people(30));
    Stage stage(dir);
    stage.prepare(roster);
    stage.drawRound(3);
    stage.click(QStringLiteral("Command6"));
    RedrawForm *redraw = nullptr;
    // Scans every top-level widget and keeps the visible one with that object name.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("补抽") && w->isVisible())
            redraw = qobject_cast<RedrawForm *>(w);
    }
    QVERIFY(redraw);
    // Both paths must be refused the same way while the redraw window is open.
    if (byKey)
        QTest::keyClick(&stage.form(), Qt::Key_PageDown);
    else
        stage.click(QStringLiteral("Command2"));
    // The round before can still be redrawn: no roll, the window forward, saying why.
    QVERIFY(!stage.form().isRolling());
    QCOMPARE(stage.form().g3, qint16(1));
    QVERIFY(redraw->isVisible());
    QCOMPARE(redraw->findChild<QLabel *>(QStringLiteral("提醒"))->text(),
             QStringLiteral("请先完成或取消补抽"));
    QTRY_COMPARE(QApplication::activeWindow(), redraw);
    // Once the redraw is confirmed, its start button must be able to roll.
    redraw->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
    stage.click(redraw, QStringLiteral("start"));
    QVERIFY(stage.form().isRolling());
    QVERIFY(stage.boxes.shown.size() <= 1); // only the settings' own notice: nothing asked
}

QTEST_MAIN(TestEvent)
#include "tst_event.moc"
