/*
 * Qt Test cases that drive the lottery's real windows: message boxes, the file dialog, the stage's
 * keys and buttons, the pointer, the scrolling results, a refused disk write and how typed text is
 * shown. Each test gets a fresh ProgramDir and a fixed random seed in init(), and cleanup()
 * releases the Stage before that directory. Most tests call startEvent() to write settings and a
 * 30-name roster, then draw rounds and read rolling(), which is true exactly while Timer1 is
 * enabled. A modal dialog is answered by a zero-delay single shot queued before the blocking call,
 * so it runs inside the dialog's own event loop. Tests run Timer1_Timer() by hand once between a
 * start and its stop instead of waiting for the timer.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "dialogs/prize_settings_form.h"
#include "dialogs/redraw_form.h"
#include "event/random_pick.h"
#include "platform/fault_points.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "platform/gui/picture_box.h"
#include "platform/gui/pointer_hider.h"
#include "platform/interval_timer.h"
#include "platform/text_codec.h"
#include "platform/translations.h"
#include "record/verify.h"
#include "roster/roster.h"
#include "support/stage.h"

// What the operator and the audience meet at a live event, through the real windows.
class TestLiveEvent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void messageBoxesSpeakChinese_data();
    void messageBoxesSpeakChinese();
    void offerBoxNeedsAChoice();
    void fileDialogSpeaksChinese();
    void headerDateIsChinese();

    void keysStartAndStopTheLevelInProgress_data();
    void keysStartAndStopTheLevelInProgress();
    void keysStartTheFirstLevelOfThePlansOrder();
    void spaceOnAFocusedCloseNeverCloses();
    void aHeldKeyPressesOnce_data();
    void aHeldKeyPressesOnce();
    void aDoubleStartIsOneRoll_data();
    void aDoubleStartIsOneRoll();
    void keysDoNothingBehindTheRedrawWindow();
    void keysStopARedraw();
    void keysInOtherWindowsKeepTheirMeaning();

    void pointerHidesOverTheStageOnly();
    void firstPassStartsAtTheBottomOfTheScreen();
    void aStopTheDiskRefusesIsNotCounted_data();
    void aStopTheDiskRefusesIsNotCounted();
    void lateRoundsHaveAClearStage_data();
    void lateRoundsHaveAClearStage();
    void textsAreShownAsTyped();
    void pastedLineBreaksBecomeBlanks();

private:
    // Writes the settings and roster and prepares a Stage; the two values are passed on as the
    // last two settings.
    void startEvent(int r3 = 3, int w3 = 2);
    // The one sign of a roll used throughout: Timer1 enabled.
    bool rolling() const;
    // In the open 补抽 window: the first winner ticked, 开始补抽.
    static void startRedrawOfFirst();
    QWidget *at(const QString &label) const; // the widget at the label's centre

    // Owned per test; the Stage is built over it, so it must outlive m_stage.
    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestLiveEvent::initTestCase()
{
    // Done once for the whole run; the dialog tests compare against translated texts, so nothing
    // below holds without it.
    QVERIFY(Translations::installChinese(*qApp));
}

void TestLiveEvent::init()
{
    // The same seed in every test makes the names drawn repeatable; cleanup() clears it so it does
    // not reach other code.
    RandomSource::shared().setFixedSeed(3);
    m_dir = std::make_unique<ProgramDir>();
}

void TestLiveEvent::cleanup()
{
    // The Stage was built from *m_dir, so it goes first; the order here matters.
    m_stage.reset();
    m_dir.reset();
    RandomSource::shared().clearFixedSeed();
}

void TestLiveEvent::startEvent(int r3, int w3)
{
    m_dir->writeSettings(1, 1, 1, 2, r3, w3);
    // Thirty generated names; the returned path is what prepare() loads.
    const QString roster = m_dir->writeRoster(QStringLiteral("名单.vok"), ProgramDir::people(30));
    m_stage = std::make_unique<Stage>(*m_dir);
    m_stage->prepare(roster);
}

void TestLiveEvent::startRedrawOfFirst()
{
    // The 补抽 window is its own top-level widget, not a child of the stage, so every top-level
    // widget is searched; only a visible one is used, and if none is open nothing happens.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("补抽") && w->isVisible()) {
            w->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
            w->findChild<QPushButton *>(QStringLiteral("start"))->click();
        }
    }
}

bool TestLiveEvent::rolling() const
{
    // Timer1 lives on the stage form; it is enabled from a start until a stop, so a running roll
    // and this flag agree.
    return m_stage->form().findChild<IntervalTimer *>(QStringLiteral("Timer1"))->isEnabled();
}

QWidget *TestLiveEvent::at(const QString &label) const
{
    QWidget *target = m_stage->child<QWidget>(label);
    // childAt() gives the topmost widget at that point, so a widget covering the label is returned
    // rather than the label itself.
    return m_stage->form().childAt(target->geometry().center());
}

void TestLiveEvent::messageBoxesSpeakChinese_data()
{
    // The Buttons value is stored as an int so it can go through the data table and be cast back.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("OK") << int(MessageBoxService::Buttons::Ok) << QStringList{"确定"};
    QTest::newRow("OK and Cancel")
        << int(MessageBoxService::Buttons::OkCancel) << QStringList{"确定", "取消"};
}

void TestLiveEvent::messageBoxesSpeakChinese()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QStringList seen;
    Qt::TextFormat format = Qt::AutoText;
    // Queued before showMessage(), the lambda runs once the box's modal loop is spinning; a
    // failing QVERIFY inside it only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton *b : box->buttons())
            seen.append(b->text());
        format = box->textFormat();
        // Clicking the last listed button ends the modal loop; the test then expects Ok for the
        // one-button row and Cancel for the two-button row.
        box->buttons().last()->click();
    });
    // The text holds markup on purpose: with PlainText expected below, the tags must show as
    // typed.
    const auto answer =
        showMessage(QStringLiteral("<b>名单</b>"), QString(), MessageBoxService::Icon::None,
                    MessageBoxService::Buttons(buttons));
    // Both lists are sorted so the order in which the box lists its buttons does not matter.
    seen.sort();
    texts.sort();
    QCOMPARE(seen, texts);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(answer, buttons == int(MessageBoxService::Buttons::Ok)
                         ? MessageBoxService::Answer::Ok
                         : MessageBoxService::Answer::Cancel);
}

void TestLiveEvent::offerBoxNeedsAChoice()
{
    QString defaultText;
    bool stayedAfterEscape = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        defaultText = box->defaultButton()->text();
        // Escape and close() are both tried; stayedAfterEscape is read after both, so it is true
        // only if neither dismissed the box.
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        stayedAfterEscape = box->isVisible();
        QTest::keyClick(box, Qt::Key_Return); // the default: 继续抽奖
    });
    MessageBoxService::Request request;
    request.caption = QStringLiteral("Lumora");
    request.text = QStringLiteral("发现未完成的抽奖：");
    request.buttons = MessageBoxService::Buttons::OkCancel;
    request.okText = QStringLiteral("继续抽奖");
    request.cancelText = QStringLiteral("重新开始");
    // Ok here means the Return press chose the default button, whose text was caught above.
    QCOMPARE(MessageBoxService::current().ask(request), MessageBoxService::Answer::Ok);
    QCOMPARE(defaultText, QStringLiteral("继续抽奖"));
    QVERIFY(stayedAfterEscape);
}

void TestLiveEvent::fileDialogSpeaksChinese()
{
    QString lookIn, fileName;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible()) {
                // The labels are found by the object names used in Qt's widget-based file dialog.
                lookIn = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"))->text();
                fileName = dialog->findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text();
                // Rejecting makes openFileName() return an empty string, which the next check
                // requires.
                dialog->reject();
            }
        }
    });
    FileDialogService::Request request;
    request.startDirectory = m_dir->path();
    request.filter = QStringLiteral("vok 文件 (*.vok)");
    QCOMPARE(FileDialogService::current().openFileName(request), QString());
    // Equal to the translator's text and containing Han characters: this holds only when a Chinese
    // translation for QFileDialog itself is loaded, not just the program's own.
    QCOMPARE(lookIn, QCoreApplication::translate("QFileDialog", "Look in:"));
    QVERIFY2(lookIn != QStringLiteral("Look in:") &&
                 lookIn.contains(QRegularExpression(QStringLiteral("\\p{Han}"))),
             qPrintable(lookIn));
    QVERIFY(fileName.contains(QRegularExpression(QStringLiteral("\\p{Han}"))));
}

void TestLiveEvent::headerDateIsChinese()
{
    startEvent();
    // str2 is the results file; it is decoded and split so single lines can be checked.
    const QStringList lines =
        TextCodec::splitLines(TextCodec::decode(*TextCodec::readFile(m_stage->form().str2)));
    // The sixth line must be the draw time: a four-digit year, a one- or two-digit month and day,
    // and two-digit hour, minute and second.
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^开奖时间：\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}:\\d{2}$"))
                 .match(lines[5])
                 .hasMatch(),
             qPrintable(lines[5]));
}

void TestLiveEvent::keysStartAndStopTheLevelInProgress_data()
{
    QTest::addColumn<int>("key");
    // Nine keys, each a row named after its key sequence text.
    for (int key : {int(Qt::Key_PageDown), int(Qt::Key_PageUp), int(Qt::Key_Right),
                    int(Qt::Key_Left), int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_Space),
                    int(Qt::Key_Return), int(Qt::Key_Enter)})
        QTest::newRow(qPrintable(QKeySequence(key).toString())) << key;
}

void TestLiveEvent::keysStartAndStopTheLevelInProgress()
{
    QFETCH(int, key);
    startEvent();
    m_stage->drawRound(3); // the third prize is now the one level open
    // Command9 (重要说明, per the check below) gets the focus, so the key would normally press it; it
    // must go to the open level instead.
    QWidget *focus = m_stage->button(QStringLiteral("Command9"));
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key(key));
    QVERIFY(rolling());
    QCOMPARE(m_stage->text(QStringLiteral("Command2")), QStringLiteral("停止"));
    // One roll tick by hand between start and stop, as every stop in this file does.
    m_stage->form().Timer1_Timer();
    QTest::keyClick(focus, Qt::Key(key));
    QVERIFY(!rolling());
    // One round is counted: g3 is 2 after the first third-prize round and 1 after this stop.
    QCOMPARE(m_stage->form().g3, qint16(1));
    QVERIFY(!m_stage->form().instructions()); // 重要说明, which had the focus, was not pressed
}

void TestLiveEvent::keysStartTheFirstLevelOfThePlansOrder()
{
    // Every level open: the key needs no mouse, it starts the third prize, first in the order.
    startEvent();
    // With the clock held, the second press below falls inside the minimum roll.
    m_stage->holdRollClock(); // the half second as the hall sees it
    QTest::keyClick(&m_stage->form(), Qt::Key_PageDown);
    QVERIFY(rolling());
    QCOMPARE(m_stage->text(QStringLiteral("Command2")), QStringLiteral("停止"));
    // A second press at once is a double press: the roll goes on for the hall to see.
    QTest::keyClick(&m_stage->form(), Qt::Key_PageDown);
    QVERIFY(rolling());
}

void TestLiveEvent::spaceOnAFocusedCloseNeverCloses()
{
    startEvent();
    m_stage->drawRound(3);
    // Command7 is the close button; a Space on it must press the open level, not ask to close.
    QPushButton *close = m_stage->button(QStringLiteral("Command7"));
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Space);
    QVERIFY(m_stage->isOpen());
    // boxes records every message text shown; the close question must not be among them.
    QVERIFY(!m_stage->boxes.texts().contains(QStringLiteral("确定要关闭抽奖系统吗？")));
    QVERIFY(rolling()); // the key pressed the level in progress instead
}

void TestLiveEvent::aHeldKeyPressesOnce_data()
{
    // How the system delivers a key held for a while.
    QTest::addColumn<int>("style");
    QTest::newRow("presses Qt marks as repeats") << 0;
    QTest::newRow("X11: release and press pairs of one timestamp") << 1;
    QTest::newRow("Windows: presses without releases") << 2;
}

void TestLiveEvent::aHeldKeyPressesOnce()
{
    QFETCH(int, style);
    startEvent();
    m_stage->drawRound(3);
    QWidget *stage = &m_stage->form();
    // Timestamps start at 1000 ms and step by 60: 25 repeats end at 2500, the 1.5 s of the
    // comment; the release comes 80 ms later and the real press 300 ms after that.
    quint64 clock = 1000;
    auto send = [&](QEvent::Type type, bool markedRepeat, quint64 at) {
        // The last argument is the event's autorepeat flag; only style 0 sets it, so styles 1 and
        // 2 must be caught without it.
        QKeyEvent key(type, Qt::Key_PageDown, Qt::NoModifier, QString(), markedRepeat);
        key.setTimestamp(at);
        QApplication::sendEvent(stage, &key);
    };
    send(QEvent::KeyPress, false, clock);
    QVERIFY(rolling());
    m_stage->form().Timer1_Timer();
    for (int k = 0; k < 25; ++k) { // 1.5 s of a remote's repeat
        clock += 60;
        // Style 1 sends a release before each press with the same timestamp; style 2 sends presses
        // alone.
        if (style == 1)
            send(QEvent::KeyRelease, false, clock);
        send(QEvent::KeyPress, style == 0, clock);
    }
    QVERIFY(rolling()); // the repeats did not stop it
    // clock is advanced inside the argument, so the next press is timed from this release.
    send(QEvent::KeyRelease, false, clock += 80);
    QVERIFY(rolling());
    // The next press, after the release, is the stop.
    send(QEvent::KeyPress, false, clock += 300);
    QVERIFY(!rolling());
    QCOMPARE(m_stage->form().g3, qint16(1));
}

void TestLiveEvent::aDoubleStartIsOneRoll_data()
{
    QTest::addColumn<bool>("redraw");
    QTest::newRow("a level button") << false;
    QTest::newRow("补抽") << true;
}

void TestLiveEvent::aDoubleStartIsOneRoll()
{
    QFETCH(bool, redraw);
    startEvent();
    m_stage->drawRound(3);
    m_stage->holdRollClock();
    // 500 ms minimum; the second click below comes within it.
    QCOMPARE(m_stage->form().minimumRollMs, 500);
    const QString button = redraw ? QStringLiteral("Command6") : QStringLiteral("Command2");
    m_stage->click(button);
    // For 补抽, Command6 only opens the window; the roll begins once the first winner is ticked and
    // started.
    if (redraw)
        startRedrawOfFirst();
    m_stage->form().Timer1_Timer();
    // The second click of a double click, 120 ms after the first: the roll goes on.
    m_stage->click(button);
    QVERIFY(rolling());
    QCOMPARE(m_stage->text(button), QStringLiteral("停止"));
    // Only the first round's three lines: the ignored click wrote no result.
    QCOMPARE(m_stage->log().size(), 3); // the first round's heading and its two names only
    // Moves past the 500 ms minimum so the next click is a real stop.
    m_stage->passMinimumRoll();
    m_stage->click(button);
    QVERIFY(!rolling());
}

void TestLiveEvent::keysDoNothingBehindTheRedrawWindow()
{
    startEvent();
    m_stage->drawRound(3); // the third prize is the one level open: a key would start it
    // With the 补抽 window open, a stage key must not start the open level: no roll, and g3 stays 2.
    m_stage->click(QStringLiteral("Command6"));
    QTest::keyClick(&m_stage->form(), Qt::Key_PageDown);
    QVERIFY(!rolling());
    QCOMPARE(m_stage->form().g3, qint16(2));
}

void TestLiveEvent::keysStopARedraw()
{
    startEvent();
    m_stage->drawRound(3);
    m_stage->click(QStringLiteral("Command6"));
    RedrawForm *window = nullptr;
    // Scans all top-level windows; the last visible one named 补抽 is kept.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("补抽") && w->isVisible())
            window = qobject_cast<RedrawForm *>(w);
    }
    QVERIFY(window);
    // In the redraw window Space ticks and Enter starts, as usual there.
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    QCOMPARE(m_stage->text(QStringLiteral("Command6")), QStringLiteral("停止"));
    m_stage->form().Timer1_Timer();
    // Right on the stage stops the redraw; the button reads 补抽 again and a 次补抽结果 block is in the
    // results file.
    QTest::keyClick(&m_stage->form(), Qt::Key_Right);
    QCOMPARE(m_stage->text(QStringLiteral("Command6")), QStringLiteral("补抽"));
    QVERIFY(TextCodec::decode(*TextCodec::readFile(m_stage->form().str2))
                .contains(QStringLiteral("次补抽结果")));
}

void TestLiveEvent::keysInOtherWindowsKeepTheirMeaning()
{
    startEvent();
    m_stage->drawRound(3);
    m_stage->form().prizeSettings()->showForward();
    QLineEdit *prize = m_stage->form().prizeSettings()->field(9);
    prize->setText(QStringLiteral("汽车"));
    prize->setFocus();
    // Space adds a blank, Left moves the cursor from 3 to 2 in "汽车 ", and Return must not start a
    // roll behind the settings window.
    QTest::keyClick(prize, Qt::Key_Space);
    QTest::keyClick(prize, Qt::Key_Left);
    QTest::keyClick(prize, Qt::Key_Return);
    QCOMPARE(prize->text(), QStringLiteral("汽车 "));
    QCOMPARE(prize->cursorPosition(), 2);
    QVERIFY(!rolling());
}

void TestLiveEvent::pointerHidesOverTheStageOnly()
{
    startEvent();
    MainForm &form = m_stage->form();
    // A short idle time so QTRY_VERIFY waits only briefly for the pointer to hide.
    form.pointerHider()->setIdleMs(150);
    // The settings window is open so the test can show it keeps its own arrow cursor.
    form.prizeSettings()->showForward();
    QCursor::setPos(form.mapToGlobal(form.rect().center()));
    QTRY_VERIFY(form.pointerHider()->isHidden());
    QCOMPARE(form.cursor().shape(), Qt::BlankCursor);
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("Label4"))->cursor().shape(),
             Qt::BlankCursor);
    QCOMPARE(form.prizeSettings()->cursor().shape(), Qt::ArrowCursor); // its own window
    // A move of (7, 3) counts as movement and brings the pointer back.
    QCursor::setPos(form.mapToGlobal(form.rect().center()) + QPoint(7, 3));
    QTRY_VERIFY(!form.pointerHider()->isHidden());
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
}

void TestLiveEvent::firstPassStartsAtTheBottomOfTheScreen()
{
    m_stage = std::make_unique<Stage>(*m_dir);
    MainForm &form = m_stage->form();
    auto *clock = form.findChild<IntervalTimer *>(QStringLiteral("timScrollText"));
    // The scroll timer is switched off so ticks are driven only by hand.
    clock->setEnabled(false);
    auto *display = m_stage->child<PictureBox>(QStringLiteral("移动图1"));
    // Seven ticks place the first pass seven units above the bottom; after the resize it is still
    // scaleHeight - 7.
    for (int k = 0; k < 7; ++k)
        form.timScrollText_Timer();
    // Covering a large screen: the pass keeps its distance from the new bottom edge.
    form.resize(3840, 2160);
    QCOMPARE(form.scrollPosition(), qint32(display->scaleHeight()) - 7);
    QVERIFY(display->height() > 1000);
    // Later passes are set up as always, and a resize no longer moves them.
    while (clock->interval() == 5)
        form.timScrollText_Timer();
    const qint32 second = form.scrollPosition();
    QCOMPARE(second, qint32(display->scaleHeight()));
    form.resize(1920, 1080);
    QCOMPARE(form.scrollPosition(), second);
}

namespace {
const char *g_refusedPoint = nullptr;
// Refuses only the point named in g_refusedPoint, compared by content, and only once: it clears
// the name so the retry below succeeds.
bool refuseOnce(const char *point)
{
    if (!g_refusedPoint || QByteArray(point) != g_refusedPoint)
        return false;
    g_refusedPoint = nullptr;
    return true;
}
} // namespace

void TestLiveEvent::aStopTheDiskRefusesIsNotCounted_data()
{
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<bool>("redraw");
    QTest::newRow("a round's journal record") << QByteArray("journal-write") << false;
    QTest::newRow("a round's block") << QByteArray("results-write") << false;
    QTest::newRow("a redraw's block") << QByteArray("results-write") << true;
}

void TestLiveEvent::aStopTheDiskRefusesIsNotCounted()
{
    QFETCH(QByteArray, point);
    QFETCH(bool, redraw);
    startEvent();
    m_stage->drawRound(3);
    // Everything a failed stop must leave alone is saved first: log, pool, enabled buttons and the
    // results file's bytes.
    const QStringList log = m_stage->log();
    const QStringList pool = m_stage->form().ST;
    const QStringList enabled = m_stage->enabledButtons();
    const QByteArray results = *TextCodec::readFile(m_stage->form().str2);
    const QString button = redraw ? QStringLiteral("Command6") : QStringLiteral("Command2");
    m_stage->click(button);
    if (redraw) {
        startRedrawOfFirst();
    }
    m_stage->form().Timer1_Timer();
    // point stays alive through the click, so the raw pointer remains valid while the handler is
    // set; the handler is removed right after.
    g_refusedPoint = point.constData();
    FaultPoints::setHandler(refuseOnce);
    m_stage->click(button);
    FaultPoints::setHandler(nullptr);

    // The last box shown must tell the operator the round is void and should be drawn again.
    const QString message = m_stage->boxes.texts().last();
    QVERIFY2(message.startsWith(QStringLiteral("本轮结果无法写入磁盘：")), qPrintable(message));
    QVERIFY(message.endsWith(QStringLiteral("\n本轮不算，请检查磁盘后重新抽这一轮。")));
    QVERIFY(!rolling());
    QCOMPARE(m_stage->log(), log);
    QCOMPARE(m_stage->form().ST, pool);
    // Still 2: the refused stop is not counted.
    QCOMPARE(m_stage->form().g3, qint16(2));
    // The level as before its roll; the stop before it could no longer be redrawn once the
    // roll had started, as in any round.
    QStringList expected = enabled;
    // After a refused level stop Command6 must stay disabled, since it was already disabled once
    // that roll started.
    if (!redraw)
        expected.removeOne(QStringLiteral("Command6"));
    QCOMPARE(m_stage->enabledButtons(), expected);
    // The results file is byte for byte as before: no partial block was left.
    QCOMPARE(*TextCodec::readFile(m_stage->form().str2), results);
    QVERIFY(!m_stage->shown(QStringLiteral("Label1")));

    // The disk is mended: the same stop is made again and counts.
    if (redraw) {
        // A redraw is repeated in full: open the window, tick the first, start, tick, stop.
        m_stage->click(button);
        startRedrawOfFirst();
        m_stage->form().Timer1_Timer();
        m_stage->click(button);
    } else {
        // The level round is drawn again and now counts: g3 reaches 1 and the second round's
        // heading is logged.
        m_stage->drawRound(3);
        QCOMPARE(m_stage->form().g3, qint16(1));
        QVERIFY(m_stage->log().contains(QStringLiteral("三等奖第 2 次抽奖：")));
    }
    // The whole results file is checked against the pool; the report must have no 核验失败 line.
    const Verify::Outcome verified =
        Verify::verifyEvent(m_stage->form().str2, QString(), Roster::poolEntries);
    QVERIFY2(!verified.report.join(u'\n').contains(QStringLiteral("核验失败")),
             qPrintable(verified.report.join(u'\n')));
}

void TestLiveEvent::lateRoundsHaveAClearStage_data()
{
    QTest::addColumn<bool>("redraw");
    QTest::newRow("a lower level after the first prize") << false;
    QTest::newRow("补抽 of the first prize") << true;
}

void TestLiveEvent::lateRoundsHaveAClearStage()
{
    QFETCH(bool, redraw);
    // Different settings, so drawRound(1) reaches the event's end and the results start to scroll
    // in 移动图1.
    startEvent(2, 3);
    m_stage->drawRound(1); // the event's end: the results scroll
    QTRY_VERIFY(m_stage->shown(QStringLiteral("移动图1")));
    if (redraw) {
        m_stage->click(QStringLiteral("Command6"));
        startRedrawOfFirst();
    } else {
        m_stage->click(QStringLiteral("Command2"));
    }
    m_stage->form().Timer1_Timer();
    // Nothing of the round stands on the results caption: the caption is gone while it runs.
    auto noOverlaps = [this] {
        QWidget *caption = m_stage->child(QStringLiteral("移动图1"));
        for (const QString &name : {QStringLiteral("Label1"), QStringLiteral("Label2"),
                                    QStringLiteral("Label5"), QStringLiteral("Label8")}) {
            QWidget *label = m_stage->child(name);
            if (caption->isVisible() && label->isVisible() &&
                label->geometry().intersects(caption->geometry()))
                return name + QStringLiteral(" overlaps the results caption");
        }
        return QString();
    };
    QVERIFY(!m_stage->shown(QStringLiteral("移动图1")));
    QCOMPARE(noOverlaps(), QString());
    // The roll's announcement takes the notice's lines; the stop gives them back.
    QVERIFY(m_stage->shown(QStringLiteral("Label8")));
    // While the roll runs, the notice lines are hidden to make room for its announcement.
    for (const char *notice : {"Label6", "Label7", "recordCode"})
        QVERIFY2(!m_stage->shown(QString::fromLatin1(notice)), notice);
    m_stage->click(redraw ? QStringLiteral("Command6") : QStringLiteral("Command2"));
    QVERIFY(!m_stage->shown(QStringLiteral("移动图1")));
    QVERIFY(m_stage->shown(QStringLiteral("Label2")));
    QCOMPARE(noOverlaps(), QString());
    for (const char *notice : {"Label6", "Label7", "recordCode"})
        QVERIFY2(m_stage->shown(QString::fromLatin1(notice)), notice);
    // The end's pause after the stop, then the results again, read from the file anew.
    QTRY_VERIFY(m_stage->shown(QStringLiteral("移动图1")));
    QVERIFY(!m_stage->shown(QStringLiteral("Label2")));
    const QString last = redraw ? QStringLiteral("一等奖第 1 次补抽结果：")
                                : QStringLiteral("三等奖第 1 次抽奖结果：");
    // The new heading must be in the scrolled text, proving the file was read again after the
    // stop.
    QVERIFY(!m_stage->form().scrollTextLines().filter(last).isEmpty());
}

void TestLiveEvent::textsAreShownAsTyped()
{
    // A four-name roster where three names look like markup.
    m_dir->writeSettings(1, 1, 1, 1, 1, 2);
    const QString roster =
        m_dir->writeRoster(QStringLiteral("名单.vok"), {"<b>甲</b>", "&lt;乙&gt;", "<i>丙", "丁"});
    m_stage = std::make_unique<Stage>(*m_dir);
    PrizeSettingsForm *settings = m_stage->form().prizeSettings();
    settings->field(7)->setText(QStringLiteral("<font color=red>公司</font>"));
    settings->field(11)->setText(QStringLiteral("<u>红包</u>"));
    // Order matters: settings confirmed, roster loaded, stage unlocked, then the draw.
    m_stage->confirmSettings();
    m_stage->loadRoster(roster);
    m_stage->unlock();
    QCOMPARE(m_stage->text(QStringLiteral("Label4")),
             QStringLiteral("<font color=red>公司</font>"));
    m_stage->click(QStringLiteral("Command2"));
    QCOMPARE(m_stage->text(QStringLiteral("Label5")), QStringLiteral("奖励<u>红包</u>"));
    m_stage->form().Timer1_Timer();
    m_stage->click(QStringLiteral("Command2"));
    // Plain text on every label, so the tags in names and settings show as typed.
    for (const char *name : {"Label4", "Label9", "Label5", "Label1", "Label2", "Label8"})
        QCOMPARE(m_stage->child<QLabel>(QLatin1String(name))->textFormat(), Qt::PlainText);
    const QStringList shown = m_stage->text(QStringLiteral("Label2")).split(QStringLiteral("\r\n"));
    // 丁 is the only name without markup, so any draw that shows more than one name contains one of
    // these.
    QVERIFY(shown.contains(QStringLiteral("<b>甲</b>")) ||
            shown.contains(QStringLiteral("&lt;乙&gt;")) ||
            shown.contains(QStringLiteral("<i>丙")));
}

void TestLiveEvent::pastedLineBreaksBecomeBlanks()
{
    m_dir->writeSettings(1, 1, 1, 1, 1, 1);
    m_stage = std::make_unique<Stage>(*m_dir);
    PrizeSettingsForm *settings = m_stage->form().prizeSettings();
    // CRLF, LF and CR each become one blank: "甲公司\r\n乙\n丙\r" gives "甲公司 乙 丙 ", with the trailing
    // CR as the final blank.
    settings->field(7)->setText(QStringLiteral("甲公司\r\n乙\n丙\r"));
    settings->field(9)->setText(QStringLiteral("汽车\n一辆"));
    m_stage->confirmSettings();
    QCOMPARE(settings->fieldText(7), QStringLiteral("甲公司 乙 丙 "));
    QCOMPARE(m_stage->text(QStringLiteral("Label4")), QStringLiteral("甲公司 乙 丙 "));
    const QStringList lines =
        TextCodec::splitLines(TextCodec::decode(m_dir->read(QStringLiteral("SysInfo.ini"))));
    QVERIFY(lines.contains(QStringLiteral("公司名称=甲公司 乙 丙 ")));
    QVERIFY(lines.contains(QStringLiteral("奖品=汽车 一辆")));
    // Each line of SysInfo.ini is blank, a section or a key=value pair, so no break leaked into a
    // new line.
    for (const QString &line : lines) // no stray line: sections, keys and blank lines only
        QVERIFY2(line.isEmpty() || line.startsWith(u'[') || line.contains(u'='), qPrintable(line));
}

// QTEST_MAIN creates the QApplication the widget tests need and runs every private slot.
QTEST_MAIN(TestLiveEvent)
#include "tst_live_event.moc"
