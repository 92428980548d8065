#include <QFileInfo>
#include <QTest>
#include <memory>

#include "e2e/results_reader.h"
#include "record/event_journal.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "support/notary_script.h"
#include "support/program_dir.h"
#include "support/stage.h"

// A plan as a company writes it in its settings file: a 特等奖 after the first prize, drawn with
// the presenter's key alone on the real stage, verified and recomputed by the notary's script.
class TestLevelsEvent : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void thePresenterKeyDrawsThePlanToItsEnd();

private:
    // One press of the presenter's key on the stage.
    void pressKey() { QTest::keyClick(&m_stage->form(), Qt::Key_PageDown); }
    QString results() const { return m_dir->file(m_dir->resultsFiles().first()); }

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestLevelsEvent::init()
{
    m_dir = std::make_unique<ProgramDir>();
    m_dir->writeSettings(1, 2, 1, 2, 2, 3);
    const QByteArray plan = ProgramDir::gb18030Lines(
        {QStringLiteral("[特等奖]"), QStringLiteral("次数=1"), QStringLiteral("人数=1"),
         QStringLiteral("奖品=汽车"), QStringLiteral("[奖项]"),
         QStringLiteral("顺序=三等奖、二等奖、一等奖、特等奖")});
    m_dir->write(QStringLiteral("SysInfo.ini"), m_dir->read(QStringLiteral("SysInfo.ini")) + plan);
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestLevelsEvent::cleanup()
{
    m_stage.reset();
    m_dir.reset();
}

void TestLevelsEvent::thePresenterKeyDrawsThePlanToItsEnd()
{
    m_stage->prepare(m_dir->writeRoster(QStringLiteral("r.vok"), ProgramDir::people(30)));
    MainForm &form = m_stage->form();
    QCOMPARE(form.event().levels(), (QList<int>{3, 2, 1, 4}));

    // Round after round, the key alone: start, the hall sees the names roll, stop.
    int stops = 0;
    while (!form.event().allRoundsDrawn() && stops < 10) {
        pressKey();
        QVERIFY(form.event().isRolling());
        form.Timer1_Timer();
        m_stage->passMinimumRoll();
        pressKey();
        QVERIFY(!form.event().isRolling());
        ++stops;
        // The file stays open until the last level of the plan, 特等奖, is drawn.
        QCOMPARE(form.resultsFile().isOpen(), !form.event().allRoundsDrawn());
    }
    QCOMPARE(stops, 5);
    // 特等奖 ends the event, and says where the results are saved, as 一等奖 always has.
    QVERIFY(m_stage->shown(QStringLiteral("Label6")));
    // The results scroll after 特等奖, after the real pause.
    QTRY_VERIFY_WITH_TIMEOUT(m_stage->shown(QStringLiteral("移动图1")), 8000);

    const ResultsRead read = readResults(m_dir->read(m_dir->resultsFiles().first()));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QStringList levels;
    for (const ResultsBlock &block : read.blocks)
        levels.append(block.level);
    QCOMPARE(levels, (QStringList{"三等奖", "三等奖", "二等奖", "一等奖", "特等奖"}));
    QCOMPARE(read.blocks.last().winners.size(), 1);
    QCOMPARE(read.header.mid(9, 4),
             (QStringList{"特等奖： 汽车", "一等奖： 汽车", "二等奖： 电脑", "三等奖：红包"}));

    // The record verifies, and the notary's script recomputes every level, 特等奖 too.
    Verify::Options exporting;
    exporting.exportPool = m_dir->file(QStringLiteral("pool.txt"));
    QVERIFY(m_stage->closeProgram()); // 关闭 reveals the secret of an event drawn to its end
    const Verify::Outcome verified = Verify::verifyEvent(results(), exporting, Roster::poolEntries);
    QVERIFY2(verified.exitCode == 0, qPrintable(verified.report.join(u'\n')));
    QVERIFY(verified.report.contains(QStringLiteral("特等奖：已抽 1 / 1 轮，每轮 1 人")));
    const NotaryScript::Said said = NotaryScript::replay(results(), exporting.exportPool);
    QVERIFY2(said.exitCode == 0, qPrintable(said.text));
    QVERIFY(said.text.contains(QStringLiteral("全部一致")));
    QVERIFY(said.text.contains(QStringLiteral("特等奖")));
}

QTEST_MAIN(TestLevelsEvent)
#include "tst_levels_event.moc"
