// HR's photo folder surveyed against the roster, and photos decoded at the size shown.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "photos/photo_image.h"
#include "photos/photo_survey.h"
#include "roster/photo_folder.h"

namespace {

// Encodes the image as JPEG into an in-memory buffer. The optional transformation is passed to
// QImageWriter as orientation metadata, so the stored pixels stay as given and a decoder that
// honours orientation must turn them. The bytes are returned as the writer left them.
QByteArray jpegOf(const QImage &image, QImageIOHandler::Transformations turn = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(turn);
    writer.write(image);
    return bytes;
}

// A flat-colour JPEG, 60×80 and blue unless told otherwise, for rows where only "a photo that
// decodes" matters.
QByteArray photo(int width = 60, int height = 80, QColor colour = Qt::blue)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return jpegOf(image);
}

// A photo of many megabytes' worth of pixels noise, so that it is no longer decoded whole.
QByteArray largePhoto()
{
    // 1200×1600 RGB32 is 1,920,000 pixels at 4 bytes each, about 7.7 MB once decoded. Noise keeps
    // the JPEG from compressing small, and the fixed seed makes the bytes the same on every run.
    QImage image(1200, 1600, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A linear congruential step; the arithmetic wraps modulo 2^32 because it is unsigned.
            seed = seed * 1664525u + 1013904223u;
            // Alpha is forced opaque, and the colour comes from the seed's upper 24 bits, dropping
            // the low bits, which repeat on a short cycle in this kind of generator.
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    return jpegOf(image);
}

// Computes the reflected CRC-32 that every PNG chunk carries, bit by bit with no table. It starts
// from all ones and inverts the result at the end.
quint32 crcOf(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds one PNG chunk: a big-endian length (QDataStream's default byte order), the 4-byte type,
// the data, then the CRC of type plus data, which leaves the length out. An IEND with no data
// therefore comes to 12 bytes. The type must have at least 4 characters, since exactly 4 are
// copied.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    const QByteArray body = QByteArray(type, 4) + data;
    out.writeRawData(body.constData(), int(body.size()));
    out << crcOf(body);
    return chunk;
}

// A PNG header saying 30000×30000: a decompression bomb's size, whatever follows.
QByteArray hugePng()
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // The IHDR fields in order: width and height of 30000 each, bit depth 8, colour type 2 (RGB),
    // then compression, filter and interlace methods, all 0. At 3 bytes a pixel this claims about
    // 2.7 GB.
    out << quint32(30000) << quint32(30000) << quint8(8) << quint8(2) << quint8(0) << quint8(0)
        << quint8(0);
    // The signature, then IHDR, IDAT and IEND in the order PNG requires. The 64 zero bytes carry
    // no usable image data, so only the header's size can make a reader refuse the file early.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray(64, '\0')) + pngChunk("IEND", QByteArray());
}

using Files = QList<QPair<QString, QByteArray>>;

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows its partner
// reads with QFETCH.
class TestPhotoFolder : public QObject
{
    Q_OBJECT
private slots:
    void survey_data();
    void survey();
    void idColumnOfASheet();
    void photoColumnOfASheet_data();
    void photoColumnOfASheet();
    void chosenFolderKeptInTheSettings_data();
    void chosenFolderKeptInTheSettings();
    void webpPhotoIsShown();
    void fingerprintFollowsTheFiles();
    void theKeptListingSaysWhatChanged_data();
    void theKeptListingSaysWhatChanged();
    void decodeHonoursExifAndCrops();
    void decodeOfAHostileFileIsNull();
};

void TestPhotoFolder::survey_data()
{
    QTest::addColumn<QStringList>("roster");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("matched"); // "entry=file"
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("strays");
    QTest::addColumn<QStringList>("duplicates");
    QTest::addColumn<QStringList>("unreadable"); // file names

    // Each entry's first word is its ID, and the rows below expect files named after that word.
    const QStringList two = {QStringLiteral("A001 张三"), QStringLiteral("B002 李四")};
    QTest::newRow("by first word")
        << two << Files{{"A001.jpg", photo()}, {"B002.jpg", photo()}}
        << QStringList{"A001 张三=A001.jpg", "B002 李四=B002.jpg"} << QStringList() << QStringList()
        << QStringList() << QStringList();
    // The full-width "Ｂ００２" must fold to B002, and the case of both the name and the extension
    // must not matter.
    QTest::newRow("case and full width folded, any photo extension")
        << two << Files{{"a001.JPEG", photo()}, {QStringLiteral("Ｂ００２.Jpg"), photo()}}
        << QStringList{"A001 张三=a001.JPEG", QStringLiteral("B002 李四=Ｂ００２.Jpg")}
        << QStringList() << QStringList() << QStringList() << QStringList();
    QTest::newRow("missing and stray")
        << two << Files{{"A001.jpg", photo()}, {"C003.jpg", photo()}}
        << QStringList{"A001 张三=A001.jpg"} << QStringList{QStringLiteral("B002 李四")}
        << QStringList{"C003.jpg"} << QStringList() << QStringList();
    // a001.png is written empty, but survey() swaps in a real photo for empty .png files, so it is
    // readable. Both files land on one duplicates line, joined with 、, and A001.jpg is the one
    // matched.
    QTest::newRow("two photos for one person: the first by name")
        << two << Files{{"A001.jpg", photo()}, {"a001.png", QByteArray()}, {"B002.jpg", photo()}}
        << QStringList{"A001 张三=A001.jpg", "B002 李四=B002.jpg"} << QStringList() << QStringList()
        << QStringList{QStringLiteral("A001.jpg、a001.png")} << QStringList();
    // A third of the large JPEG is cut off, while the small one loses half; both must count as
    // unreadable.
    QByteArray truncated = largePhoto();
    truncated.chop(truncated.size() / 3);
    QByteArray smallTruncated = photo(400, 400);
    smallTruncated.chop(smallTruncated.size() / 2);
    // None of the six files may match or count as a stray, so both people are missing. F006.jpg
    // stays empty because the swap in survey() applies to .png names only.
    QTest::newRow("unreadable files cost their line, never a match")
        << two
        << Files{{"A001.jpg", "<html><body>not a photo</body></html>"},
                 {"B002.jpg", truncated},
                 {"C003.jpg", smallTruncated},
                 {"D004.png", hugePng()},
                 {"E005.heic", "ftypheic"},
                 {"F006.jpg", QByteArray()}}
        << QStringList() << two << QStringList() << QStringList()
        << QStringList{"A001.jpg", "B002.jpg", "C003.jpg", "D004.png", "E005.heic", "F006.jpg"};
    // Unlike the truncated copy above, the whole large photo must decode, so its size alone never
    // makes a file unreadable.
    QTest::newRow("a large photo whole is read")
        << two << Files{{"A001.jpg", largePhoto()}} << QStringList{"A001 张三=A001.jpg"}
        << QStringList{QStringLiteral("B002 李四")} << QStringList() << QStringList()
        << QStringList();
    // A dot-file and the desktop's bookkeeping files are neither matched nor strays, so both
    // people remain missing.
    QTest::newRow("hidden files and the desktop's own are no strays")
        << two << Files{{".A001.jpg", photo()}, {"Thumbs.db", "x"}, {"desktop.ini", "x"}}
        << QStringList() << two << QStringList() << QStringList() << QStringList();
}

void TestPhotoFolder::survey()
{
    QFETCH(QStringList, roster);
    QFETCH(Files, files);
    QFETCH(QStringList, matched);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, strays);
    QFETCH(QStringList, duplicates);
    QFETCH(QStringList, unreadable);

    // The temporary directory and everything written into it are removed when the test returns.
    QTemporaryDir dir;
    for (const auto &[name, bytes] : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Empty bytes under a .png name become a real photo, which the duplicates row needs; an
        // empty .jpg stays empty for the unreadable row.
        file.write(bytes.isEmpty() && name.endsWith(u".png") ? photo() : bytes);
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("old"))); // a subfolder is not surveyed

    // No ID list is passed, so the expected matches in the rows key on each entry's first word.
    const PhotoFolder::Report report = PhotoSurvey::survey(dir.path(), roster, {});
    QStringList found;
    // photoOf maps a roster index to a file name; the pairs are rendered as "entry=file" and
    // sorted, so the map's order does not matter.
    for (auto it = report.photoOf.cbegin(); it != report.photoOf.cend(); ++it)
        found.append(roster[it.key()] + u'=' + it.value());
    found.sort();
    QCOMPARE(found, matched);
    QCOMPARE(report.matched, matched.size());
    QCOMPARE(report.missing, missing);
    // Strays are compared in the order the report gives them, unlike photoColumnOfASheet, which
    // sorts them first.
    QCOMPARE(report.strays.join(u','), strays.join(u','));
    QCOMPARE(report.duplicates, duplicates);
    QStringList unreadableNames;
    // Each unreadable line begins with the file name and a full-width colon; section keeps the
    // text before the first "：".
    for (const QString &line : report.unreadable)
        unreadableNames.append(line.section(QStringLiteral("："), 0, 0));
    QCOMPARE(unreadableNames, unreadable);
    // Every line of the report names its file or its person.
    const QString text = report.text();
    // The rendered report must contain each expected missing, stray, duplicate and unreadable line
    // word for word.
    for (const QStringList *list : {&missing, &strays, &duplicates, &unreadable})
        for (const QString &line : *list)
            QVERIFY2(text.contains(line), qPrintable(line));
}

// The entries' first words are departments, so only the separate ID list can tie "销售部 王五 E-17" to
// e-17.jpg, with case ignored. The second entry's ID E-18 has no file, so that person is reported
// missing.
void TestPhotoFolder::idColumnOfASheet()
{
    // A sheet's entry shows its columns; the photo is the ID cell's, wherever it stands.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("e-17.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(photo());
    file.close();
    Roster::PackedTexts ids;
    ids.append(u"E-17");
    ids.append(u"E-18");
    const QStringList entries = {QStringLiteral("销售部 王五 E-17"), QStringLiteral("财务部 赵六")};
    const PhotoFolder::Report report = PhotoSurvey::survey(dir.path(), entries, ids);
    QCOMPARE(report.photoOf.value(0), QStringLiteral("e-17.jpg"));
    QCOMPARE(report.missing, QStringList{QStringLiteral("财务部 赵六")});
}

void TestPhotoFolder::photoColumnOfASheet_data()
{
    QTest::addColumn<QStringList>("cells");   // each person's photo cell; "" blank
    QTest::addColumn<QStringList>("matched"); // "entry=file"
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("strays");
    QTest::addColumn<QStringList>("shared");

    // The folder: zhang.jpg, LI.png, a001.jpg (the ID's name), other.jpg.
    const QString zhang = QStringLiteral("A001 张三"), li = QStringLiteral("B002 李四");
    // The folder's files for every row are written by photoColumnOfASheet; a cell naming a file
    // matches it whatever the case of either.
    QTest::newRow("the cell names the file, any case")
        << QStringList{"zhang.jpg", "li.PNG"} << QStringList{zhang + "=zhang.jpg", li + "=LI.png"}
        << QStringList() << QStringList{"a001.jpg", "other.jpg"} << QStringList();
    // Only the part after the last backslash counts, so a full Windows path in the cell still
    // finds LI.png.
    QTest::newRow("without its extension, or with HR's folder before it")
        << QStringList{"zhang", QStringLiteral("D:\\人事\\照片\\LI.png")}
        << QStringList{zhang + "=zhang.jpg", li + "=LI.png"} << QStringList()
        << QStringList{"a001.jpg", "other.jpg"} << QStringList();
    // With a blank cell, A001 falls back to its ID and takes a001.jpg, which leaves zhang.jpg as a
    // stray.
    QTest::newRow("a blank cell is matched by the ID")
        << QStringList{"", "li.png"} << QStringList{zhang + "=a001.jpg", li + "=LI.png"}
        << QStringList() << QStringList{"other.jpg", "zhang.jpg"} << QStringList();
    // The cell's file is absent, so the person is missing and the reason names the file. a001.jpg
    // is not used in its place and stays a stray.
    QTest::newRow("a named file not in the folder is said, never taken by the ID")
        << QStringList{"gone.jpg", "li.png"} << QStringList{li + "=LI.png"}
        << QStringList{zhang + QStringLiteral("（表中的照片 gone.jpg 不在文件夹里或无法读取）")}
        << QStringList{"a001.jpg", "other.jpg", "zhang.jpg"} << QStringList();
    // Both cells name other.jpg, in different cases. Both people are matched to it, and one shared
    // line gives the file followed by both entries.
    QTest::newRow("one file named for two people")
        << QStringList{"other.jpg", "OTHER.JPG"}
        << QStringList{zhang + "=other.jpg", li + "=other.jpg"} << QStringList()
        << QStringList{"LI.png", "a001.jpg", "zhang.jpg"}
        << QStringList{QStringLiteral("other.jpg：A001 张三、B002 李四")};
}

void TestPhotoFolder::photoColumnOfASheet()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, matched);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, strays);
    QFETCH(QStringList, shared);

    QTemporaryDir dir;
    // The same four files for every row; which of them are matched or strays depends only on the
    // cells.
    for (const QString name : {"zhang.jpg", "LI.png", "a001.jpg", "other.jpg"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(photo());
    }
    const QStringList entries = {QStringLiteral("A001 张三"), QStringLiteral("B002 李四")};
    Roster::PackedTexts ids, names;
    ids.append(u"A001");
    ids.append(u"B002");
    // One cell per entry, in entry order; an empty string is the blank cell.
    for (const QString &cell : cells)
        names.append(cell);
    const PhotoFolder::Report report = PhotoSurvey::survey(dir.path(), entries, ids, names);
    QStringList found;
    for (auto it = report.photoOf.cbegin(); it != report.photoOf.cend(); ++it)
        found.append(entries[it.key()] + u'=' + it.value());
    found.sort();
    QCOMPARE(found, matched);
    QCOMPARE(report.missing, missing);
    // Sorted because this test does not pin the order of strays.
    QStringList sortedStrays = report.strays;
    sortedStrays.sort();
    QCOMPARE(sortedStrays, strays);
    QCOMPARE(report.shared, shared);
    for (const QString &line : shared)
        QVERIFY(report.text().contains(line));
}

void TestPhotoFolder::chosenFolderKeptInTheSettings_data()
{
    QTest::addColumn<QString>("folder"); // under the program folder, or "/…" elsewhere
    QTest::addColumn<QString>("stored"); // "" when it is stored whole
    QTest::newRow("inside the program folder")
        << QStringLiteral("HR照片") << QStringLiteral("HR照片");
    // The expected form uses native separators, so on Windows it reads "资料\照片".
    QTest::newRow("deeper inside")
        << QStringLiteral("资料/照片") << QDir::toNativeSeparators(QStringLiteral("资料/照片"));
    QTest::newRow("elsewhere") << QStringLiteral("/elsewhere") << QString();
}

void TestPhotoFolder::chosenFolderKeptInTheSettings()
{
    QFETCH(QString, folder);
    QFETCH(QString, stored);
    QTemporaryDir base;
    const QString programDir = base.filePath(QStringLiteral("program"));
    // A folder written with a leading '/' stands for a sibling named "other" under the base,
    // outside the program folder.
    const QString chosen = folder.startsWith(u'/') ? base.filePath(QStringLiteral("other"))
                                                   : programDir + u'/' + folder;
    const QString form = PhotoFolder::storedForm(programDir, chosen);
    // An empty stored column means the full chosen path, in native separators, is what gets kept.
    QCOMPARE(form, stored.isEmpty() ? QDir::toNativeSeparators(chosen) : stored);
    // Resolving the stored form must give back the chosen path after QDir::cleanPath, whichever
    // form was kept.
    QCOMPARE(PhotoFolder::resolved(programDir, form), QDir::cleanPath(chosen));
    QCOMPARE(PhotoFolder::resolved(programDir, QString()), QString());
}

void TestPhotoFolder::webpPhotoIsShown()
{
    // Phones save WebP; the Windows program's folder carries the plugin that reads it. On
    // Debian it comes with qt6-image-formats-plugins, which the sanitized test build leaves out:
    // its many plugins together crash LeakSanitizer's exit check in this runtime.
#ifdef Q_OS_WIN
    QVERIFY2(QImageWriter::supportedImageFormats().contains("webp"),
             "Qt's image formats plugin for WebP is missing");
#else
    if (!QImageWriter::supportedImageFormats().contains("webp"))
        QSKIP("Qt's WebP plugin (qt6-image-formats-plugins) is not installed");
#endif
    // 300×400 has the cell's 3:4 shape, so the decoded image is expected to fill 90×120 exactly.
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A001.webp"));
    QImageWriter writer(path, "webp");
    QVERIFY(writer.write(image));
    const PhotoFolder::Report report =
        PhotoSurvey::survey(dir.path(), {QStringLiteral("A001 张三")}, {});
    QCOMPARE(report.photoOf.value(0), QStringLiteral("A001.webp"));
    const QImage shown = PhotoImage::decodeForCell(path, QSize(90, 120));
    QCOMPARE(shown.size(), QSize(90, 120));
    // The centre pixel must still be mostly red after WebP encoding and scaling.
    QVERIFY(shown.pixelColor(45, 60).red() > 150);
}

void TestPhotoFolder::fingerprintFollowsTheFiles()
{
    // Each file is a name and a size in bytes.
    const QList<PhotoFolder::File> files = {{"A001.jpg", 100}, {"B002.jpg", 200}};
    const QString print = PhotoFolder::fingerprintOf(files);
    // The fingerprint is 64 characters long and the same on every call for the same list; changing
    // one size or dropping a file must change it.
    QCOMPARE(print.size(), 64);
    QCOMPARE(PhotoFolder::fingerprintOf(files), print);
    QVERIFY(PhotoFolder::fingerprintOf({{"A001.jpg", 100}, {"B002.jpg", 201}}) != print);
    QVERIFY(PhotoFolder::fingerprintOf({{"A001.jpg", 100}}) != print);
}

void TestPhotoFolder::theKeptListingSaysWhatChanged_data()
{
    using Files = QList<PhotoFolder::File>;
    QTest::addColumn<Files>("now");
    QTest::addColumn<QString>("changes");
    QTest::newRow("the same") << Files{{"A001.jpg", 100}, {"B002.jpg", 200}} << QString();
    // The expected text lists added (新增), removed (删除) and resized (大小改变) files in that order,
    // separated by "；".
    QTest::newRow("added, removed, resized")
        << Files{{"A001.jpg", 101}, {QStringLiteral("张三.png"), 5}}
        << QStringLiteral("新增：张三.png；删除：B002.jpg；大小改变：A001.jpg");
    // Twelve files N00.jpg to N11.jpg are added, with numbers zero-padded to two digits. Only the
    // first ten are named, followed by the total, "等 12 个".
    Files many = {{"A001.jpg", 100}, {"B002.jpg", 200}};
    for (int k = 0; k < 12; ++k)
        many.append({QStringLiteral("N%1.jpg").arg(k, 2, 10, QChar(u'0')), 1});
    QTest::newRow("many added: the first ten named")
        << many
        << QStringLiteral("新增：N00.jpg、N01.jpg、N02.jpg、N03.jpg、N04.jpg、N05.jpg、N06.jpg、"
                          "N07.jpg、N08.jpg、N09.jpg 等 12 个");
}

void TestPhotoFolder::theKeptListingSaysWhatChanged()
{
    QFETCH(QList<PhotoFolder::File>, now);
    QFETCH(QString, changes);
    const QList<PhotoFolder::File> before = {{"A001.jpg", 100}, {"B002.jpg", 200}};
    // The listing is saved together with its fingerprint; filesOfListing returns the files only
    // when the listing still matches that fingerprint.
    const QByteArray listing = PhotoFolder::listingOf(before);
    const QString fingerprint = PhotoFolder::fingerprintOf(before);
    const auto kept = PhotoFolder::filesOfListing(listing, fingerprint);
    QVERIFY(kept);
    QCOMPARE(PhotoFolder::changesBetween(*kept, now), changes);
    // A listing that is not the recorded one is never believed.
    QVERIFY(!PhotoFolder::filesOfListing(listing + "C003.jpg\t1\n", fingerprint));
    QVERIFY(!PhotoFolder::filesOfListing(QByteArray(), fingerprint));
}

void TestPhotoFolder::decodeHonoursExifAndCrops()
{
    // A landscape image stored on its side: red on its left half, which EXIF turns to the top.
    QImage stored(400, 300, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The pixels are written unturned, with the quarter turn recorded as orientation metadata for
    // the decoder to apply.
    file.write(jpegOf(stored, QImageIOHandler::TransformationRotate90));
    file.close();

    const QImage shown = PhotoImage::decodeForCell(path, QSize(90, 120));
    QCOMPARE(shown.size(), QSize(90, 120));
    // Turned a quarter clockwise: the stored left half is now the upper half.
    const QColor top = shown.pixelColor(45, 10);
    const QColor bottom = shown.pixelColor(45, 110);
    QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
    QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
}

void TestPhotoFolder::decodeOfAHostileFileIsNull()
{
    QTemporaryDir dir;
    QByteArray truncated = largePhoto();
    // Half the large photo is cut off here, more than the third cut in the survey rows.
    truncated.chop(truncated.size() / 2);
    // An HTML page under a photo name, a PNG whose header claims 30000×30000, and an empty file
    // must each decode to a null image.
    const QList<QPair<QString, QByteArray>> hostile = {
        {"html.jpg", "<html></html>"}, {"huge.png", hugePng()}, {"empty.jpg", QByteArray()}};
    for (const auto &[name, bytes] : hostile) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY2(PhotoImage::decodeForCell(dir.filePath(name), QSize(90, 120)).isNull(),
                 qPrintable(name));
    }
    // A truncated JPEG decodes what it has, or nothing; never more than the cell.
    QFile file(dir.filePath(QStringLiteral("cut.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(truncated);
    file.close();
    const QImage cut = PhotoImage::decodeForCell(file.fileName(), QSize(90, 120));
    // A partial decode is allowed only at exactly the cell's size.
    QVERIFY(cut.isNull() || cut.size() == QSize(90, 120));
}

// Runs under a QCoreApplication, so no window system is needed to decode images.
QTEST_GUILESS_MAIN(TestPhotoFolder)
#include "tst_photo_folder.moc"
