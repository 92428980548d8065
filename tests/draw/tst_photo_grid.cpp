// The grid of winners' photos: as large as the area allows, within it, off when too small.
#include <QtTest>

#include "draw/photo_grid.h"

// Table-driven check of fitPhotoGrid: the expected column count for each case, then the geometry
// rules every shown grid must keep.
class TestPhotoGrid : public QObject
{
    Q_OBJECT
private slots:
    void grid_data();
    void grid();
};

void TestPhotoGrid::grid_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("nameWidth");
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<int>("columns"); // 0: off
    QTest::newRow("one winner, one column") << 1 << 300.0 << QSizeF(1800, 540) << 1;
    QTest::newRow("three in a row") << 3 << 300.0 << QSizeF(1800, 540) << 3;
    // Ten photos in five columns make two rows.
    QTest::newRow("ten in two rows") << 10 << 300.0 << QSizeF(1800, 540) << 5;
    QTest::newRow("fifty: off") << 50 << 300.0 << QSizeF(1800, 540) << 0;
    QTest::newRow("names wider than the area: off") << 2 << 2000.0 << QSizeF(1800, 540) << 0;
    // Twice the area and half the name width let fifty fit, in 17 columns, which makes three rows.
    QTest::newRow("fifty short names on a large stage") << 50 << 150.0 << QSizeF(3600, 1080) << 17;
}

void TestPhotoGrid::grid()
{
    QFETCH(int, count);
    QFETCH(double, nameWidth);
    QFETCH(QSizeF, area);
    QFETCH(int, columns);
    const double line = 60;
    // Every winner gets the same name width, with a line height of 60 and a minimum photo height
    // of 4 × 36 that the first check below holds the grid to.
    const PhotoGrid grid =
        fitPhotoGrid(std::vector<double>(size_t(count), nameWidth), line, 40, area, 4 * 36);
    QCOMPARE(grid.columns, columns);
    if (!grid.shown())
        return;
    QVERIFY(grid.photo.height() >= 4 * 36);
    // Photos are 3:4 with the width truncated: a photo 200 high is 150 wide.
    QCOMPARE(grid.photo.width(), int(grid.photo.height() * 0.75));
    QVERIFY(grid.size().width() <= area.width());
    QVERIFY(grid.size().height() <= area.height());
    const QRect all(QPoint(0, 0), grid.size());
    for (int k = 0; k < count; ++k) {
        const QRect photo = grid.photoRect(k, count);
        const QRect name = grid.nameRect(k, count);
        QVERIFY(all.contains(photo));
        QVERIFY(all.contains(name));
        QVERIFY(!photo.intersects(name));
        QVERIFY(name.top() > photo.bottom()); // the name under its own photo
        // Each name is centred under its photo, to within a pixel of rounding.
        QVERIFY(qAbs(name.center().x() - photo.center().x()) <= 1);
        for (int other = 0; other < k; ++other)
            QVERIFY(!grid.photoRect(other, count).intersects(photo));
    }
}

QTEST_APPLESS_MAIN(TestPhotoGrid)
#include "tst_photo_grid.moc"
