#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/public_numbers_form.h"
#include "dialogs/redraw_form.h"
#include "dialogs/roster_columns_form.h"
#include "record/event_journal.h"
#include "record/event_record.h"
#include "record/keyed_draw.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "support/journal_forgery.h"
#include "support/notary_script.h"
#include "support/sheet_files.h"
#include "support/stage.h"

// A draw anyone can recompute, through the real windows: the 承诺码 on stage before the unlock,
// the hall's numbers, a sheet with a rule, a 补抽, a kill mid-roll and a continue; then
// lumora-verify and the notary's Python script replay it, and a forged record fails.
class TestReplayEvent : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wholeEventIsRecomputed();
    void forgeriesFailWithTheRoundNamed_data();
    void forgeriesFailWithTheRoundNamed();
    void seedsDifferByTheirInputs_data();
    void seedsDifferByTheirInputs();
    void eventWithoutPublicNumbersRunsAsBefore();

private:
    void loadSheet(const std::function<void(RosterColumnsForm &)> &choose);
    void enterPublicNumbers(const QString &text);
    // A level's round with `ticks` ticks of the roll; the names at the stop.
    QStringList drawRound(int flag, int ticks);
    // The whole event of wholeEventIsRecomputed, left finished and closed.
    void drawWholeEvent();
    Verify::Outcome verify(const Verify::Options &options = Verify::Options()) const;
    QString results() const { return m_dir->file(m_dir->resultsFiles().first()); }
    // The journal rewritten record by record, its chain made whole again, as a forger would.
    void rewriteJournal(const std::function<void(QJsonObject &)> &change) const;

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
    QString m_sheet;
    QString m_finalCode;
};

namespace {

void untickOutsourced(RosterColumnsForm &form)
{
    auto *grid = form.findChild<QTableWidget *>(QStringLiteral("可中奖类别"));
    QVERIFY(grid);
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->verticalHeaderItem(r)->text() == QStringLiteral("外包"))
            grid->item(r, 0)->setCheckState(Qt::Unchecked); // 外包 may not win the first prize
    }
}

} // namespace

void TestReplayEvent::init()
{
    m_dir = std::make_unique<ProgramDir>();
    m_dir->writeSettings(1, 2, 2, 2, 2, 3);
    m_sheet = m_dir->file(QStringLiteral("员工名单.xlsx"));
    SheetFiles::writeXlsx(m_sheet, SheetFiles::staff(40));
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestReplayEvent::cleanup()
{
    m_stage.reset();
    m_dir.reset();
}

void TestReplayEvent::loadSheet(const std::function<void(RosterColumnsForm &)> &choose)
{
    QVERIFY(m_stage->confirmAndLoadSheet(m_sheet, choose));
}

void TestReplayEvent::enterPublicNumbers(const QString &text)
{
    QTest::keyClick(&m_stage->form(), Qt::Key_F3);
    auto *window = m_stage->child<PublicNumbersForm>(QStringLiteral("现场公证数字"));
    QVERIFY(window && window->isVisible());
    auto *entry = window->findChild<QLineEdit *>(QStringLiteral("text"));
    // Chinese cannot be typed key by key: the text is entered as an input method would.
    entry->selectAll();
    entry->insert(text);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
}

QStringList TestReplayEvent::drawRound(int flag, int ticks)
{
    m_stage->click(Stage::levelButton(flag));
    for (int t = 0; t < ticks; ++t)
        m_stage->form().Timer1_Timer();
    const QString shown = m_stage->text(QStringLiteral("Label1"));
    m_stage->passMinimumRoll();
    m_stage->click(Stage::levelButton(flag));
    QStringList names = shown.split(QStringLiteral("\r\n"));
    names.removeLast();
    return names;
}

Verify::Outcome TestReplayEvent::verify(const Verify::Options &options) const
{
    return Verify::verifyEvent(results(), options, Roster::poolEntries);
}

void TestReplayEvent::rewriteJournal(const std::function<void(QJsonObject &)> &change) const
{
    QVERIFY(::rewriteJournal(results(), change));
}

void TestReplayEvent::drawWholeEvent()
{
    loadSheet(untickOutsourced);
    // The 承诺码 stands under the titles before the password window has opened.
    QVERIFY(!m_stage->form().startLock());
    const QString code = m_stage->form().event().commitmentCode();
    QCOMPARE(code.size(), 19);
    QVERIFY(m_stage->shown(QStringLiteral("承诺码")));
    QCOMPARE(m_stage->text(QStringLiteral("承诺码")), QStringLiteral("承诺码：") + code);
    // The secret is on disk already, and it is the one committed to.
    const QByteArray secret = m_dir->read(QFileInfo(Record::secretPathFor(results())).fileName());
    QCOMPARE(KeyedDraw::commitmentOf(secret).left(4), code.left(4));

    enterPublicNumbers(QStringLiteral("3 5 1 6"));
    enterPublicNumbers(QStringLiteral("  3 5 1 6 2 4 207  ")); // the last entry counts
    m_stage->unlock();
    QVERIFY(!m_stage->shown(QStringLiteral("承诺码")));
    QTest::keyClick(&m_stage->form(), Qt::Key_F3); // too late: the seed is fixed
    auto *late = m_stage->child<PublicNumbersForm>(QStringLiteral("现场公证数字"));
    QVERIFY(!late || !late->isVisible());

    drawRound(3, 5);
    // 补抽 of the round's second winner.
    m_stage->click(QStringLiteral("Command6"));
    RedrawForm *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("补抽") && w->isVisible())
            window = qobject_cast<RedrawForm *>(w);
    }
    QVERIFY(window);
    QTest::mouseClick(window->findChild<QCheckBox *>(QStringLiteral("Check2")), Qt::LeftButton, {},
                      QPoint(5, 5));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("start")), Qt::LeftButton);
    for (int t = 0; t < 3; ++t)
        m_stage->form().Timer1_Timer();
    m_stage->passMinimumRoll();
    m_stage->click(QStringLiteral("Command6"));
    drawRound(3, 2);
    // Killed mid-roll.
    m_stage->click(Stage::levelButton(2));
    m_stage->form().Timer1_Timer();
    m_stage.reset();

    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Ok);
    m_stage->form().offerUnfinishedEvent();
    QVERIFY(!m_stage->form().str2.isEmpty());
    m_stage->unlock();
    drawRound(2, 4);
    drawRound(2, 1);
    drawRound(1, 7);
    // The secret stays unrevealed while the last round can be redrawn; on a stage without a
    // console F3 ends the event and reveals it, confirmed first. The record's code the hall
    // photographs then includes the reveal.
    const QString journal = QFileInfo(Journal::journalPathFor(results())).fileName();
    QVERIFY(Journal::read(m_dir->read(journal)).secret.isEmpty());
    QVERIFY(m_stage->button(QStringLiteral("Command6"))->isEnabled());
    m_stage->boxes.setNextAnswer(MessageBoxService::Answer::Ok);
    QTest::keyClick(&m_stage->form(), Qt::Key_F3);
    QVERIFY(!Journal::read(m_dir->read(journal)).secret.isEmpty());
    QVERIFY(!m_stage->button(QStringLiteral("Command6"))->isEnabled());
    m_finalCode = m_stage->text(QStringLiteral("recordCode")).section(u'：', 1);
    QVERIFY(m_stage->closeProgram());
}

void TestReplayEvent::wholeEventIsRecomputed()
{
    drawWholeEvent();
    const Journal::History h =
        Journal::read(m_dir->read(QFileInfo(Journal::journalPathFor(results())).fileName()));
    QVERIFY(h.isSound());
    QCOMPARE(h.publicNumbers, QStringLiteral("3 5 1 6 2 4 207"));
    QCOMPARE(KeyedDraw::commitmentOf(h.secret), h.start->commitment);
    // Rolls 1 … 6: the killed one (4) is never used again.
    QList<qint64> rolls;
    for (const Journal::Entry &e : h.entries)
        rolls.append(e.roll);
    QCOMPARE(rolls, (QList<qint64>{1, 2, 3, 5, 6, 7}));
    QCOMPARE(h.entries.first().tick, 5);

    Verify::Options options;
    options.commitment = h.start->commitment.left(16);
    options.code = m_finalCode;
    const Verify::Outcome outcome = verify(options);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.report.join(u'\n')));
    QVERIFY(outcome.report.contains(
        QStringLiteral("复算：5 轮抽奖和 1 次补抽的中奖者都与复算结果一致")));
    QVERIFY(outcome.report.contains(QStringLiteral("承诺码与拍下的一致")));
    QVERIFY(outcome.report.contains(QStringLiteral("记录校验码与最后一条记录一致")));
    QVERIFY(outcome.report.contains(QStringLiteral("抽奖算法：lumora/2（每轮和每次补抽的中奖者由"
                                                   "其位置的抽奖号码决定，与停止的时刻无关）")));
    // The roll killed mid-draw is named; it changed nothing.
    QVERIFY(outcome.report.contains(QStringLiteral("第 4 次滚动未停止（程序中断）：不影响结果"
                                                   "（二等奖，%1 开始）")
                                        .arg(h.rolls.value(3).time)));
    options.commitment = QStringLiteral("0000 1111 2222 3333");
    QCOMPARE(verify(options).exitCode, 1);

    // The notary's script, from the pool lumora-verify exports.
    Verify::Options exporting;
    exporting.exportPool = m_dir->file(QStringLiteral("pool.txt"));
    QCOMPARE(verify(exporting).exitCode, 0);
    const NotaryScript::Said said = NotaryScript::replay(results(), exporting.exportPool);
    QVERIFY2(said.exitCode == 0, qPrintable(said.text));
    QVERIFY(said.text.contains(QStringLiteral("全部一致")));
}

void TestReplayEvent::forgeriesFailWithTheRoundNamed_data()
{
    QTest::addColumn<QString>("forgery");
    QTest::addColumn<QString>("named");
    const QString first = QStringLiteral("三等奖第 1 轮的中奖者与复算结果不符");
    QTest::newRow("public numbers") << "public" << first;
    QTest::newRow("roster line") << "roster" << first;
    QTest::newRow("secret") << "secret" << first;
    QTest::newRow("winner") << "winner" << QStringLiteral("二等奖第 2 轮的中奖者与复算结果不符");
}

void TestReplayEvent::forgeriesFailWithTheRoundNamed()
{
    QFETCH(QString, forgery);
    QFETCH(QString, named);
    drawWholeEvent();
    QByteArray forgedSecret(32, 'f');
    if (forgery == "roster") {
        // One line of the sheet changed, of someone who never won; its fingerprint is recorded
        // anew, as a forger would.
        QList<QStringList> rows = SheetFiles::staff(40);
        const QString journal = QString::fromUtf8(
            m_dir->read(QFileInfo(Journal::journalPathFor(results())).fileName()));
        for (QStringList &row : rows) {
            if (!journal.contains(row[0] + u' ' + row[1]) && row[0] != QStringLiteral("工号")) {
                row[2] = QStringLiteral("另一个部门");
                break;
            }
        }
        const QByteArray bytes = SheetFiles::writeXlsx(m_sheet, rows);
        rewriteJournal([&](QJsonObject &o) {
            if (o.value("kind").toString() == "event") {
                QJsonObject roster = o.value("roster").toObject();
                roster.insert("sha256", Journal::sha256Hex(bytes));
                roster.insert("size", bytes.size());
                o.insert("roster", roster);
            }
        });
    } else {
        const QList<qint64> won =
            Journal::read(m_dir->read(QFileInfo(Journal::journalPathFor(results())).fileName()))
                .wonIndices();
        rewriteJournal([&](QJsonObject &o) {
            const QString kind = o.value("kind").toString();
            if (forgery == "public" && kind == "public")
                o.insert("text", QStringLiteral("3 5 1 6 2 4 208"));
            if (forgery == "secret" && kind == "event")
                o.insert("commitment", KeyedDraw::commitmentOf(forgedSecret));
            if (forgery == "secret" && kind == "reveal")
                o.insert("secret", QString::fromLatin1(forgedSecret.toHex()));
            if (forgery == "winner" && kind == "round" && o.value("level").toInt() == 2 &&
                o.value("round").toInt() == 2) {
                // Someone the seed did not give, and who had not won: the next in the pool.
                QJsonArray winners = o.value("winners").toArray();
                QJsonObject w = winners[0].toObject();
                qint64 other = w.value("index").toInteger();
                while (won.contains(other))
                    other = (other + 1) % 40;
                w.insert("index", other);
                w.insert("text", QStringLiteral("%1 员工%2").arg(1001 + other).arg(other + 1));
                winners[0] = w;
                o.insert("winners", winners);
            }
        });
    }
    const Verify::Outcome outcome = verify();
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.report.last().contains(named), qPrintable(outcome.report.join(u'\n')));
}

void TestReplayEvent::seedsDifferByTheirInputs_data()
{
    QTest::addColumn<QString>("publicNumbers");
    QTest::addColumn<bool>("otherColumns");
    QTest::newRow("skipped") << QString() << false;
    QTest::newRow("digits") << QStringLiteral("3 5 1 6") << false;
    QTest::newRow("text and digits") << QStringLiteral("骰子 3 5 1 6") << false;
    QTest::newRow("other column choice") << QString() << true;
}

void TestReplayEvent::seedsDifferByTheirInputs()
{
    // The same event, the same secret: only the hall's numbers or the columns differ.
    QFETCH(QString, publicNumbers);
    QFETCH(bool, otherColumns);
    static QSet<QByteArray> seeds;
    loadSheet([otherColumns](RosterColumnsForm &form) {
        untickOutsourced(form);
        if (otherColumns) {
            // The department shown too, or no longer.
            auto *columns = form.findChild<QListWidget *>(QStringLiteral("名单文字列"));
            QVERIFY(columns && columns->count() > 2);
            QListWidgetItem *department = columns->item(2);
            department->setCheckState(department->checkState() == Qt::Checked ? Qt::Unchecked
                                                                              : Qt::Checked);
        }
    });
    if (!publicNumbers.isEmpty())
        enterPublicNumbers(publicNumbers);
    DrawEvent &event = m_stage->form().event();
    event.secret = QByteArray(32, 's');
    m_stage->unlock();
    QCOMPARE(event.seed.size(), 32);
    QVERIFY(!seeds.contains(event.seed));
    seeds.insert(event.seed);
}

void TestReplayEvent::eventWithoutPublicNumbersRunsAsBefore()
{
    loadSheet(untickOutsourced);
    m_stage->unlock();
    drawRound(3, 1);
    drawRound(3, 1);
    drawRound(2, 1);
    drawRound(2, 1);
    drawRound(1, 1);
    QVERIFY(m_stage->closeProgram());
    const Verify::Outcome outcome = verify();
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.report.join(u'\n')));
    QVERIFY(outcome.report.contains(QStringLiteral("现场公证数字：未输入")));
}

QTEST_MAIN(TestReplayEvent)
#include "tst_replay_event.moc"
