/*
 * Drives the prize and event settings window through a Stage built on a temporary program
 * directory. It checks how the window's fields load from SysInfo.ini and how each field filters
 * typed, pasted and composed input. It also checks how OK validates the six counts, saves, updates
 * the main window's labels and buttons, and reports the outcome in a message box. init writes
 * known counts (1, 2, 2, 3, 3, 4) and names before any Stage exists, and cleanup drops the Stage
 * before the directory it was built on. The stored helper reads SysInfo.ini back as text, so tests
 * can check what reached the file apart from what the form shows.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "dialogs/author_credit.h"
#include "dialogs/prize_settings_form.h"
#include "platform/fault_points.h"
#include "platform/text_codec.h"
#include "settings/rwini.h"
#include "support/stage.h"

// Qt Test calls init before each test function and each data row, so every case starts from a
// fresh directory, a fresh Stage and an empty list of message boxes.
class TestPrizeSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadingFillsFieldsFromFile();
    void firstUseWithoutFileCreatesEmptyKeys();
    void readingAFieldLoadsWithoutShowing();
    void typedCharactersAreFiltered_data();
    void typedCharactersAreFiltered();
    void okRefusesCountsThatCannotBeDrawn_data();
    void okRefusesCountsThatCannotBeDrawn();
    void okAcceptsUsableCounts();
    void aFullDiskIsSaidAndKeepsTheFile();
    void resetThenOkIsRefused();
    void authorCreditWrittenOnEveryOk();
    void closeBoxUnloadsAndNextUseReloadsFromFile();
    void settingsButtonBringsOpenWindowForward();

private:
    PrizeSettingsForm *openSettings();
    // Fields are numbered from 1 as the tests use them: 1 to 6 hold the counts, 7 and 8 the
    // company and event names shown in Label4 and Label9, 9 to 11 further titles, and 12 the
    // author credit.
    QLineEdit *field(int number) { return m_stage->form().prizeSettings()->field(number); }
    QString stored(const QString &section, const QString &key) const;

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestPrizeSettings::init()
{
    m_dir = std::make_unique<ProgramDir>();
    // The six numbers fill count fields 1 to 6 in order, as loadingFillsFieldsFromFile expects.
    m_dir->writeSettings(1, 2, 2, 3, 3, 4);
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestPrizeSettings::cleanup()
{
    // The Stage is built from a reference to the directory, so it is released first and the
    // directory outlives it.
    m_stage.reset();
    m_dir.reset();
}

// Goes through the main window's Command5 button rather than constructing the form, so the
// button's own loading, showing and raising is what gets tested; the pointer is whichever form the
// main window then holds.
PrizeSettingsForm *TestPrizeSettings::openSettings()
{
    m_stage->click(QStringLiteral("Command5"));
    return m_stage->form().prizeSettings();
}

// Returns the raw text between key= and the next CRLF, or "<missing>" when the section header or a
// CRLF-led key= after it is absent, so an empty result means the key exists with no value. The
// offset adds 2 for CRLF and 1 for '=': for the two-character key 次数 found at position p, the
// value starts at p + 5.
QString TestPrizeSettings::stored(const QString &section, const QString &key) const
{
    const QString text = TextCodec::decode(m_dir->read(QStringLiteral("SysInfo.ini")));
    const qsizetype at = text.indexOf(u'[' + section + u']');
    const qsizetype keyAt = text.indexOf(QStringLiteral("\r\n") + key + u'=', at);
    if (at < 0 || keyAt < 0)
        return QStringLiteral("<missing>");
    const qsizetype start = keyAt + 3 + key.size();
    return text.mid(start, text.indexOf(QStringLiteral("\r\n"), start) - start);
}

void TestPrizeSettings::loadingFillsFieldsFromFile()
{
    PrizeSettingsForm *form = openSettings();
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("公司及活动名称、奖项设置"));
    const QStringList expected = {"1",        "2",        "2",    "3",    "3",   "4",
                                  "测试公司", "年会抽奖", "汽车", "电脑", "红包"};
    // The first eleven fields come from init's settings; field 12 is compared with AuthorCredit
    // instead.
    for (int number = 1; number <= 11; ++number)
        QCOMPARE(form->fieldText(number), expected[number - 1]);
    QCOMPARE(form->fieldText(12), AuthorCredit::alias());
    // The author credit fields lie outside the client area.
    QVERIFY(form->field(12)->mapTo(form, QPoint(0, 0)).x() >= form->width());
}

void TestPrizeSettings::firstUseWithoutFileCreatesEmptyKeys()
{
    // The old Stage is dropped before the file is removed, so the new Stage starts with no
    // SysInfo.ini on disk at all.
    m_stage.reset();
    QFile::remove(m_dir->file(QStringLiteral("SysInfo.ini")));
    m_stage = std::make_unique<Stage>(*m_dir);
    PrizeSettingsForm *form = openSettings();
    for (int number = 1; number <= 11; ++number)
        QCOMPARE(form->fieldText(number), QString());
    // Opening on a missing file writes the keys with empty values: stored gives an empty string
    // here, not "<missing>", for both a prize key and a name key.
    QCOMPARE(stored(QStringLiteral("三等奖"), QStringLiteral("奖品")), QString());
    QCOMPARE(stored(QStringLiteral("公司名称"), QStringLiteral("活动名称")), QString());
}

void TestPrizeSettings::readingAFieldLoadsWithoutShowing()
{
    // Reaching the form through form().prizeSettings() instead of Command5 loads the fields from
    // file but leaves the window hidden.
    PrizeSettingsForm *form = m_stage->form().prizeSettings();
    QCOMPARE(form->fieldText(2), QStringLiteral("2"));
    QVERIFY(!form->isVisible());
}

void TestPrizeSettings::typedCharactersAreFiltered_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");   // pasted with Ctrl+V when not empty
    QTest::addColumn<QString>("composed"); // committed by an input method when not empty
    QTest::addColumn<QString>("result");
    // Rows name the field's filter. Strict fields (1 and 3 to 6) keep only digits and the point,
    // and drop letters, signs, blanks, the Ctrl+V key and composed characters. Loose field 2 lets
    // all of these through, and title field 7 is not filtered. For example, "-2" typed into field
    // 3 loses the minus and leaves "2".
    QTest::newRow("strict: digits and point") << 1 << "1.5"
                                              << ""
                                              << ""
                                              << "1.5";
    QTest::newRow("strict: letter") << 1 << "a"
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("strict: minus sign") << 3 << "-2"
                                        << ""
                                        << ""
                                        << "2";
    QTest::newRow("strict: blank") << 6 << "1 2"
                                   << ""
                                   << ""
                                   << "12";
    QTest::newRow("strict: paste key") << 4 << ""
                                       << "77"
                                       << ""
                                       << "";
    QTest::newRow("strict: double-byte character") << 5 << ""
                                                   << ""
                                                   << "三"
                                                   << "";
    QTest::newRow("loose: letter") << 2 << "x"
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("loose: minus sign") << 2 << "-2"
                                       << ""
                                       << ""
                                       << "-2";
    QTest::newRow("loose: comma and plus") << 2 << "+1,5"
                                           << ""
                                           << ""
                                           << "+1,5";
    QTest::newRow("loose: paste key") << 2 << ""
                                      << "77"
                                      << ""
                                      << "77";
    QTest::newRow("loose: double-byte character") << 2 << ""
                                                  << ""
                                                  << "三"
                                                  << "三";
    QTest::newRow("titles are not filtered") << 7 << "abc"
                                             << ""
                                             << ""
                                             << "abc";
}

void TestPrizeSettings::typedCharactersAreFiltered()
{
    QFETCH(int, number);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, composed);
    QFETCH(QString, result);
    openSettings();
    QLineEdit *edit = field(number);
    // Clearing and focusing first makes the keystrokes land in this field, and the result then
    // holds only this row's input.
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    if (!pasted.isEmpty()) {
        // The paste goes through the real clipboard and the Ctrl+V key, so a strict field has to
        // refuse the key itself; setting the text directly would bypass the filter.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    if (!composed.isEmpty()) {
        // An input-method event carrying only a commit string inserts the composed text the way an
        // input method commit does.
        QInputMethodEvent event;
        event.setCommitString(composed);
        QCoreApplication::sendEvent(edit, &event);
    }
    QCOMPARE(edit->text(), result);
    QTest::keyClick(edit, Qt::Key_Backspace); // backspace always passes
    // Backspace removes the last character, so "1.5" becomes "1."; on an empty result, chopped(0)
    // keeps it empty.
    QCOMPARE(edit->text(), result.chopped(result.isEmpty() ? 0 : 1));
}

void TestPrizeSettings::okRefusesCountsThatCannotBeDrawn_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("count");
    // Each row puts a count the program cannot draw into one field. "0.5" is refused while "1.5"
    // is accepted in okAcceptsUsableCounts, and 40000 exceeds 32767, the largest value a qint16
    // holds.
    QTest::newRow("zero") << 1 << "0";
    QTest::newRow("empty") << 3 << "";
    QTest::newRow("lone point") << 4 << ".";
    QTest::newRow("negative") << 2 << "-2";
    QTest::newRow("below one half") << 5 << "0.4";
    QTest::newRow("one half rounds to zero") << 6 << "0.5";
    QTest::newRow("beyond 16 bits") << 6 << "40000";
    QTest::newRow("two numbers") << 2 << "1 2";
}

void TestPrizeSettings::okRefusesCountsThatCannotBeDrawn()
{
    QFETCH(int, number);
    QFETCH(QString, count);
    PrizeSettingsForm *form = openSettings();
    // Changing the company name lets the test show that a refused OK still saves and displays the
    // names.
    field(7)->setText(QStringLiteral("新公司"));
    field(number)->setText(count); // as if pasted through the context menu
    m_stage->click(form, QStringLiteral("ok"));

    // Exactly one error box appears, the window stays open, the roster load (Command1) stays
    // disabled and the settings button (Command5) stays available for another try.
    QCOMPARE(m_stage->boxes.texts(),
             QStringList{QStringLiteral("系统奖项、信息设置出错！重新设置")});
    QCOMPARE(m_stage->boxes.shown.first().caption, QStringLiteral("Lumora"));
    QVERIFY(form->isVisible());
    QVERIFY(!m_stage->button(QStringLiteral("Command1"))->isEnabled());
    QVERIFY(m_stage->button(QStringLiteral("Command5"))->isEnabled());
    // Saved and shown before the check.
    QCOMPARE(m_stage->text(QStringLiteral("Label4")), QStringLiteral("新公司"));
    QCOMPARE(stored(QStringLiteral("公司名称"), QStringLiteral("公司名称")),
             QStringLiteral("新公司"));
}

void TestPrizeSettings::okAcceptsUsableCounts()
{
    PrizeSettingsForm *form = openSettings();
    // The blanks around the number do not stop the check, which reads 1.5, yet the text is stored
    // unchanged.
    field(5)->setText(QStringLiteral(" 1.5 "));
    m_stage->click(form, QStringLiteral("ok"));
    QCOMPARE(m_stage->boxes.texts(),
             QStringList{QStringLiteral("系统奖项、信息设置成功并已保存！")});
    QVERIFY(!form->isVisible());
    QCOMPARE(m_stage->text(QStringLiteral("Label4")), QStringLiteral("测试公司"));
    QCOMPARE(m_stage->text(QStringLiteral("Label9")), QStringLiteral("年会抽奖"));
    QCOMPARE(m_stage->enabledButtons(), (QStringList{"Command1", "Command7", "Command9"}));
    QCOMPARE(stored(QStringLiteral("三等奖"), QStringLiteral("次数")),
             QStringLiteral(" 1.5 ")); // as typed
    QCOMPARE(form->counts()[4], 1.5);
    // The hidden window keeps the confirmed configuration.
    QCOMPARE(m_stage->form().prizeSettings(), form);
    QCOMPARE(form->fieldText(5), QStringLiteral(" 1.5 "));
}

void TestPrizeSettings::aFullDiskIsSaidAndKeepsTheFile()
{
    // The file's bytes are captured before the edit, so the failed save can be shown to leave it
    // byte for byte as it was.
    const QByteArray before = m_dir->read(QStringLiteral("SysInfo.ini"));
    PrizeSettingsForm *form = openSettings();
    field(8)->setText(QStringLiteral("新年晚会"));
    // The handler makes only the point named file-replace fail, so the save breaks at the
    // replacing step; it is cleared right after the click so later code runs normally.
    FaultPoints::setHandler([](const char *point) { return QByteArray(point) == "file-replace"; });
    m_stage->click(form, QStringLiteral("ok"));
    FaultPoints::setHandler(nullptr);
    // Never "saved" when it was not; the settings still hold for this run.
    const QStringList told = m_stage->boxes.texts();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith(QStringLiteral("奖项设置无法保存到设置文件")), qPrintable(told[0]));
    QCOMPARE(m_dir->read(QStringLiteral("SysInfo.ini")), before);
    // Label9 shows the new event name and the buttons are those of a successful OK, although
    // nothing reached the file.
    QCOMPARE(m_stage->text(QStringLiteral("Label9")), QStringLiteral("新年晚会"));
    QCOMPARE(m_stage->enabledButtons(), (QStringList{"Command1", "Command7", "Command9"}));
}

void TestPrizeSettings::resetThenOkIsRefused()
{
    PrizeSettingsForm *form = openSettings();
    // reset empties only the six count fields; title fields such as 9 keep their text.
    m_stage->click(form, QStringLiteral("reset"));
    for (int number = 1; number <= 6; ++number)
        QCOMPARE(form->fieldText(number), QString());
    QCOMPARE(form->fieldText(9), QStringLiteral("汽车"));
    m_stage->click(form, QStringLiteral("ok"));
    QCOMPARE(m_stage->boxes.texts(),
             QStringList{QStringLiteral("系统奖项、信息设置出错！重新设置")});
    // The refused OK still saved the emptied counts.
    QCOMPARE(stored(QStringLiteral("一等奖"), QStringLiteral("次数")), QString());
    QCOMPARE(stored(QStringLiteral("三等奖"), QStringLiteral("人数")), QString());
    // Label4 keeps the old company name because field 7 was never changed.
    QCOMPARE(m_stage->text(QStringLiteral("Label4")), QStringLiteral("测试公司"));
    QVERIFY(!m_stage->button(QStringLiteral("Command1"))->isEnabled());

    // Corrected and confirmed again: the success message once, the roster load unlocked.
    for (int number = 1; number <= 6; ++number)
        field(number)->setText(QStringLiteral("1"));
    m_stage->click(form, QStringLiteral("ok"));
    // The boxes list keeps every box since init, so counting the success text rather than the list
    // size shows it appeared exactly once after the earlier refusal.
    QCOMPARE(m_stage->boxes.texts().count(QStringLiteral("系统奖项、信息设置成功并已保存！")), 1);
    QVERIFY(m_stage->button(QStringLiteral("Command1"))->isEnabled());
    QVERIFY(!m_stage->button(QStringLiteral("Command5"))->isEnabled());
}

void TestPrizeSettings::authorCreditWrittenOnEveryOk()
{
    // Writing another alias into the file first shows that OK writes the credit back instead of
    // leaving what is there.
    WriteIni(QStringLiteral("作者信息"), QStringLiteral("昵称"), QStringLiteral("别人"));
    PrizeSettingsForm *form = openSettings();
    field(1)->setText(QStringLiteral("0"));
    m_stage->click(form, QStringLiteral("ok")); // refused, but saved
    QCOMPARE(stored(QStringLiteral("作者信息"), QStringLiteral("昵称")), AuthorCredit::alias());
    QCOMPARE(stored(QStringLiteral("作者信息"), QStringLiteral("QQ")), AuthorCredit::qq());
    QCOMPARE(stored(QStringLiteral("作者信息"), QStringLiteral("微信")), AuthorCredit::weChat());
}

void TestPrizeSettings::closeBoxUnloadsAndNextUseReloadsFromFile()
{
    // QPointer turns null once the form is deleted; QTRY_VERIFY keeps the event loop running until
    // that happens after close.
    QPointer<PrizeSettingsForm> form = openSettings();
    field(7)->setText(QStringLiteral("未保存"));
    form->close();
    QTRY_VERIFY(form.isNull());
    // The file is changed while no form exists, so the next opening has to read it, and the
    // unsaved edit to field 7 is gone.
    WriteIni(QStringLiteral("公司名称"), QStringLiteral("公司名称"), QStringLiteral("改过的"));
    PrizeSettingsForm *again = openSettings();
    QCOMPARE(again->fieldText(7), QStringLiteral("改过的"));
}

void TestPrizeSettings::settingsButtonBringsOpenWindowForward()
{
    PrizeSettingsForm *form = openSettings();
    // Label6 is forced visible so the test can see a click on the settings button hide it even
    // when the window is already open.
    m_stage->child<QWidget>(QStringLiteral("Label6"))->setVisible(true);
    m_stage->click(QStringLiteral("Command5"));
    QCOMPARE(m_stage->form().prizeSettings(), form);
    QVERIFY(form->isVisible());
    QVERIFY(!m_stage->shown(QStringLiteral("Label6")));
    // Counting top-level widgets that carry the form's object name shows the second click raised
    // the existing window instead of making another.
    const auto windows = QApplication::topLevelWidgets();
    QCOMPARE(
        std::count_if(windows.begin(), windows.end(),
                      [](QWidget *w) { return w->objectName() == QStringLiteral("奖项设置"); }),
        1);
}

QTEST_MAIN(TestPrizeSettings)
#include "tst_prize_settings.moc"
