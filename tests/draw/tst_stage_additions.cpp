#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringListModel>
#include <QTest>

#include "dialogs/public_numbers_form.h"
#include "event/draw_event.h"
#include "support/stage.h"

// What the program adds to the stage, on the projector a hall has: its size at 1080 lines and
// at 4K, the 现场公证数字 window across the unlock, the caption's names after a roster is read.
class TestStageAdditions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void theAdditionsAreSizedFromTheStagesHeight_data();
    void theAdditionsAreSizedFromTheStagesHeight();
    void theCommitmentIsTwiceAsTallAt4K();
    void thePublicNumbersWindowClosesAtTheUnlock_data();
    void thePublicNumbersWindowClosesAtTheUnlock();
    void aConfirmAfterTheUnlockIsRefusedWithItsReason();
    void theCaptionScrollsTheLoadedRoster_data();
    void theCaptionScrollsTheLoadedRoster();

private:
    // The pixel height of the named addition's type on a stage of `size`.
    int typeHeight(const QString &name, QSize size);
    PublicNumbersForm *openPublicNumbers();

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<Stage> m_stage;
};

void TestStageAdditions::init()
{
    m_dir = std::make_unique<ProgramDir>();
    m_dir->writeSettings(2, 2, 2, 3, 3, 4);
    m_dir->writeRoster(QStringLiteral("roster.vok"), ProgramDir::people(30));
    m_stage = std::make_unique<Stage>(*m_dir);
}

void TestStageAdditions::cleanup()
{
    m_stage.reset();
    m_dir.reset();
}

int TestStageAdditions::typeHeight(const QString &name, QSize size)
{
    MainForm &form = m_stage->form();
    form.resize(size);
    QApplication::processEvents();
    auto *label = form.findChild<QLabel *>(name);
    if (!label)
        return -1;
    // The box holds a line of its type: nothing is cut at the bottom.
    if (label->height() < label->fontMetrics().height())
        return -2;
    return QFontInfo(label->font()).pixelSize();
}

void TestStageAdditions::theAdditionsAreSizedFromTheStagesHeight_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("share"); // of the stage's height, at least
    QTest::newRow("承诺码") << QStringLiteral("承诺码") << 0.035;
    QTest::newRow("记录校验码") << QStringLiteral("recordCode") << 0.022;
    QTest::newRow("签到网址与人数") << QStringLiteral("签到人数") << 0.025;
    QTest::newRow("投影已断开") << QStringLiteral("投影已断开") << 0.04;
}

void TestStageAdditions::theAdditionsAreSizedFromTheStagesHeight()
{
    QFETCH(QString, name);
    QFETCH(double, share);
    for (const QSize stage : {QSize(1920, 1080), QSize(3840, 2160), QSize(1366, 768)}) {
        const int pixels = typeHeight(name, stage);
        QVERIFY2(
            pixels >= share * stage.height(),
            qPrintable(QStringLiteral("%1 px on a stage %2 tall").arg(pixels).arg(stage.height())));
    }
}

void TestStageAdditions::theCommitmentIsTwiceAsTallAt4K()
{
    const int hd = typeHeight(QStringLiteral("承诺码"), QSize(1920, 1080));
    const int uhd = typeHeight(QStringLiteral("承诺码"), QSize(3840, 2160));
    QVERIFY2(uhd >= 2 * hd, qPrintable(QStringLiteral("%1 px, %2 px").arg(hd).arg(uhd)));
    // Its text reads whole on the 4K stage.
    m_stage->confirmAndLoad(m_dir->file(QStringLiteral("roster.vok")));
    auto *commitment = m_stage->form().findChild<QLabel *>(QStringLiteral("承诺码"));
    QVERIFY(commitment->isVisible());
    QVERIFY(commitment->fontMetrics().horizontalAdvance(commitment->text()) <= commitment->width());
}

PublicNumbersForm *TestStageAdditions::openPublicNumbers()
{
    m_stage->form().openPublicNumbers();
    return m_stage->child<PublicNumbersForm>(QStringLiteral("现场公证数字"));
}

void TestStageAdditions::thePublicNumbersWindowClosesAtTheUnlock_data()
{
    QTest::addColumn<QString>("unconfirmed"); // typed after the confirmed "3 5"
    QTest::addColumn<QString>("said");        // in the console's log
    QTest::newRow("more typed") << QStringLiteral(" 6 2")
                                << QStringLiteral("“3 5 6 2”没有计入抽奖");
    QTest::newRow("nothing more") << QString() << QString();
}

void TestStageAdditions::thePublicNumbersWindowClosesAtTheUnlock()
{
    QFETCH(QString, unconfirmed);
    QFETCH(QString, said);
    m_stage->confirmAndLoad(m_dir->file(QStringLiteral("roster.vok")));
    DrawEvent &event = m_stage->form().event();
    PublicNumbersForm *numbers = openPublicNumbers();
    QVERIFY(numbers && numbers->isVisible());
    QTest::keyClicks(numbers->findChild<QLineEdit *>(QStringLiteral("text")),
                     QStringLiteral("3 5"));
    numbers->ok_Click();
    QCOMPARE(event.publicNumbers, QStringLiteral("3 5"));
    // Opened again, and left open (with more typed, or not) when the operator unlocks.
    QPointer<PublicNumbersForm> again = openPublicNumbers();
    QVERIFY(again && again->isVisible());
    QTest::keyClicks(again->findChild<QLineEdit *>(QStringLiteral("text")), unconfirmed);
    const QStringList logBefore = event.log()->stringList();
    const qsizetype boxesBefore = m_stage->boxes.texts().size();
    m_stage->unlock();
    QTRY_VERIFY(!again || !again->isVisible());
    // The draw holds what was confirmed; the console's log says what was dropped, if anything.
    QCOMPARE(event.publicNumbers, QStringLiteral("3 5"));
    const QStringList added = event.log()->stringList().mid(logBefore.size());
    if (said.isEmpty()) {
        QVERIFY2(added.filter(QStringLiteral("现场公证数字")).isEmpty(),
                 qPrintable(added.join(u'\n')));
    } else {
        QVERIFY2(added.filter(said).size() == 1, qPrintable(added.join(u'\n')));
    }
    // No box: the close is the unlock's own step, not a fault.
    QVERIFY2(m_stage->boxes.texts().size() == boxesBefore,
             qPrintable(m_stage->boxes.texts().join(u'|')));
    // It does not open again.
    m_stage->form().openPublicNumbers();
    QApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QStringLiteral("现场公证数字") || !w->isVisible());
}

void TestStageAdditions::aConfirmAfterTheUnlockIsRefusedWithItsReason()
{
    m_stage->confirmAndLoad(m_dir->file(QStringLiteral("roster.vok")));
    PublicNumbersForm *numbers = openPublicNumbers();
    QVERIFY(numbers);
    QTest::keyClicks(numbers->findChild<QLineEdit *>(QStringLiteral("text")),
                     QStringLiteral("4 4"));
    // The seed is fixed behind the open window (the event unlocked without the stage's word).
    m_stage->form().event().unlock();
    const qsizetype boxesBefore = m_stage->boxes.texts().size();
    numbers->ok_Click();
    const QStringList said = m_stage->boxes.texts().mid(boxesBefore);
    QVERIFY2(said.size() == 1, qPrintable(said.join(u'|')));
    QVERIFY2(said.first().contains(QStringLiteral("现场公证数字已经固定")),
             qPrintable(said.first()));
    QVERIFY(!said.first().contains(QStringLiteral("磁盘")));
    QVERIFY(m_stage->form().event().publicNumbers.isEmpty());
}

void TestStageAdditions::theCaptionScrollsTheLoadedRoster_data()
{
    QTest::addColumn<bool>("sheet");
    QTest::newRow(".vok") << false;
    QTest::newRow("sheet") << true;
}

void TestStageAdditions::theCaptionScrollsTheLoadedRoster()
{
    QFETCH(bool, sheet);
    MainForm &form = m_stage->form();
    const QStringList bundled = form.scrollTextLines();
    if (sheet) {
        QString csv = QStringLiteral("工号,姓名,部门\r\n");
        for (int k = 1; k <= 12; ++k)
            csv += QStringLiteral("E%1,员工%1,研发部\r\n").arg(k);
        QFile file(m_dir->file(QStringLiteral("名单.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csv.toUtf8());
        file.close();
        QVERIFY(m_stage->confirmAndLoadSheet(file.fileName()));
        // The sheet's shown text, one line a person.
        QCOMPARE(form.scrollTextLines(), form.event().ST);
        QCOMPARE(form.scrollTextLines().size(), 12);
        QVERIFY(form.scrollTextLines().first().contains(QStringLiteral("员工1")));
    } else {
        m_dir->writeRoster(
            QStringLiteral("other.vok"),
            {QStringLiteral("甲一"), QString(), QStringLiteral("乙二"), QStringLiteral("丙三")});
        m_stage->confirmAndLoad(m_dir->file(QStringLiteral("other.vok")));
        QCOMPARE(
            form.scrollTextLines(),
            QStringList({QStringLiteral("甲一"), QStringLiteral("乙二"), QStringLiteral("丙三")}));
    }
    QVERIFY(form.scrollTextLines() != bundled);
}

QTEST_MAIN(TestStageAdditions)
#include "tst_stage_additions.moc"
