/*
 * Checks how PublicNumbers::check takes typed public numbers, and how PublicNumbersForm applies
 * the same check before it confirms. check returns a Checked whose refusal is empty on success;
 * its text is then the trimmed, NFC-composed input, and on a refusal the text is empty. The limit
 * is 200 characters counted as code points, so a surrogate pair counts once, and any unpaired
 * surrogate is refused.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "dialogs/public_numbers_form.h"
#include "event/public_numbers.h"

// 现场公证数字 as the seed takes them: the same letters give the same bytes in every replay.
class TestPublicNumbers : public QObject
{
    Q_OBJECT
private slots:
    void checked_data();
    void checked();
    void theWindowRefusesWhatTheSeedCannotTake();
};

void TestPublicNumbers::checked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // empty with a refusal
    QTest::addColumn<bool>("refused");
    // A die outside the BMP is one character stored as two UTF-16 units, so left(1) and right(1)
    // give its high and low halves.
    const QString emoji = QString::fromUcs4(U"\U0001F3B2");
    QTest::newRow("digits, trimmed")
        << QStringLiteral("  3 5 1 6\t") << QStringLiteral("3 5 1 6") << false;
    QTest::newRow("decomposed accent: NFC")
        << QString::fromUtf16(u"Jose\u0301 207") << QString::fromUtf16(u"Jos\u00e9 207") << false;
    QTest::newRow("200 characters beyond the BMP (400 UTF-16 units)")
        << emoji.repeated(200) << emoji.repeated(200) << false;
    QTest::newRow("201 characters") << QStringLiteral("1").repeated(201) << QString() << true;
    // Blanks are trimmed before counting: 202 units are typed and 200 kept, so the limit is not
    // breached.
    QTest::newRow("200 characters and blanks")
        << QStringLiteral(" %1 ").arg(QString(200, u'7')) << QString(200, u'7') << false;
    QTest::newRow("half a surrogate pair at the end")
        << QStringLiteral("骰子 3 5 ") + emoji.left(1) << QString() << true;
    QTest::newRow("a lone low surrogate")
        << emoji.right(1) + QStringLiteral("1") << QString() << true;
}

void TestPublicNumbers::checked()
{
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    QFETCH(bool, refused);
    const PublicNumbers::Checked c = PublicNumbers::check(typed);
    // A refusal is known only by its non-empty message; no row checks its wording.
    QCOMPARE(!c.refusal.isEmpty(), refused);
    QCOMPARE(c.text, taken);
}

void TestPublicNumbers::theWindowRefusesWhatTheSeedCannotTake()
{
    PublicNumbersForm window{QString()};
    window.showForward();
    QSignalSpy confirmed(&window, &PublicNumbersForm::confirmed);
    auto *entry = window.findChild<QLineEdit *>(QStringLiteral("text"));
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("ok"));
    const QString emoji = QString::fromUcs4(U"\U0001F3B2");
    // Half a pair: refused with a message, the text kept to mend.
    entry->setText(QStringLiteral("3 5 ") + emoji.left(1));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(confirmed.size(), 0);
    QVERIFY(window.isVisible());
    auto *refusal = window.findChild<QLabel *>(QStringLiteral("refusal"));
    QVERIFY(refusal && refusal->isVisible());
    QVERIFY(refusal->text().contains(QStringLiteral("现场公证数字")));
    // 200 characters that take two UTF-16 units each are whole, and taken.
    entry->setText(emoji.repeated(200));
    // The entry must hold all 400 units, so no length cap on the field cuts the last pairs before
    // the click.
    QCOMPARE(entry->text(), emoji.repeated(200));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(confirmed.size(), 1);
    // The confirmed signal's first argument carries the accepted text.
    QCOMPARE(confirmed.first().first().toString(), emoji.repeated(200));
}

QTEST_MAIN(TestPublicNumbers)
#include "tst_public_numbers.moc"
