/*
 * Opens the prize settings window through the main window's Command5 and drives its level list
 * with real clicks and typing. It then checks the listed names, the PrizePlan the form reports,
 * the message boxes and the bytes of SysInfo.ini. Each test starts from a fresh program directory
 * whose settings file holds the three classic levels with the company, author and password
 * sections. Tests that need added levels or a saved order append their lines through writeFile
 * before opening the window. The field helpers look controls up by object name inside the settings
 * form, so they always act on whichever level is current in levelList.
 */
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include "dialogs/author_credit.h"
#include "dialogs/prize_settings_form.h"
#include "platform/text_codec.h"
#include "support/stage.h"

// 奖项设置's further levels and the order of all levels, through the real window.
class TestPrizeLevelsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void threeLevelFileStaysByteForByte();
    void addedLevelIsOrderedSavedAndPlanned();
    void levelsLoadInTheirOrderWithoutWritingTheFile();
    void removedLevelLeavesTheFile();
    void badLevelIsRefusedAndNothingWritten_data();
    void badLevelIsRefusedAndNothingWritten();
    void threeLevelsCannotBeRemovedButMove();
    void windowFitsALaptopScreen();

private:
    PrizeSettingsForm *openSettings();
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return m_stage->form().prizeSettings()->findChild<T *>(name);
    }
    QListWidget *levelList() const { return child<QListWidget>(QStringLiteral("levelList")); }
    QStringList listed() const;
    void select(const QString &name);
    void selectRow(int row);
    void type(const QString &field, const QString &text);
    void writeFile(const QStringList &more) const;
    QByteArray fileBytes() const { return m_dir->read(QStringLiteral("SysInfo.ini")); }
    QString fileText() const { return TextCodec::decode(fileBytes()); }

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestPrizeLevelsWindow::init()
{
    // The settings file is written before the Stage exists, so it is already in place when the
    // program is set up.
    m_dir = std::make_unique<ProgramDir>();
    writeFile({});
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestPrizeLevelsWindow::cleanup()
{
    // The stage goes first, while the directory it was built on still exists.
    m_stage.reset();
    m_dir.reset();
}

// Every section a confirmation writes is there already, so a confirmation of the same values
// changes nothing.
void TestPrizeLevelsWindow::writeFile(const QStringList &more) const
{
    // The extra lines in more come after all the base sections, so added levels and the [奖项] order
    // line follow the classic three. The lines are encoded as GB18030 by ProgramDir::gb18030Lines.
    m_dir->write(
        QStringLiteral("SysInfo.ini"),
        ProgramDir::gb18030Lines(QStringList{QStringLiteral("[公司名称]"),
                                             QStringLiteral("公司名称=测试公司"),
                                             QStringLiteral("活动名称=年会抽奖"),
                                             QStringLiteral("[一等奖]"),
                                             QStringLiteral("次数=1"),
                                             QStringLiteral("人数=2"),
                                             QStringLiteral("奖品=汽车"),
                                             QStringLiteral("[二等奖]"),
                                             QStringLiteral("次数=2"),
                                             QStringLiteral("人数=3"),
                                             QStringLiteral("奖品=电脑"),
                                             QStringLiteral("[三等奖]"),
                                             QStringLiteral("次数=3"),
                                             QStringLiteral("人数=4"),
                                             QStringLiteral("奖品=红包"),
                                             QStringLiteral("[作者信息]"),
                                             QStringLiteral("昵称=") + AuthorCredit::alias(),
                                             QStringLiteral("QQ=") + AuthorCredit::qq(),
                                             QStringLiteral("微信=") + AuthorCredit::weChat(),
                                             QStringLiteral("[密码]"),
                                             QStringLiteral("vok=52718364")} +
                                 more));
}

PrizeSettingsForm *TestPrizeLevelsWindow::openSettings()
{
    m_stage->click(QStringLiteral("Command5"));
    return m_stage->form().prizeSettings();
}

QStringList TestPrizeLevelsWindow::listed() const
{
    QStringList names;
    for (int row = 0; row < levelList()->count(); ++row)
        names.append(levelList()->item(row)->text());
    return names;
}

void TestPrizeLevelsWindow::select(const QString &name)
{
    // The name must match exactly one row; a missing or repeated name fails here, before any
    // click.
    const QList<QListWidgetItem *> items = levelList()->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    selectRow(levelList()->row(items.first()));
}

void TestPrizeLevelsWindow::selectRow(int row)
{
    // Clicks the centre of the row's visual rectangle, so the selection changes the way a user's
    // would and the form reacts to it.
    QTest::mouseClick(levelList()->viewport(), Qt::LeftButton, {},
                      levelList()->visualItemRect(levelList()->item(row)).center());
    QCOMPARE(levelList()->currentRow(), row);
}

void TestPrizeLevelsWindow::type(const QString &field, const QString &text)
{
    auto *edit = child<QLineEdit>(field);
    QVERIFY(edit && edit->isEnabled());
    // Select-all followed by Delete empties the field through the widget itself rather than by
    // setting the text.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Chinese arrives through the input method, the rest as keys.
    const bool latin =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (latin) {
        QTest::keyClicks(edit, text);
    } else {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(edit, &event);
    }
    // A field whose input filter drops a character ends up with different text, so this also shows
    // the field accepted everything typed.
    QCOMPARE(edit->text(), text);
}

void TestPrizeLevelsWindow::threeLevelFileStaysByteForByte()
{
    const QByteArray before = fileBytes();
    PrizeSettingsForm *form = openSettings();
    QCOMPARE(listed(), (QStringList{"三等奖", "二等奖", "一等奖"}));
    // Confirming the values the file already holds must rewrite nothing. The plan stays classic
    // and has no order list, so no [奖项] section is added.
    m_stage->click(form, QStringLiteral("ok"));
    QCOMPARE(m_stage->boxes.texts(),
             QStringList{QStringLiteral("系统奖项、信息设置成功并已保存！")});
    QCOMPARE(fileBytes(), before);
    QVERIFY(form->plan().isClassic());
    QVERIFY(form->plan().order.isEmpty());
}

void TestPrizeLevelsWindow::addedLevelIsOrderedSavedAndPlanned()
{
    PrizeSettingsForm *form = openSettings();
    m_stage->click(form, QStringLiteral("addLevel"));
    // The new level comes last, its name ready to be typed over.
    QCOMPARE(listed(), (QStringList{"三等奖", "二等奖", "一等奖", "新奖项"}));
    QCOMPARE(form->focusWidget(), child<QWidget>(QStringLiteral("levelName")));
    type(QStringLiteral("levelName"), QStringLiteral("幸运奖"));
    type(QStringLiteral("levelRounds"), QStringLiteral("2"));
    type(QStringLiteral("levelWinners"), QStringLiteral("10"));
    type(QStringLiteral("levelPrize"), QStringLiteral("购物卡"));
    // Two moves take the renamed level from row 3 to row 1, between 三等奖 and 二等奖. The next added
    // level is still appended at the end.
    m_stage->click(form, QStringLiteral("moveLevelUp"));
    m_stage->click(form, QStringLiteral("moveLevelUp"));
    m_stage->click(form, QStringLiteral("addLevel"));
    type(QStringLiteral("levelName"), QStringLiteral("特等奖"));
    type(QStringLiteral("levelPrize"), QStringLiteral("汽车"));
    QCOMPARE(listed(), (QStringList{"三等奖", "幸运奖", "二等奖", "一等奖", "特等奖"}));
    m_stage->click(form, QStringLiteral("ok"));

    QCOMPARE(m_stage->boxes.texts(),
             QStringList{QStringLiteral("系统奖项、信息设置成功并已保存！")});
    QVERIFY(!form->isVisible());
    const PrizePlan plan = form->plan();
    // Added levels get the numbers after the classic three in the order they were created: 幸运奖 is
    // 4 and 特等奖 is 5.
    QCOMPARE(plan.extras.size(), 2);
    QCOMPARE(plan.extras[0].number, 4);
    QCOMPARE(plan.extras[0].name, QStringLiteral("幸运奖"));
    QCOMPARE(int(plan.extras[0].rounds), 2);
    QCOMPARE(int(plan.extras[0].winners), 10);
    QCOMPARE(plan.extras[0].prize, QStringLiteral("购物卡"));
    QCOMPARE(plan.extras[1].number, 5);
    QCOMPARE(plan.extras[1].name, QStringLiteral("特等奖"));
    QCOMPARE(int(plan.extras[1].rounds), 1); // the new level's counts until changed
    QCOMPARE(int(plan.extras[1].winners), 1);
    // The order lists level numbers as shown, top to bottom: 三等奖 3, 幸运奖 4, 二等奖 2, 一等奖 1, 特等奖 5.
    QCOMPARE(plan.order, (QList<int>{3, 4, 2, 1, 5}));
    const QString text = fileText();
    // Added sections follow the existing ones in creation order, and the order line comes last.
    // Names are joined with 、 and every line ends with CRLF.
    QVERIFY2(
        text.endsWith(QStringLiteral("[幸运奖]\r\n次数=2\r\n人数=10\r\n奖品=购物卡\r\n"
                                     "[特等奖]\r\n次数=1\r\n人数=1\r\n奖品=汽车\r\n"
                                     "[奖项]\r\n顺序=三等奖、幸运奖、二等奖、一等奖、特等奖\r\n")),
        qPrintable(text));
    // After a successful confirmation the main window's Command1 is enabled.
    QVERIFY(m_stage->button(QStringLiteral("Command1"))->isEnabled());
}

void TestPrizeLevelsWindow::levelsLoadInTheirOrderWithoutWritingTheFile()
{
    // The saved order names an unknown level and leaves out 三等奖 and 二等奖.
    writeFile({QStringLiteral("[特等奖]"), QStringLiteral("次数=1"), QStringLiteral("人数=3"),
               QStringLiteral("奖品=汽车"), QStringLiteral("[奖项]"),
               QStringLiteral("顺序=特等奖、一等奖、未知奖")});
    const QByteArray before = fileBytes();
    openSettings();
    // Loading only reads: the file stays byte for byte the same.
    QCOMPARE(fileBytes(), before);
    // Known names keep their saved order and the unknown 未知奖 is dropped. The classic levels that
    // were not named follow in their default order, 三等奖 before 二等奖, giving level numbers 4, 1, 3,
    // 2.
    QCOMPARE(listed(), (QStringList{"特等奖", "一等奖", "三等奖", "二等奖"}));
    select(QStringLiteral("特等奖"));
    QCOMPARE(child<QLineEdit>(QStringLiteral("levelWinners"))->text(), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>(QStringLiteral("levelPrize"))->text(), QStringLiteral("汽车"));
    const PrizePlan plan = m_stage->form().prizeSettings()->plan();
    QCOMPARE(plan.order, (QList<int>{4, 1, 3, 2}));
}

void TestPrizeLevelsWindow::removedLevelLeavesTheFile()
{
    writeFile({QStringLiteral("[特等奖]"), QStringLiteral("次数=1"), QStringLiteral("人数=3"),
               QStringLiteral("奖品=汽车"), QStringLiteral("[奖项]"),
               QStringLiteral("顺序=三等奖、二等奖、一等奖、特等奖")});
    PrizeSettingsForm *form = openSettings();
    select(QStringLiteral("特等奖"));
    // Removing the only added level brings the plan back to classic. Its section leaves the file
    // and the order line is rewritten with the remaining three.
    m_stage->click(form, QStringLiteral("removeLevel"));
    QCOMPARE(listed(), (QStringList{"三等奖", "二等奖", "一等奖"}));
    m_stage->click(form, QStringLiteral("ok"));
    QVERIFY(form->plan().isClassic());
    const QString text = fileText();
    QVERIFY2(!text.contains(QStringLiteral("[特等奖]")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("[奖项]\r\n顺序=三等奖、二等奖、一等奖\r\n")),
             qPrintable(text));
}

void TestPrizeLevelsWindow::badLevelIsRefusedAndNothingWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // Each row puts one bad value into one field of an added level and names the single message
    // and the field expected to have focus. The "too long" name has 13 characters against a limit
    // of 12; 40000 is beyond 32767.
    QTest::newRow("empty name") << "levelName"
                                << ""
                                << "奖项名称不能为空"
                                << "levelName";
    QTest::newRow("too long") << "levelName"
                              << "一二三四五六七八九十甲乙丙"
                              << "奖项名称最多 12 个字"
                              << "levelName";
    QTest::newRow("a classic level's name") << "levelName"
                                            << "一等奖"
                                            << "奖项名称「一等奖」已有"
                                            << "levelName";
    QTest::newRow("the other added level's name") << "levelName"
                                                  << "幸运奖"
                                                  << "奖项名称「幸运奖」已有"
                                                  << "levelName";
    QTest::newRow("the author section") << "levelName"
                                        << "作者信息"
                                        << "「作者信息」是设置文件保留的名称，请换一个"
                                        << "levelName";
    QTest::newRow("the order section") << "levelName"
                                       << "奖项"
                                       << "「奖项」是设置文件保留的名称，请换一个"
                                       << "levelName";
    QTest::newRow("the company section") << "levelName"
                                         << "公司名称"
                                         << "「公司名称」是设置文件保留的名称，请换一个"
                                         << "levelName";
    QTest::newRow("the password section") << "levelName"
                                          << "密码"
                                          << "「密码」是设置文件保留的名称，请换一个"
                                          << "levelName";
    QTest::newRow("zero rounds") << "levelRounds"
                                 << "0"
                                 << "抽奖次数须为 1 到 32767 的整数"
                                 << "levelRounds";
    QTest::newRow("no rounds") << "levelRounds"
                               << ""
                               << "抽奖次数须为 1 到 32767 的整数"
                               << "levelRounds";
    QTest::newRow("winners beyond 16 bits") << "levelWinners"
                                            << "40000"
                                            << "每次中奖人数须为 1 到 32767 的整数"
                                            << "levelWinners";
    QTest::newRow("fractional winners") << "levelWinners"
                                        << "1.5"
                                        << "每次中奖人数须为 1 到 32767 的整数"
                                        << "levelWinners";
}

void TestPrizeLevelsWindow::badLevelIsRefusedAndNothingWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    const QByteArray before = fileBytes();
    PrizeSettingsForm *form = openSettings();
    child<QLineEdit>(QStringLiteral("Text7"))->setText(QStringLiteral("新公司"));
    m_stage->click(form, QStringLiteral("addLevel"));
    type(QStringLiteral("levelName"), QStringLiteral("幸运奖"));
    m_stage->click(form, QStringLiteral("addLevel"));
    // After the move, the level just added is at row 3 and 幸运奖 at row 4. The bad value therefore
    // goes into row 3, and row 3 is not the last level.
    m_stage->click(form, QStringLiteral("moveLevelUp")); // the level at fault is not the last
    // As if pasted: the filter of typed characters plays no part.
    child<QLineEdit>(field)->setText(text);
    // Selecting another level first means the form has to find the bad level itself on
    // confirmation.
    selectRow(4); // 幸运奖
    QCOMPARE(listed().at(4), QStringLiteral("幸运奖"));
    m_stage->click(form, QStringLiteral("ok"));

    QCOMPARE(m_stage->boxes.texts(), QStringList{message});
    // A refused confirmation writes nothing at all: the company name set in Text7 is not saved
    // either, and Label4 on the main window keeps its old text.
    QCOMPARE(fileBytes(), before);
    QVERIFY(form->isVisible());
    QVERIFY(m_stage->text(QStringLiteral("Label4")) != QStringLiteral("新公司"));
    // Command1 stays disabled while the settings were refused.
    QVERIFY(!m_stage->button(QStringLiteral("Command1"))->isEnabled());
    // The level at fault is shown, the field in question ready to be corrected.
    QCOMPARE(levelList()->currentRow(), 3);
    QCOMPARE(form->focusWidget(), child<QWidget>(focused));

    // Corrected, the confirmation goes through.
    type(QStringLiteral("levelName"), QStringLiteral("特等奖"));
    type(QStringLiteral("levelRounds"), QStringLiteral("1"));
    type(QStringLiteral("levelWinners"), QStringLiteral("1"));
    m_stage->click(form, QStringLiteral("ok"));
    QCOMPARE(m_stage->boxes.texts().last(), QStringLiteral("系统奖项、信息设置成功并已保存！"));
    QVERIFY(fileText().contains(QStringLiteral("顺序=三等奖、二等奖、一等奖、特等奖、幸运奖\r\n")));
}

void TestPrizeLevelsWindow::threeLevelsCannotBeRemovedButMove()
{
    PrizeSettingsForm *form = openSettings();
    select(QStringLiteral("一等奖"));
    // A classic level cannot be removed or renamed. With 一等奖 in the bottom row, moving it down is
    // also disabled.
    QVERIFY(!child<QWidget>(QStringLiteral("removeLevel"))->isEnabled());
    QVERIFY(!child<QWidget>(QStringLiteral("levelName"))->isEnabled());
    QVERIFY(!child<QWidget>(QStringLiteral("moveLevelDown"))->isEnabled());
    m_stage->click(form, QStringLiteral("moveLevelUp"));
    m_stage->click(form, QStringLiteral("moveLevelUp"));
    // Two moves bring 一等奖 to the top row, where moving up is disabled.
    QVERIFY(!child<QWidget>(QStringLiteral("moveLevelUp"))->isEnabled());
    QCOMPARE(listed(), (QStringList{"一等奖", "三等奖", "二等奖"}));
    m_stage->click(form, QStringLiteral("ok"));
    // Moving the classic levels alone still produces an order list, in level numbers.
    QCOMPARE(form->plan().order, (QList<int>{1, 3, 2}));
    QVERIFY(fileText().endsWith(QStringLiteral("[奖项]\r\n顺序=一等奖、三等奖、二等奖\r\n")));
}

void TestPrizeLevelsWindow::windowFitsALaptopScreen()
{
    PrizeSettingsForm *form = openSettings();
    // A 1366×768 laptop, less a task bar and the window's frame.
    QVERIFY2(form->width() <= 1366 - 20 && form->height() <= 768 - 40 - 40,
             qPrintable(QStringLiteral("%1×%2").arg(form->width()).arg(form->height())));
    const QRect client = form->rect();
    for (const QString &name :
         {QStringLiteral("levelsFrame"), QStringLiteral("Frame1"), QStringLiteral("Frame3"),
          QStringLiteral("ok"), QStringLiteral("reset")}) {
        QWidget *control = child<QWidget>(name);
        // Each control's own rectangle is mapped into form coordinates through mapTo, so nested
        // frames are checked against the window's client area.
        QVERIFY2(client.contains(QRect(control->mapTo(form, QPoint(0, 0)), control->size())),
                 qPrintable(name));
    }
    // Beside the three levels, not over them.
    QVERIFY(!child<QWidget>(QStringLiteral("levelsFrame"))
                 ->geometry()
                 .intersects(child<QWidget>(QStringLiteral("Frame1"))->geometry()));
    // Every control of the panel lies within it.
    QWidget *panel = child<QWidget>(QStringLiteral("levelsFrame"));
    // Only direct children are checked, each by its geometry in the panel's own coordinates.
    for (QWidget *control : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(panel->rect().contains(control->geometry()), qPrintable(control->objectName()));
}

QTEST_MAIN(TestPrizeLevelsWindow)
#include "tst_prize_levels_window.moc"
