// A winner's photo file, in each format the program folder carries a reader for, decoded off the
// UI thread as a stop decodes it and painted by the stage's names label above its name; a
// winner without a photo keeps an empty place. Light enough to run on every platform (no
// sound, no stage), so the Windows folder's plugins are checked where they are shipped.
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "draw/names_label.h"
#include "photos/photo_loader.h"
#include "platform/gui/look.h"

class TestPhotoCell : public QObject
{
    Q_OBJECT
private slots:
    void photoAboveItsName_data();
    void photoAboveItsName();
};

void TestPhotoCell::photoAboveItsName_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpeg") << QByteArray("jpeg");
    QTest::newRow("png") << QByteArray("png");
    QTest::newRow("bmp") << QByteArray("bmp");
    QTest::newRow("webp") << QByteArray("webp");
}

void TestPhotoCell::photoAboveItsName()
{
    QFETCH(QByteArray, format);
    if (!QImageWriter::supportedImageFormats().contains(format)) {
#ifdef Q_OS_WIN
        QFAIL("the program folder has no reader for this format");
#else
        QSKIP("Qt's plugin for this format is not installed here");
#endif
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A001.") + QString::fromLatin1(format));
    QImage photo(600, 800, QImage::Format_RGB32);
    photo.fill(QColor(0, 200, 0));
    QVERIFY(QImageWriter(path, format).write(photo));

    // The stage's names label at its size on a 1920×1080 stage, two winners, the first with a
    // photo.
    QWidget stage;
    stage.resize(1920, 1080);
    NamesLabel names(QStringLiteral("Label2"), &stage);
    names.setFont(Look::font(Look::Face::LiShu, 51.75, true));
    names.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    names.setTextFormat(Qt::PlainText);
    names.setBox(QRect(438, 240, 37, 69));
    names.setMinimumTextHeight(1080 / 30.0);
    names.setStageArea(QRect(9, 240, 1740, 720));
    names.setCaption(QStringLiteral("A001 张三\r\nA002 李四\r\n"));
    names.setPhotoSlots({true, false});
    QVERIFY(names.showsPhotos());

    PhotoLoader loader;
    QSignalSpy decoded(&loader, &PhotoLoader::decoded);
    loader.load({path, QString()}, names.photoSize());
    QVERIFY(decoded.wait(10000) || decoded.size() == 1);
    const QImage shown = decoded.first().at(2).value<QImage>();
    QVERIFY2(!shown.isNull(), "the photo was not decoded");
    QCOMPARE(shown.size(), names.photoSize());
    names.setPhoto(0, shown);

    // Painted as the stage paints it, without a window: the same on a machine without a screen.
    const QImage painted = names.grab().toImage();
    const QList<QRect> cells = names.photoCells();
    QCOMPARE(cells.size(), 2);
    const QColor inPhoto = painted.pixelColor(cells[0].center());
    QVERIFY2(inPhoto.green() > 150 && inPhoto.red() < 60 && inPhoto.blue() < 60,
             qPrintable(inPhoto.name()));
    // The winner without a photo has no green in its place.
    const QColor empty = painted.pixelColor(cells[1].center());
    QVERIFY2(!(empty.green() > 150 && empty.red() < 60), qPrintable(empty.name()));
}

QTEST_MAIN(TestPhotoCell)
#include "tst_photo_cell.moc"
