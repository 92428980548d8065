/*
 * Covers prize levels beyond the three fixed ones. These come in two ways: a level or extra rounds
 * typed into the 临时加奖 window opened with F4, or a fourth level in the settings that is reached
 * through the 更多奖项 button and its menu. init gives every test a ProgramDir with settings for three
 * levels and 30 people, and a Stage built on it. Each test then loads the roster with prepare, or
 * with confirmAndLoad, the path that leaves F4 refused. writeFourLevels appends the fourth level
 * and must run before prepare. Input goes as real key events to whichever widget has the keyboard,
 * so pressF4 first waits for the form to be active. The outcome is read back from the results
 * file, the event journal and the verifier's report.
 */
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "dialogs/added_level_form.h"
#include "event/draw_event.h"
#include "platform/text_codec.h"
#include "record/event_journal.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "support/stage.h"

namespace {

// Typed as a person types: each character a key of its own, Chinese ones included.
void type(QWidget *widget, const QString &text)
{
    // Each character goes as Key_unknown with the character as its text, so the widget gets text
    // input and no key code it could act on.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The key goes to the widget that has the keyboard now, as a real key does.
QWidget *focused()
{
    return QApplication::focusWidget();
}

AddedLevelForm *openWindow()
{
    // Only a visible top-level widget with that object name counts. The result is null when none
    // is open, or when the widget is not an AddedLevelForm.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("临时加奖") && window->isVisible())
            return qobject_cast<AddedLevelForm *>(window);
    }
    return nullptr;
}

// The round's winners under its heading in the results file, up to the next blank line.
QStringList roundInResults(const QByteArray &bytes, const QString &heading)
{
    const QStringList lines = TextCodec::splitLines(TextCodec::decode(bytes));
    qsizetype at = -1;
    // The loop keeps the last matching line, so the latest round with that heading wins. The
    // result is empty when no line matches.
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (lines[k].contains(heading))
            at = k;
    }
    QStringList winners;
    if (at < 0)
        return winners;
    // at + 2 skips the blank line under the heading, and the list ends at the next empty line or
    // at the end of the file.
    for (qsizetype k = at + 2; k < lines.size() && !lines[k].isEmpty(); ++k)
        winners.append(lines[k]);
    return winners;
}

} // namespace

// The levels beyond the three on a stage without a console: 临时加奖 through F4 and its window,
// the small button that reaches the further levels, and where it stands on the stage.
class TestFurtherLevels : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aManagersPrizeIsTypedInAndDrawnByThePresenter();
    void beforeTheUnlockF4Says();
    void badInputIsSaidAndChangesNothing_data();
    void badInputIsSaidAndChangesNothing();
    void anExistingLevelsNameAddsRounds();
    void theFourthLevelIsTwoClicksAwayAndStopsInOne();
    void theSmallButtonKeepsClearOfTheShow_data();
    void theSmallButtonKeepsClearOfTheShow();

private:
    MainForm &form() { return m_stage->form(); }
    void prepare() { m_stage->prepare(m_dir->file(QStringLiteral("roster.vok"))); }
    // A plan of four levels: 特等奖 drawn after the three.
    void writeFourLevels();
    // F4 with the stage's keyboard; the window that opened.
    AddedLevelForm *pressF4();
    QByteArray journal() const;

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestFurtherLevels::init()
{
    m_dir = std::make_unique<ProgramDir>();
    // In TestDraw's order, first prize 1 round of 2, second 1 round of 2, third 2 rounds of 3.
    m_dir->writeSettings(1, 2, 1, 2, 2, 3);
    m_dir->writeRoster(QStringLiteral("roster.vok"), ProgramDir::people(30));
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestFurtherLevels::cleanup()
{
    m_stage.reset();
    m_dir.reset();
}

void TestFurtherLevels::writeFourLevels()
{
    // The new sections are GB18030 bytes appended to the existing settings, so the three levels
    // stay as written.
    m_dir->write(
        QStringLiteral("SysInfo.ini"),
        m_dir->read(QStringLiteral("SysInfo.ini")) +
            ProgramDir::gb18030Lines({QStringLiteral("[特等奖]"), QStringLiteral("次数=1"),
                                      QStringLiteral("人数=1"), QStringLiteral("奖品=旅游"),
                                      QStringLiteral("[奖项]"),
                                      QStringLiteral("顺序=三等奖、二等奖、一等奖、特等奖")}));
}

AddedLevelForm *TestFurtherLevels::pressF4()
{
    form().activateWindow();
    // Null when the form never becomes active, before any key is sent.
    if (!QTest::qWaitForWindowActive(&form()))
        return nullptr;
    // F4 goes to the focused widget when it belongs to the form, and to the form itself otherwise.
    QWidget *keys = focused() && focused()->window() == &form() ? focused() : &form();
    QTest::keyClick(keys, Qt::Key_F4);
    AddedLevelForm *window = openWindow();
    // It has the keyboard once it is open.
    const bool hasKeys =
        window && QTest::qWaitFor([window] { return focused() && focused()->window() == window; });
    return hasKeys ? window : nullptr;
}

QByteArray TestFurtherLevels::journal() const
{
    QFile file(Journal::journalPathFor(m_stage->form().str2));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestFurtherLevels::aManagersPrizeIsTypedInAndDrawnByThePresenter()
{
    prepare();
    // Both third-prize rounds of 3: six names to keep out of the added round.
    QStringList wonBefore = m_stage->drawRound(3);
    wonBefore += m_stage->drawRound(3);
    AddedLevelForm *window = pressF4();
    QVERIFY(window);
    QVERIFY(window->isModal());
    // The name offered first; the keyboard in it.
    auto *name = window->findChild<QLineEdit *>(QStringLiteral("奖项名称"));
    QCOMPARE(name->text(), QStringLiteral("临时加奖"));
    QTRY_COMPARE(focused(), name);
    type(focused(), QStringLiteral("总经理加奖"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused()->objectName(), QStringLiteral("奖品"));
    type(focused(), QStringLiteral("现金 2000"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused()->objectName(), QStringLiteral("每次中奖人数"));
    type(focused(), QStringLiteral("3"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused()->objectName(), QStringLiteral("抽奖次数"));
    // The default, replaced by what is typed.
    QCOMPARE(qobject_cast<QLineEdit *>(focused())->text(), QStringLiteral("1"));
    type(focused(), QStringLiteral("1"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY(!openWindow());
    // The new level is number 4. Its name shows that the typed text replaced the default that was
    // offered.
    QCOMPARE(form().event().levelName(4), QStringLiteral("总经理加奖"));

    // The presenter's remote draws it next: one press starts, one stops.
    QTRY_VERIFY(QApplication::activeWindow() == &form());
    // The spy is attached before the first press, so it counts only this round's stop.
    QSignalSpy stopped(&form().event(), &DrawEvent::roundStopped);
    QTest::keyClick(focused() ? focused() : &form(), Qt::Key_PageDown);
    QVERIFY(form().isRolling());
    QCOMPARE(int(form().nflag), 4);
    // The stop is pressed only after a tick, because a stop before the first tick is ignored.
    QTRY_VERIFY(form().event().rollTicked); // the event's own clock
    QTest::keyClick(focused() ? focused() : &form(), Qt::Key_PageDown);
    QVERIFY(!form().isRolling());
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped[0][0].toInt(), 4);

    const QStringList winners = roundInResults(m_dir->read(m_dir->resultsFiles().first()),
                                               QStringLiteral("总经理加奖第 1 次抽奖结果"));
    QCOMPARE(winners.size(), 3);
    // Names are trimmed first, because the stage's list keeps blanks that the record drops.
    for (const QString &winner : winners)
        QVERIFY2(!wonBefore.contains(winner.trimmed()), qPrintable(winner));
    // Three distinct names: no one won twice within the added round.
    QCOMPARE(QSet<QString>(winners.begin(), winners.end()).size(), 3);

    // The rest of the plan, then 关闭: lumora-verify passes and names the 临时加奖.
    m_stage->drawRound(2);
    m_stage->drawRound(1);
    const QString results = m_dir->file(m_dir->resultsFiles().first());
    QVERIFY(m_stage->closeProgram());
    const Verify::Outcome verified = Verify::verifyEvent(results, QString(), Roster::poolEntries);
    QVERIFY2(verified.exitCode == 0, qPrintable(verified.report.join(u'\n')));
    QVERIFY(verified.report.contains(QStringLiteral("总经理加奖：已抽 1 / 1 轮，每轮 3 人")));
}

void TestFurtherLevels::beforeTheUnlockF4Says()
{
    // confirmAndLoad leaves the draw machine not yet started, so F4 opens nothing and the unlock
    // message is shown.
    m_stage->confirmAndLoad(m_dir->file(QStringLiteral("roster.vok")));
    QVERIFY(!pressF4());
    QCOMPARE(m_stage->boxes.texts().last(), QStringLiteral("请先启动抽奖机"));
    // The refused F4 added no level.
    QCOMPARE(form().event().levels(), (QList<int>{3, 2, 1}));
}

void TestFurtherLevels::badInputIsSaidAndChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("winners");
    QTest::addColumn<QString>("rounds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the faulty field takes the keyboard
    QTest::newRow("empty name") << ""
                                << "2"
                                << "1"
                                << "奖项名称不能为空"
                                << "奖项名称";
    QTest::newRow("13 characters") << "一二三四五六七八九十甲乙丙"
                                   << "2"
                                   << "1"
                                   << "奖项名称最多 12 个字"
                                   << "奖项名称";
    QTest::newRow("winners 0") << "加奖"
                               << "0"
                               << "1"
                               << "每次中奖人数须为 1 到 32767 的整数"
                               << "每次中奖人数";
    QTest::newRow("winners 40000") << "加奖"
                                   << "40000"
                                   << "1"
                                   << "每次中奖人数须为 1 到 32767 的整数"
                                   << "每次中奖人数";
    QTest::newRow("winners abc") << "加奖"
                                 << "abc"
                                 << "1"
                                 << "每次中奖人数须为 1 到 32767 的整数"
                                 << "每次中奖人数";
    QTest::newRow("rounds 0") << "加奖"
                              << "2"
                              << "0"
                              << "抽奖次数须为 1 到 32767 的整数"
                              << "抽奖次数";
    QTest::newRow("more winners than people left") << "加奖"
                                                   << "31"
                                                   << "1"
                                                   << "剩余可中奖的人不够：需要 33 人，还有 30 人"
                                                   << "奖项名称";
    // 10 winners × 4 rounds = 40 needed, against 30 left; the name field takes the keyboard.
    QTest::newRow("more rounds than people left") << "加奖"
                                                  << "10"
                                                  << "4"
                                                  << "剩余可中奖的人不够：需要 40 人，还有 30 人"
                                                  << "奖项名称";
}

void TestFurtherLevels::badInputIsSaidAndChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, winners);
    QFETCH(QString, rounds);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    prepare();
    const QByteArray journalBefore = journal();
    QVERIFY(!journalBefore.isEmpty());
    AddedLevelForm *window = pressF4();
    QVERIFY(window);
    const std::pair<const char *, QString> fields[] = {
        {"奖项名称", name}, {"每次中奖人数", winners}, {"抽奖次数", rounds}};
    // Each field is cleared by select-all and Backspace, then typed into. The empty-name row types
    // nothing, which leaves the name field blank.
    for (const auto &[fieldName, text] : fields) {
        auto *field = window->findChild<QLineEdit *>(QString::fromUtf8(fieldName));
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        type(field, text);
    }
    // Return is sent from the name field, whichever field holds the fault.
    window->findChild<QLineEdit *>(QStringLiteral("奖项名称"))->setFocus();
    QTest::keyClick(focused(), Qt::Key_Return);

    auto *said = window->findChild<QLabel *>(QStringLiteral("提示"));
    QCOMPARE(openWindow(), window);
    QVERIFY(said->isVisible());
    QCOMPARE(said->text(), message);
    QCOMPARE(focused()->objectName(), focus);
    // A refused entry writes nothing to the journal and adds no level, so the 更多奖项 button stays
    // hidden.
    QCOMPARE(journal(), journalBefore);
    QCOMPARE(form().event().levels(), (QList<int>{3, 2, 1}));
    QVERIFY(!m_stage->shown(QStringLiteral("更多奖项")));
    // Nothing reaches the draw while the window is open: the presenter's key is its own.
    QTest::keyClick(focused(), Qt::Key_PageDown);
    QVERIFY(!form().isRolling());
    QCOMPARE(form().event().answerNext(PressFrom::Phone).reason,
             PressAnswer::Reason::HeldByQuestion);
    QTest::keyClick(focused(), Qt::Key_Escape);
    QTRY_VERIFY(!openWindow());
    QCOMPARE(form().event().answerNext(PressFrom::Phone).reason, PressAnswer::Reason::None);
}

void TestFurtherLevels::anExistingLevelsNameAddsRounds()
{
    // "再加 2 个三等奖": the same window, with the level's name.
    prepare();
    m_stage->drawRound(3);
    // One of the third prize's 2 rounds is done.
    QCOMPARE(int(form().g3), 1);
    AddedLevelForm *window = pressF4();
    QVERIFY(window);
    // The name field has the keyboard when the window opens, so the typed name replaces the
    // default.
    type(focused(), QStringLiteral("三等奖"));
    auto *winners = window->findChild<QLineEdit *>(QStringLiteral("每次中奖人数"));
    // Typing an existing level's name fills in that level's winners per round, 3 here.
    QCOMPARE(winners->text(), QStringLiteral("3")); // the level's own, offered
    auto *rounds = window->findChild<QLineEdit *>(QStringLiteral("抽奖次数"));
    rounds->setFocus();
    rounds->selectAll();
    type(rounds, QStringLiteral("2"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY(!openWindow());
    // The 2 added rounds take g3 from 1 to 3; c3 is expected to read 4.
    QCOMPARE(int(form().g3), 3);
    QCOMPARE(int(form().c3), 4);
    // Extra rounds of an existing level add no new level.
    QCOMPARE(form().event().levels(), (QList<int>{3, 2, 1}));
}

void TestFurtherLevels::theFourthLevelIsTwoClicksAwayAndStopsInOne()
{
    writeFourLevels();
    prepare();
    // The appended order puts level 4 after the three, and it shows as a fourth entry.
    QCOMPARE(form().event().levels(), (QList<int>{3, 2, 1, 4}));
    QPushButton *more = m_stage->button(QStringLiteral("更多奖项"));
    QVERIFY(more && more->isVisible());
    // The nine buttons stay where they were, the three levels among them.
    QCOMPARE(m_stage->text(QStringLiteral("Command2")), QStringLiteral("三等奖"));
    QCOMPARE(m_stage->text(QStringLiteral("Command4")), QStringLiteral("一等奖"));

    // The first click only opens the menu; the click on the action in it starts the roll.
    m_stage->click(QStringLiteral("更多奖项")); // first click
    auto *menu = form().findChild<QMenu *>(QStringLiteral("更多奖项菜单"));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 1);
    QAction *fourth = menu->actions().first();
    QCOMPARE(fourth->text(), QStringLiteral("特等奖"));
    QVERIFY(fourth->isEnabled());
    // The menu must open fully on the primary screen.
    QVERIFY(QApplication::primaryScreen()->geometry().contains(menu->geometry()));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fourth).center()); // second
    QVERIFY(form().isRolling());
    QCOMPARE(int(form().nflag), 4);

    // While it rolls the small button is its stop.
    QCOMPARE(more->text(), QStringLiteral("停止"));
    QTRY_VERIFY(form().event().rollTicked);
    QSignalSpy stopped(&form().event(), &DrawEvent::roundStopped);
    m_stage->click(QStringLiteral("更多奖项"));
    QVERIFY(!form().isRolling());
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped[0][0].toInt(), 4);
    QCOMPARE(more->text(), QStringLiteral("更多奖项…"));
    // Its one round drawn: nothing further is open, the three levels still are.
    QVERIFY(!more->isEnabled());
    QVERIFY(m_stage->button(QStringLiteral("Command2"))->isEnabled());
}

void TestFurtherLevels::theSmallButtonKeepsClearOfTheShow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1366×768") << QSize(1366, 768);
    QTest::newRow("1920×1080") << QSize(1920, 1080);
    QTest::newRow("3840×2160") << QSize(3840, 2160);
}

void TestFurtherLevels::theSmallButtonKeepsClearOfTheShow()
{
    QFETCH(QSize, size);
    writeFourLevels();
    prepare();
    // A third-prize round first, so winners are on stage when the button's place is checked.
    m_stage->drawRound(3); // winners on stage
    form().resize(size);
    // processEvents lets the resize and the relayout finish before the sizes are read.
    QApplication::processEvents();
    QCOMPARE(form().size(), size);
    QPushButton *more = m_stage->button(QStringLiteral("更多奖项"));
    QVERIFY(more->isVisible());
    const QRect box = more->geometry();
    QVERIFY(form().rect().contains(box));
    // The button must not overlap the name labels, the title labels, or the two buttons near it.
    for (const char *name : {"Label1", "Label2", "Label4", "Label9", "Command4", "Command6"}) {
        const QRect other = m_stage->child<QWidget>(QLatin1String(name))->geometry();
        QVERIFY2(!box.intersects(other), qPrintable(QStringLiteral("%1 %2,%3 %4×%5")
                                                        .arg(QLatin1String(name))
                                                        .arg(other.x())
                                                        .arg(other.y())
                                                        .arg(other.width())
                                                        .arg(other.height())));
    }
    // Its caption reads whole.
    QVERIFY(more->fontMetrics().horizontalAdvance(more->text()) < box.width());
}

QTEST_MAIN(TestFurtherLevels)
#include "tst_further_levels.moc"
