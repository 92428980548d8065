#include <QTest>

#include "event/check_ins.h"

// Check-in's look-up: the 工号 finds the entry, and the 姓名 must be the entry's name itself,
// never another word of its line (a department, a phone number that whoever knows the 工号
// could guess or read off a list).
class TestCheckIns : public QObject
{
    Q_OBJECT

private slots:
    void theNameIsTheName_data();
    void theNameIsTheName();
};

void TestCheckIns::theNameIsTheName_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("ids");   // empty: a .vok, the ID its first word
    QTest::addColumn<QStringList>("names"); // a sheet's name column, when it has one
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");

    const QStringList vok{QStringLiteral("HL0401 钱多多 销售部 13800138000"),
                          QStringLiteral("E003 Li Ming 研发部")};
    const QStringList none;
    QTest::newRow("vok: the name") << vok << none << none << "HL0401"
                                   << "钱多多" << true;
    QTest::newRow("vok: typed on a Chinese keyboard")
        << vok << none << none << QStringLiteral("ｈｌ０４０１") << QStringLiteral(" 钱多多 ")
        << true;
    QTest::newRow("vok: the department") << vok << none << none << "HL0401"
                                         << "销售部" << false;
    QTest::newRow("vok: the phone number") << vok << none << none << "HL0401"
                                           << "13800138000" << false;
    QTest::newRow("vok: the ID as the name") << vok << none << none << "HL0401"
                                             << "HL0401" << false;
    QTest::newRow("vok: the rest of the line after the name") << vok << none << none << "HL0401"
                                                              << "销售部 13800138000" << false;
    QTest::newRow("vok: a name of two words") << vok << none << none << "e003"
                                              << "li  ming" << true;
    QTest::newRow("vok: the second word of a two-word name") << vok << none << none << "E003"
                                                             << "Ming" << false;

    // A sheet: the ID column among the text (in any place), or not shown at all.
    const QStringList idFirst{QStringLiteral("1001 员工1 财务部")};
    QTest::newRow("sheet, ID first: the name") << idFirst << QStringList{"1001"} << none << "1001"
                                               << "员工1" << true;
    QTest::newRow("sheet, ID first: the department")
        << idFirst << QStringList{"1001"} << none << "1001"
        << "财务部" << false;
    const QStringList idInside{QStringLiteral("财务部 1001 员工1")};
    QTest::newRow("sheet, ID inside: the name after it")
        << idInside << QStringList{"1001"} << none << "1001"
        << "员工1" << true;
    QTest::newRow("sheet, ID inside: the department before it")
        << idInside << QStringList{"1001"} << none << "1001"
        << "财务部" << false;
    const QStringList hidden{QStringLiteral("员工2 部门2")};
    QTest::newRow("sheet, ID not shown: the first word")
        << hidden << QStringList{"A-8"} << none << "a-8"
        << "员工2" << true;
    QTest::newRow("sheet, ID not shown: another word")
        << hidden << QStringList{"A-8"} << none << "A-8"
        << "部门2" << false;
    // Where the sheet's name column is known, that cell is the name, wherever it stands.
    const QStringList withNames{QStringLiteral("财务部 员工3 1003")};
    QTest::newRow("sheet, name column: the name")
        << withNames << QStringList{"1003"} << QStringList{"员工3"} << "1003"
        << "员工3" << true;
    QTest::newRow("sheet, name column: the department before it")
        << withNames << QStringList{"1003"} << QStringList{"员工3"} << "1003"
        << "财务部" << false;
}

void TestCheckIns::theNameIsTheName()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, names);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, found);
    Roster::PackedTexts packedIds, packedNames;
    for (const QString &cell : ids)
        packedIds.append(cell);
    for (const QString &cell : names)
        packedNames.append(cell);
    CheckIns checkIns;
    checkIns.reset(entries, packedIds, packedNames);
    QCOMPARE(!checkIns.find(id, name).isEmpty(), found);
}

QTEST_GUILESS_MAIN(TestCheckIns)
#include "tst_check_ins.moc"
