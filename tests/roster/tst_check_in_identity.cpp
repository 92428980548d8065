/*
 * Tests two things: that fold normalizes text typed on a phone, and that Directory::find returns
 * entry indices only when both the ID and the full name match. Each _data method adds named
 * columns and rows, and its test method fetches them by name before comparing. For find, an
 * entry's ID comes from its first word when ids is empty, and from the matching ids cell
 * otherwise.
 */
#include <QTest>

#include "roster/check_in_identity.h"

using namespace CheckInIdentity;

// A guest found by what they type on a phone, and only by both 工号 and 姓名.
class TestCheckInIdentity : public QObject
{
    Q_OBJECT
private slots:
    void foldsWhatPhonesType_data();
    void foldsWhatPhonesType();
    void findsByIdAndName_data();
    void findsByIdAndName();
};

void TestCheckInIdentity::foldsWhatPhonesType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folded");
    QTest::newRow("full-width digits") << QStringLiteral("１００５") << QStringLiteral("1005");
    QTest::newRow("full-width letters, upper case")
        << QStringLiteral("Ｅ００１２") << QStringLiteral("e0012");
    QTest::newRow("ideographic space and extra blanks")
        << QStringLiteral("　张　 三 ") << QStringLiteral("张 三");
    QTest::newRow("Chinese stays") << QStringLiteral("欧阳娜娜") << QStringLiteral("欧阳娜娜");
}

void TestCheckInIdentity::foldsWhatPhonesType()
{
    QFETCH(QString, typed);
    QFETCH(QString, folded);
    QCOMPARE(fold(typed), folded);
}

void TestCheckInIdentity::findsByIdAndName_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("ids"); // empty: a .vok, the ID its first word
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<qint64>>("found");
    // E002 is on rows 1 and 3, so the name alone picks between them.
    const QStringList vok{QStringLiteral("E001 张三"), QStringLiteral("E002 李四 销售部"),
                          QStringLiteral("E003 Li Ming"), QStringLiteral("E002 王五")};
    QTest::newRow("vok") << vok << QStringList() << "E001" << QStringLiteral("张三")
                         << QList<qint64>{0};
    QTest::newRow("vok, typed on a Chinese keyboard")
        << vok << QStringList() << QStringLiteral("ｅ００１") << QStringLiteral(" 张三 ")
        << QList<qint64>{0};
    // The third word 销售部 does not stop the match at index 1.
    QTest::newRow("vok, the name among other words")
        << vok << QStringList() << "E002" << QStringLiteral("李四") << QList<qint64>{1};
    QTest::newRow("vok, a name with a blank")
        << vok << QStringList() << "e003" << QStringLiteral("li  ming") << QList<qint64>{2};
    QTest::newRow("vok, one ID of two people")
        << vok << QStringList() << "E002" << QStringLiteral("王五") << QList<qint64>{3};
    // An empty name finds nothing, even with a correct ID, and so do a partial name and an empty
    // ID in the rows below.
    QTest::newRow("the ID without the name")
        << vok << QStringList() << "E001" << QString() << QList<qint64>{};
    QTest::newRow("another's name")
        << vok << QStringList() << "E001" << QStringLiteral("李四") << QList<qint64>{};
    QTest::newRow("a part of the name")
        << vok << QStringList() << "E001" << QStringLiteral("张") << QList<qint64>{};
    QTest::newRow("the name alone")
        << vok << QStringList() << QString() << QStringLiteral("张三") << QList<qint64>{};
    // A sheet: the ID column shown among the text, or not shown at all.
    const QStringList shown{QStringLiteral("1001 员工1"), QStringLiteral("1002 员工2")};
    QTest::newRow("sheet, ID shown") << shown << QStringList{"1001", "1002"} << "1002"
                                     << QStringLiteral("员工2") << QList<qint64>{1};
    const QStringList hidden{QStringLiteral("员工1 部门1"), QStringLiteral("员工2 部门2")};
    // The IDs come only from ids, so "a-8" folds to "A-8" and picks index 1, although no entry
    // shows an ID.
    QTest::newRow("sheet, ID not shown") << hidden << QStringList{"A-7", "A-8"} << "a-8"
                                         << QStringLiteral("员工2") << QList<qint64>{1};
    // The ID column's text is not one of the entry's words, so it cannot serve as the name.
    QTest::newRow("sheet, the ID is not a name")
        << hidden << QStringList{"A-7", "A-8"} << "A-8" << QStringLiteral("A-8") << QList<qint64>{};
}

void TestCheckInIdentity::findsByIdAndName()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, ids);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QList<qint64>, found);
    // Cells are appended in row order, so ids[k] belongs to entries[k]. An empty ids list leaves
    // packed empty.
    Roster::PackedTexts packed;
    for (const QString &cell : ids)
        packed.append(cell);
    // found lists matching entry indices, and an empty list means no match.
    QCOMPARE(Directory(entries, packed).find(id, name), found);
}

QTEST_GUILESS_MAIN(TestCheckInIdentity)
#include "tst_check_in_identity.moc"
