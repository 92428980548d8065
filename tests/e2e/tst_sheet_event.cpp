#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/roster_columns_form.h"
#include "event/random_pick.h"
#include "platform/text_codec.h"
#include "record/event_journal.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "roster/roster_choices.h"
#include "support/sheet_files.h"
#include "support/stage.h"

// HR's sheet drawn as a whole event through the real windows: 名单列设置, the rule on who may
// win which level, continuing after a kill, and the verifier.
class TestSheetEvent : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void outsourcedStaffNeverWinTheFirstPrize();
    void tooFewEligibleRefuseTheRound();
    void duplicateIdsLoadNothing();
    void aContinuedEventKeepsItsRule();
    void theFingerprintPublishesColumnsAndRules();
    void unreadableChoicesAreNeverEveryoneMayWin();
    void aTitleAboveTheHeaderIsNoPerson();
    void anotherRowTakenAsTheHeader();
    void aColumnOfManyValuesIsNoGroup();

private:
    using Choose = std::function<void(RosterColumnsForm &)>;
    // 读取验证数据 on `sheet`; `choose` acts in 名单列设置, then Enter, as the operator does. A
    // window still open after Enter (a refusal) is cancelled.
    void loadSheet(const QString &sheet, const Choose &choose = {});
    static void untick(RosterColumnsForm &form, const QString &group, int level);
    // Every round of the three levels; the winners of each level.
    std::array<QStringList, 3> drawWholeEvent(int roundsSoFar1 = 0);
    static bool outsourced(const QString &winner); // every 4th of SheetFiles::staff

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
    QString m_sheet;
};

void TestSheetEvent::init()
{
    m_dir = std::make_unique<ProgramDir>();
    m_dir->writeSettings(2, 3, 2, 3, 3, 4);
    m_sheet = m_dir->file(QStringLiteral("员工名单.xlsx"));
    SheetFiles::writeXlsx(m_sheet, SheetFiles::staff(40));
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestSheetEvent::cleanup()
{
    m_stage.reset();
    m_dir.reset();
    RandomSource::shared().clearFixedSeed();
}

void TestSheetEvent::loadSheet(const QString &sheet, const Choose &choose)
{
    QVERIFY(m_stage->confirmAndLoadSheet(sheet, choose));
}

void TestSheetEvent::untick(RosterColumnsForm &form, const QString &group, int level)
{
    auto *grid = form.findChild<QTableWidget *>(QStringLiteral("可中奖类别"));
    QVERIFY(grid);
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->verticalHeaderItem(r)->text() == group) {
            grid->item(r, level - 1)->setCheckState(Qt::Unchecked);
            return;
        }
    }
    QFAIL("the group is not in the grid");
}

std::array<QStringList, 3> TestSheetEvent::drawWholeEvent(int roundsSoFar1)
{
    std::array<QStringList, 3> winners;
    for (int round = 0; round < 3; ++round)
        winners[2] += m_stage->drawRound(3);
    for (int round = 0; round < 2; ++round)
        winners[1] += m_stage->drawRound(2);
    for (int round = roundsSoFar1; round < 2; ++round)
        winners[0] += m_stage->drawRound(1);
    return winners;
}

bool TestSheetEvent::outsourced(const QString &winner)
{
    return (winner.section(u' ', 0, 0).toInt() - 1000) % 4 == 0;
}

void TestSheetEvent::outsourcedStaffNeverWinTheFirstPrize()
{
    // Ten events of six 一等奖 winners among 40, of whom 10 are 外包: by chance alone some would
    // be drawn.
    int firstPrizes = 0;
    for (int event = 0; event < 10; ++event) {
        if (event > 0) {
            cleanup();
            init();
        }
        RandomSource::shared().setFixedSeed(quint64(100 + event));
        loadSheet(m_sheet,
                  [](RosterColumnsForm &form) { untick(form, QStringLiteral("外包"), 1); });
        QCOMPARE(m_stage->form().ST.size(), 40);
        QCOMPARE(m_stage->form().ST.first(), QStringLiteral("1001 员工1"));
        m_stage->unlock();
        const std::array<QStringList, 3> winners = drawWholeEvent();
        QCOMPARE(winners[0].size(), 6);
        for (const QString &w : winners[0])
            QVERIFY2(!outsourced(w), qPrintable(w));
        firstPrizes += int(winners[0].size());

        const Verify::Outcome outcome =
            Verify::verifyEvent(m_stage->form().str2, QString(), Roster::poolEntries);
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.report.join(u'\n')));
        QVERIFY(outcome.report.contains(QStringLiteral("一等奖：可中奖 30 人（不含类别 外包）")));
    }
    QCOMPARE(firstPrizes, 60);
}

void TestSheetEvent::tooFewEligibleRefuseTheRound()
{
    // 一等奖 for 外包 only: 10 may win it, too few for 10 a round.
    m_dir->writeSettings(1, 10, 1, 3, 1, 4);
    m_stage.reset(); // one stage at a time: each installs its own dialogs
    m_stage = std::make_unique<Stage>(*m_dir);
    loadSheet(m_sheet, [](RosterColumnsForm &form) { untick(form, QStringLiteral("正式"), 1); });
    m_stage->unlock();
    m_stage->click(Stage::levelButton(1));
    QCOMPARE(m_stage->boxes.texts().last(),
             QStringLiteral("参与抽奖人数小于奖项数量，不用进行抽奖，请重新检查读入抽奖名单或者奖项"
                            "设置！"));
    QCOMPARE(m_stage->button(Stage::levelButton(1))->text(), QStringLiteral("一等奖"));
    // The other levels still draw from everyone.
    QCOMPARE(m_stage->drawRound(3).size(), 4);
}

void TestSheetEvent::duplicateIdsLoadNothing()
{
    QList<QStringList> rows = SheetFiles::staff(10);
    rows.append(
        {QStringLiteral("1003"), QStringLiteral("重名"), QString(), QStringLiteral("正式")});
    SheetFiles::writeXlsx(m_sheet, rows);
    loadSheet(m_sheet);
    QVERIFY(m_stage->boxes.texts().last().startsWith(QStringLiteral("工号重复：1003")));
    QVERIFY(m_stage->form().ST.isEmpty());
    QVERIFY(m_dir->resultsFiles().isEmpty());
    QVERIFY(m_stage->button(QStringLiteral("Command1"))->isEnabled());
}

void TestSheetEvent::aContinuedEventKeepsItsRule()
{
    RandomSource::shared().setFixedSeed(5);
    loadSheet(m_sheet, [](RosterColumnsForm &form) { untick(form, QStringLiteral("外包"), 1); });
    m_stage->unlock();
    QStringList third;
    for (int round = 0; round < 3; ++round)
        third += m_stage->drawRound(3);
    const QStringList first = m_stage->drawRound(1);
    m_stage.reset(); // killed: the next start finds the event unfinished

    // The rules kept in the program directory change; the event keeps its own.
    QFile::remove(m_dir->file(QStringLiteral("中奖类别设置.json")));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Ok);
    m_stage->form().offerUnfinishedEvent();
    QCOMPARE(m_stage->form().ST.size(), 40 - 12 - 3);
    m_stage->unlock();
    // The first prize was begun: it is finished first, under its rule.
    QCOMPARE(m_stage->enabledButtons().contains(QStringLiteral("Command2")), false);
    const QStringList rest = m_stage->drawRound(1);
    for (int round = 0; round < 2; ++round)
        m_stage->drawRound(2);
    for (const QString &w : first + rest)
        QVERIFY2(!outsourced(w), qPrintable(w));
    const Verify::Outcome outcome =
        Verify::verifyEvent(m_stage->form().str2, QString(), Roster::poolEntries);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.report.join(u'\n')));
}

void TestSheetEvent::theFingerprintPublishesColumnsAndRules()
{
    loadSheet(m_sheet, [](RosterColumnsForm &form) { untick(form, QStringLiteral("外包"), 1); });
    const Verify::Outcome outcome =
        Verify::fingerprint(m_sheet, Roster::poolEntries, m_dir->path() + u'/');
    QCOMPARE(outcome.exitCode, 0);
    // The rules fingerprint published now is the one the event recorded.
    const QString results = m_stage->form().str2;
    const Journal::History h =
        Journal::read(*TextCodec::readFile(Journal::journalPathFor(results)));
    const QString rules = Journal::rulesFingerprint(h.start->source, h.start->rules);
    const QStringList expected{
        QStringLiteral("名单类型：xlsx 表格（工作表 “名单”）"),
        QStringLiteral("名单列：工号 + 姓名；工号列：工号；类别列：类别"),
        QStringLiteral("抽奖名单人数：40"),
        QStringLiteral("一等奖：可中奖 30 人（不含类别 外包）"),
        QStringLiteral("二等奖：可中奖 40 人（所有类别）"),
        QStringLiteral("三等奖：可中奖 40 人（所有类别）"),
        QStringLiteral("规则指纹：") + rules,
    };
    QCOMPARE(outcome.report.mid(outcome.report.size() - expected.size()), expected);
    Verify::Options options;
    options.rulesSha256 = rules;
    const Verify::Outcome checked = Verify::verifyEvent(results, options, Roster::poolEntries);
    QVERIFY(checked.report.contains(QStringLiteral("名单列和中奖规则与公布的规则指纹一致")));
}

void TestSheetEvent::unreadableChoicesAreNeverEveryoneMayWin()
{
    // What a write cut short by a full disk left behind.
    m_dir->write(QStringLiteral("名单列设置.json"), QByteArray());
    m_dir->write(QStringLiteral("中奖类别设置.json"), QByteArray());
    int ticked = -1;
    loadSheet(m_sheet, [&](RosterColumnsForm &form) {
        auto *grid = form.findChild<QTableWidget *>(QStringLiteral("可中奖类别"));
        QVERIFY(grid && grid->rowCount() > 0);
        ticked = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int level = 1; level <= 3; ++level)
                ticked += grid->item(r, level - 1)->checkState() == Qt::Checked;
        }
        untick(form, QStringLiteral("外包"), 1); // the operator chooses again: here, nothing ticked
    });
    QCOMPARE(ticked, 0);
    const QStringList told = m_stage->boxes.texts();
    QVERIFY2(told.contains(QStringLiteral("名单列设置无法读取，请重新选择")),
             qPrintable(told.join(u'\n')));
    QVERIFY(told.contains(QStringLiteral("中奖类别设置无法读取，请重新选择")));
    // The choice just made is kept whole.
    QVERIFY(RosterChoices::loadRules(m_dir->path() + u'/')
                .rules.excluded[0]
                .contains(QStringLiteral("外包")));
}

void TestSheetEvent::aTitleAboveTheHeaderIsNoPerson()
{
    // As HR saves it: a title merged across the top, a blank row, then the header; a cover
    // sheet before it.
    QList<QStringList> rows{{QStringLiteral("2026年度员工名单")}, {}};
    rows += SheetFiles::staff(40);
    SheetFiles::Options options;
    options.sheetsBefore = {QStringLiteral("封面")};
    SheetFiles::writeXlsx(m_sheet, rows, options);
    QStringList labels;
    QString headerRow;
    QString sheet;
    loadSheet(m_sheet, [&](RosterColumnsForm &form) {
        auto *preview = form.findChild<QTableWidget *>(QStringLiteral("表格预览"));
        for (int r = 0; r < 3; ++r)
            labels.append(preview->verticalHeaderItem(r)->text());
        headerRow = form.findChild<QComboBox *>(QStringLiteral("标题行"))->currentText();
        sheet = form.findChild<QComboBox *>(QStringLiteral("工作表"))->currentText();
        untick(form, QStringLiteral("外包"), 1);
    });
    QCOMPARE(sheet, QStringLiteral("名单"));
    QCOMPARE(labels, (QStringList{"1", "标题行", "4"}));
    QCOMPARE(headerRow, QStringLiteral("第 3 行：工号 姓名 部门 类别"));
    QCOMPARE(m_stage->form().ST.size(), 40);
    QCOMPARE(m_stage->form().ST.first(), QStringLiteral("1001 员工1"));
    m_stage->unlock();
    drawWholeEvent();
    const Verify::Outcome outcome =
        Verify::verifyEvent(m_stage->form().str2, QString(), Roster::poolEntries);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.report.join(u'\n')));
    QVERIFY(outcome.report.contains(QStringLiteral("标题行：第 3 行")));
    QVERIFY(outcome.report.contains(QStringLiteral("一等奖：可中奖 30 人（不含类别 外包）")));
}

void TestSheetEvent::anotherRowTakenAsTheHeader()
{
    // A line of notes wider than the header is found first; the operator takes row 2, and the
    // next load of the sheet takes it again.
    QList<QStringList> rows{{QStringLiteral("制表"), QStringLiteral("人事部"),
                             QStringLiteral("2026"), QStringLiteral("第一版"),
                             QStringLiteral("内部")}};
    rows += SheetFiles::staff(12);
    SheetFiles::writeXlsx(m_sheet, rows);
    auto takeRow2 = [](RosterColumnsForm &form) {
        auto *header = form.findChild<QComboBox *>(QStringLiteral("标题行"));
        QCOMPARE(header->currentIndex(), 0);
        header->setCurrentIndex(1);
        emit header->activated(1);
        auto *columns = form.findChild<QListWidget *>(QStringLiteral("名单文字列"));
        QCOMPARE(columns->item(1)->text(), QStringLiteral("姓名"));
        QCOMPARE(columns->item(1)->checkState(), Qt::Checked);
    };
    loadSheet(m_sheet, takeRow2);
    QCOMPARE(m_stage->form().ST.size(), 12);
    QCOMPARE(m_stage->form().ST.first(), QStringLiteral("1001 员工1"));

    int chosenRow = -1;
    m_stage.reset(); // the next event, with the same sheet
    m_stage = std::make_unique<Stage>(*m_dir);
    loadSheet(m_sheet, [&](RosterColumnsForm &form) {
        chosenRow = form.findChild<QComboBox *>(QStringLiteral("标题行"))->currentIndex();
    });
    QCOMPARE(chosenRow, 1);
    QCOMPARE(m_stage->form().ST.size(), 12);
}

void TestSheetEvent::aColumnOfManyValuesIsNoGroup()
{
    // 姓名 as the group column: one group for each of 60 people is refused.
    SheetFiles::writeXlsx(m_sheet, SheetFiles::staff(60));
    loadSheet(m_sheet, [](RosterColumnsForm &form) {
        auto *group = form.findChild<QComboBox *>(QStringLiteral("类别列"));
        group->setCurrentIndex(2); // 姓名
        QCOMPARE(group->currentIndex(), 0);
        QCOMPARE(form.findChild<QTableWidget *>(QStringLiteral("可中奖类别"))->rowCount(), 0);
    });
    QVERIFY(m_stage->boxes.texts().contains(
        QStringLiteral("“姓名” 中有超过 50 种不同的内容，不能作为类别列。")));
    QCOMPARE(m_stage->form().ST.size(), 60);
}

QTEST_MAIN(TestSheetEvent)
#include "tst_sheet_event.moc"
