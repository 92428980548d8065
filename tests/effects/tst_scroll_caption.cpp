/*
 * Unit tests for the caption scroller's drawing routine. Each case builds a Surfaces trio (black
 * back, crisp-font work buffer, display) and calls DrawScrollText through Surfaces::draw. It then
 * checks the display's pixels, the work buffer's print position or the returned "pass goes on"
 * flag. referenceFrame restates the frame line by line, and the program's frame, its print
 * position and PassGoesOn must all agree with it.
 */
#include <QTest>
#include <cmath>
#include <map>

#include "effects/scroll_caption.h"
#include "platform/gui/look.h"
#include "platform/gui/picture_box.h"

namespace {
constexpr quint32 kBlack = 0x000000;
}

// Three small surfaces: a black background, a work buffer with a crisp (not antialiased) font
// and a display, as the caption uses them.
class Surfaces
{
public:
    // Antialiasing is turned off so that glyphs have no blended edge pixels, which makes exact
    // frame comparisons and ink bounds repeatable.
    explicit Surfaces(QSize size = QSize(200, 150), double points = 12)
        : back(QStringLiteral("back")), work(QStringLiteral("work")), show(QStringLiteral("show"))
    {
        QImage black(size, QImage::Format_RGB32);
        black.fill(Qt::black);
        back.setPicture(black);
        back.resize(size);
        work.resize(size);
        show.resize(size);
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        work.setFont(font);
    }
    // The text height used by every band and gradient check; it must measure the same string as
    // referenceFrame so both agree on the band edges.
    double TH() const { return work.textHeight(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")); }
    // Both colours default to the same white, so without explicit colours a caption is drawn in
    // one flat colour; position is the y of the first line.
    bool draw(const QStringList &lines, qint32 position, quint32 bottom = 0xFFFFFF,
              quint32 top = 0xFFFFFF, qint32 indent = 0, qint32 align = 0)
    {
        return ScrollCaption::DrawScrollText(lines, back, work, show, bottom, top, position, indent,
                                             align);
    }
    const QImage &frame() const { return show.image(); }
    // Columns and rows that hold any non-black pixel.
    QRect inked() const
    {
        // Grows a union of 1x1 rects, so the result stays an empty QRect when the frame has no
        // ink, which callers test with isEmpty.
        QRect r;
        const QImage &img = frame();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
    // The colour most of the inked pixels have.
    QColor mainInk() const
    {
        // Counts whole QRgb values, alpha included; with no ink the map is empty and the result is
        // black.
        std::map<QRgb, int> counts;
        const QImage &img = frame();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0)
                    ++counts[img.pixel(x, y)];
        QRgb best = 0;
        int most = 0;
        // Strict ">" keeps the first colour in map order (the lower QRgb) when two counts tie.
        for (auto [colour, n] : counts)
            if (n > most)
                best = colour, most = n;
        return QColor(best);
    }

    PictureBox back, work, show;
};

// The frame exactly as its definition reads: every line visited, in order, with the colour
// worked out component by component. The program's frame must give the same pixels.
bool referenceFrame(const QStringList &Lines, PictureBox &BackPic, PictureBox &WorkPic,
                    PictureBox &ShowPic, quint32 BottomColor, quint32 TopColor, qint32 Position,
                    qint32 Indent, qint32 Align)
{
    // -1 for an empty list, so the line loop runs zero times.
    const qsizetype last = Lines.size() - 1;
    const float TH = float(WorkPic.textHeight(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")));
    const float SH = float(WorkPic.scaleHeight());
    const float SW = float(WorkPic.scaleWidth());
    int bottom[3], top[3];
    ScrollCaption::SplitColor(BottomColor, bottom[0], bottom[1], bottom[2]);
    ScrollCaption::SplitColor(TopColor, top[0], top[1], top[2]);
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = float(top[k] - bottom[k]) / (SH - TH);
    // The whole background is copied into the work buffer before any line, so each frame starts
    // clean.
    PictureBox::copyRect(WorkPic, 0, 0, int(std::nearbyint(SW)), int(std::nearbyint(SH)), BackPic,
                         0, 0);
    bool result = true;
    for (qsizetype i = 0; i <= last; ++i) {
        WorkPic.setCurrentY(double(Position) + double(i) * WorkPic.fontSize() + 6.0 * double(i));
        // Align 1 puts the line's right end at the buffer's right edge. Any value other than 0, 1
        // or 2 keeps the buffer's current X, so the indent adds up over visited lines.
        if (Align == 0)
            WorkPic.setCurrentX(0);
        else if (Align == 1)
            WorkPic.setCurrentX(double(SW) - WorkPic.textWidth(Lines[i]));
        else if (Align == 2) // centred; a line wider than the picture from its head
            WorkPic.setCurrentX(std::max(0.0, (double(SW) - WorkPic.textWidth(Lines[i])) / 2));
        // The indent is applied after alignment for every visited line, printed or not.
        WorkPic.setCurrentX(WorkPic.currentX() + Indent);
        const double y = WorkPic.currentY();
        // Both band edges count as inside: a line whose top is exactly -TH or SH is still printed.
        if (-double(TH) <= y && y <= double(SH)) {
            int c[3];
            for (int k = 0; k < 3; ++k) {
                // Equal colours skip the gradient, so d is never used in that case.
                if (BottomColor == TopColor) {
                    c[k] = bottom[k];
                } else {
                    // top - d*y gives the top colour at y 0 and the bottom colour at y SH - TH.
                    // Above the band the absolute value folds negatives: top 10, bottom 250, y -1
                    // gives |10 - 120| = 110.
                    const float value = std::fabs(float(top[k]) - d[k] * float(y));
                    // fabs keeps the value non-negative, so only the upper cap is needed;
                    // nearbyint under the default mode turns 0.5 into 0 and 2.5 into 2.
                    c[k] = std::min(255, int(std::nearbyint(double(value)))); // ties to even
                }
            }
            WorkPic.setForeColor(QColor(c[0], c[1], c[2]));
            // Printing moves the current Y down one text height, which the tests read back through
            // currentY.
            WorkPic.print(Lines[i]);
        }
        // Only a last line left above the band ends the pass. A printed last line has currentY of
        // at least 0, and a skipped one below the band keeps y > SH, so both keep it going.
        if (i == last && WorkPic.currentY() <= -double(TH))
            result = false;
    }
    // The finished work buffer goes to the display in one copy, so the display never shows a
    // half-drawn frame.
    PictureBox::copyRect(ShowPic, 0, 0, int(std::nearbyint(ShowPic.scaleWidth())),
                         int(std::nearbyint(ShowPic.scaleHeight())), WorkPic, 0, 0);
    // No lines at all (an empty file, which the definition leaves open): the pass is over at
    // once instead of running forever.
    return result && last >= 0;
}

class TestScrollCaption : public QObject
{
    Q_OBJECT
private slots:
    void splitsColours();
    void firstLineStartsOnTheBottomEdge();
    void bandEdgesAreInclusive();
    void passEndsWhenTheLastLineLeaves();
    void frameMatchesTheDefinition_data();
    void frameMatchesTheDefinition();
    void gradientRules_data();
    void gradientRules();
    void passGoesOnAgreesWithTheFrame_data();
    void passGoesOnAgreesWithTheFrame();
    void equalColoursEverywhere();
    void gradientEndsAreTheTwoColours();
    void alignmentAndIndent_data();
    void alignmentAndIndent();
    void wideLineShowsItsHead();
    void otherAlignValuesAccumulateIndent();
    void emptyLinesDrawOnlyTheBackground();
    void shortBufferUsesBottomColour();
    void manyLinesGiveTheSamePixelsAsFew();
};

// The low byte is red, then green, then blue: 0x00C0FFFF splits to 255, 255, 192.
void TestScrollCaption::splitsColours()
{
    int r, g, b;
    ScrollCaption::SplitColor(0x00C0FFFF, r, g, b);
    QCOMPARE((QList<int>{r, g, b}), (QList<int>{255, 255, 192}));
    ScrollCaption::SplitColor(0x000080FF, r, g, b);
    QCOMPARE((QList<int>{r, g, b}), (QList<int>{255, 128, 0}));
}

void TestScrollCaption::firstLineStartsOnTheBottomEdge()
{
    Surfaces s;
    const qint32 SH = qint32(s.work.scaleHeight());
    // Position SH is on the inclusive lower edge, so the line is printed but every glyph falls
    // below the buffer.
    QVERIFY(s.draw({QStringLiteral("A")}, SH));
    // Printed (the print position moved one line down) but nothing of it shows yet.
    QCOMPARE(s.work.currentY(), SH + s.TH());
    QVERIFY(s.inked().isEmpty());
}

void TestScrollCaption::bandEdgesAreInclusive()
{
    Surfaces s;
    // With TH 19.5 this is -19, and -20 would already be above -19.5.
    const qint32 atTop = qint32(std::ceil(-s.TH())); // the highest y still inside the band
    s.draw({QStringLiteral("A")}, atTop);
    QCOMPARE(s.work.currentY(), atTop + s.TH());
    s.draw({QStringLiteral("A")}, atTop - 1);
    // A skipped line leaves currentY at its own y, with no print advance.
    QCOMPARE(s.work.currentY(), double(atTop - 1)); // skipped
    const qint32 SH = qint32(s.work.scaleHeight());
    s.draw({QStringLiteral("A")}, SH + 1);
    QCOMPARE(s.work.currentY(), double(SH + 1)); // below the band: skipped
}

void TestScrollCaption::passEndsWhenTheLastLineLeaves()
{
    Surfaces s;
    const qint32 atTop = qint32(std::ceil(-s.TH()));
    QVERIFY(s.draw({QStringLiteral("A")}, atTop));
    // One pixel higher and the only line is skipped above the band, so the call returns false.
    QVERIFY(!s.draw({QStringLiteral("A")}, atTop - 1));
    // With two lines the pass lasts one line pitch longer.
    const qint32 pitch = qint32(s.work.fontSize() + 6);
    QVERIFY(s.draw({QStringLiteral("A"), QStringLiteral("B")}, atTop - 1));
    // Here the second line lies at atTop - 2, above the band, so the pass is over.
    QVERIFY(!s.draw({QStringLiteral("A"), QStringLiteral("B")}, atTop - 1 - pitch - 1));
}

void TestScrollCaption::frameMatchesTheDefinition_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QString>("where");
    // Align 5 takes the cumulative-indent path, with a larger indent so the drift is visible.
    for (int align : {0, 1, 2, 5}) {
        for (const char *where : {"start", "middle", "last line in", "end"}) {
            QTest::addRow("align %d, %s", align, where)
                << align << (align == 5 ? 3 : 1) << QString::fromLatin1(where);
        }
    }
}

void TestScrollCaption::frameMatchesTheDefinition()
{
    QFETCH(int, align);
    QFETCH(int, indent);
    QFETCH(QString, where);
    Surfaces s(QSize(220, 160), 12);
    // A varied background makes any wrong copy rectangle show up as changed pixels.
    QImage backdrop(220, 160, QImage::Format_RGB32); // a background with something to copy
    for (int y = 0; y < backdrop.height(); ++y)
        for (int x = 0; x < backdrop.width(); ++x)
            backdrop.setPixel(x, y, qRgb(x, y, (x * y) & 0x3F));
    s.back.setPicture(backdrop);
    QStringList lines;
    // CJK lines and runs of W vary the widths, so right and centred alignment give distinct X
    // values.
    for (int k = 0; k < 40; ++k)
        lines.append(k % 3 == 0
                         ? QStringLiteral("名字%1").arg(k)
                         : QStringLiteral("P%1 Wide line %2").arg(k).arg(QString(k % 7, u'W')));
    const double pitch = s.work.fontSize() + 6;
    const double lastTop = double(lines.size() - 1) * pitch;
    qint32 position = 0;
    if (where == QStringLiteral("start"))
        position = qint32(s.work.scaleHeight());
    else if (where == QStringLiteral("middle"))
        position = qint32(-12 * pitch) + 5;
    else if (where == QStringLiteral("last line in"))
        position = qint32(std::floor(-lastTop - s.TH())) + 1;
    else
        position = qint32(std::floor(-lastTop - s.TH())) - 1;

    // Both runs start from X 7, which matters for align 5, where the start X is kept.
    for (PictureBox *box : {&s.work}) {
        box->setCurrentX(7);
        box->setCurrentY(0);
    }
    const bool expectedResult = referenceFrame(lines, s.back, s.work, s.show, 0x00C0FFFF,
                                               0x000080FF, position, indent, align);
    const QImage expected = s.frame().copy();
    const double expectedX = s.work.currentX(), expectedY = s.work.currentY();
    s.work.setCurrentX(7);
    s.work.setCurrentY(0);
    // The display is emptied so that a routine drawing nothing cannot pass by leaving the
    // reference's pixels in place.
    s.show.setPicture(QImage()); // nothing of the reference's frame may stay behind
    const bool result = s.draw(lines, position, 0x00C0FFFF, 0x000080FF, indent, align);
    QCOMPARE(result, expectedResult);
    QCOMPARE(s.frame(), expected);
    // The final print position must match too, since align 5 carries X from line to line.
    QCOMPARE(s.work.currentX(), expectedX);
    QCOMPARE(s.work.currentY(), expectedY);
    if (where == QStringLiteral("end"))
        QVERIFY(!result);
    else
        QVERIFY(result);
}

void TestScrollCaption::gradientRules_data()
{
    // Buffers of height 12 with lines 10 high: the gradient spans 2 pixels.
    QTest::addColumn<quint32>("bottom");
    QTest::addColumn<quint32>("top");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("red");
    QTest::newRow("at the top: the top colour") << 0x0000C8u << 0x000014u << 0.0f << 20;
    QTest::newRow("at SH - TH: the bottom colour") << 0x0000C8u << 0x000014u << 2.0f << 200;
    // Bottom red 1 and top 0 give a step of -0.5 per pixel, so y 1, 3 and 5 give 0.5, 1.5 and 2.5.
    QTest::newRow("0.5 rounds to 0") << 0x000001u << 0x000000u << 1.0f << 0;
    QTest::newRow("1.5 rounds to 2") << 0x000001u << 0x000000u << 3.0f << 2;
    QTest::newRow("2.5 rounds to 2") << 0x000001u << 0x000000u << 5.0f << 2;
    // Step -127.5 at y 4 gives 510, which is capped at 255.
    QTest::newRow("below the band: capped at 255") << 0x0000FFu << 0x000000u << 4.0f << 255;
    QTest::newRow("above the band: the absolute value") << 0x0000FAu << 0x00000Au << -1.0f << 110;
}

void TestScrollCaption::gradientRules()
{
    QFETCH(quint32, bottom);
    QFETCH(quint32, top);
    QFETCH(float, y);
    QFETCH(int, red);
    // SH 12 and TH 10 make the gradient span SH - TH = 2 pixels.
    const QColor colour = ScrollCaption::LineColor(bottom, top, 12.0f, 10.0f, y);
    QCOMPARE(colour.red(), red);
    QCOMPARE(colour.green(), 0);
    QCOMPARE(colour.blue(), 0);
}

void TestScrollCaption::passGoesOnAgreesWithTheFrame_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("height");
    QTest::newRow("no line") << 0 << 150;
    QTest::newRow("one line") << 1 << 150;
    QTest::newRow("two lines") << 2 << 150;
    QTest::newRow("thirty lines") << 30 << 150;
    // A buffer 8 high is lower than one line, so SH - TH is negative.
    QTest::newRow("a buffer lower than a line") << 3 << 8;
}

void TestScrollCaption::passGoesOnAgreesWithTheFrame()
{
    // The clock asks PassGoesOn on every tick and draws only some frames: it must end the pass
    // where the frame by its definition does, and the program's frame too.
    QFETCH(int, lines);
    QFETCH(int, height);
    Surfaces s(QSize(200, height));
    QStringList text;
    for (int k = 0; k < lines; ++k)
        text.append(QStringLiteral("第%1行").arg(k));
    const qint32 pitch = qint32(s.work.fontSize() + 6);
    // Three text heights past the last line's exit, so the sweep reaches positions where the pass
    // has ended.
    const qint32 end = -(lines * pitch + 3 * qint32(std::ceil(s.TH())));
    // The sweep starts three pixels below the display, where every line is still below the band.
    for (qint32 position = height + 3; position >= end; --position) {
        const bool defined =
            referenceFrame(text, s.back, s.work, s.show, 0xFFFFFF, 0x0000FF, position, 1, 2);
        // PassGoesOn sees only the lines, the work buffer and the position, yet it must match the
        // drawn frame's result at every pixel step.
        QVERIFY2(ScrollCaption::PassGoesOn(text, s.work, position) == defined,
                 qPrintable(QStringLiteral("position %1").arg(position)));
        QVERIFY2(s.draw(text, position, 0xFFFFFF, 0x0000FF, 1, 2) == defined,
                 qPrintable(QStringLiteral("position %1").arg(position)));
    }
}

void TestScrollCaption::equalColoursEverywhere()
{
    Surfaces s;
    QStringList lines;
    for (int k = 0; k < 8; ++k)
        lines.append(QStringLiteral("HHHH"));
    s.draw(lines, 0, 0x0000D7FF, 0x0000D7FF);
    const QImage &img = s.frame();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            // Any ink that is not black must be exactly the one requested colour, so no gradient
            // step leaks in.
            QVERIFY(p == 0 || QColor(p) == Look::bgr(0x0000D7FF));
        }
}

void TestScrollCaption::gradientEndsAreTheTwoColours()
{
    Surfaces s;
    s.draw({QStringLiteral("HHHH")}, 0, 0x00C0FFFF, 0x000080FF);
    // Top colour 0x000080FF splits to red 255, green 128, blue 0.
    QCOMPARE(s.mainInk(), Look::bgr(0x000080FF)); // top colour at y = 0
    const qint32 bottom = qint32(s.work.scaleHeight() - s.TH());
    // The bottom check runs only when SH - TH is a whole number, because positions are integers.
    if (bottom == s.work.scaleHeight() - s.TH()) {
        s.draw({QStringLiteral("HHHH")}, bottom, 0x00C0FFFF, 0x000080FF);
        QCOMPARE(s.mainInk(), Look::bgr(0x00C0FFFF)); // bottom colour at y = SH - TH
    }
    // Half-way the colour lies between the two.
    s.draw({QStringLiteral("HHHH")}, bottom / 2, 0x00C0FFFF, 0x000080FF);
    const QColor middle = s.mainInk();
    // Green runs from 128 at the top to 255 at the bottom, so a mid position lies strictly
    // between.
    QVERIFY(middle.green() > 128 && middle.green() < 255);
}

void TestScrollCaption::alignmentAndIndent_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("indent");
    QTest::newRow("left") << 0 << 0;
    QTest::newRow("left, indent 7") << 0 << 7;
    QTest::newRow("right") << 1 << 0;
    QTest::newRow("right, indent 1") << 1 << 1;
    QTest::newRow("centred") << 2 << 0;
    QTest::newRow("centred, indent 1") << 2 << 1;
}

void TestScrollCaption::alignmentAndIndent()
{
    QFETCH(int, align);
    QFETCH(int, indent);
    Surfaces s;
    const QString line = QStringLiteral("HIH");
    s.draw({line}, 10, 0xFFFFFF, 0xFFFFFF, 0, 0);
    // A first left-aligned draw measures the glyph's own side bearing, which is then subtracted
    // from the aligned draw.
    const int leftEdge = s.inked().left(); // the glyph's own bearing at x = 0
    s.draw({line}, 10, 0xFFFFFF, 0xFFFFFF, indent, align);
    const double free = s.work.scaleWidth() - s.work.textWidth(line);
    // Right alignment shifts by the free width and centring by half of it; the 1-pixel tolerance
    // allows for rounding of fractional X.
    const double expected = (align == 0 ? 0 : align == 1 ? free : free / 2) + indent;
    QVERIFY2(
        std::abs(s.inked().left() - leftEdge - expected) <= 1.0,
        qPrintable(
            QStringLiteral("left %1 expected %2").arg(s.inked().left() - leftEdge).arg(expected)));
}

void TestScrollCaption::wideLineShowsItsHead()
{
    Surfaces s(QSize(60, 60));
    const QString line = QStringLiteral("________________");
    QVERIFY(s.work.textWidth(line) > 100); // starts well left of the buffer
    s.draw({line}, 10, 0xFFFFFF, 0xFFFFFF, 0, 2);
    // The centred start is clamped to 0, so a line wider than the 60-pixel buffer covers it from
    // edge to edge.
    QCOMPARE(s.inked().left(), 0);
    QCOMPARE(s.inked().right(), 59);

    // Centred, a line wider than the buffer shows its head: here only the first character
    // is ink, and it is drawn at the left edge.
    const QString head = QStringLiteral("H") + QString(40, u' ');
    QVERIFY(s.work.textWidth(head) > 100);
    s.draw({head}, 10, 0xFFFFFF, 0xFFFFFF, 0, 2);
    QVERIFY(!s.inked().isEmpty());
    QVERIFY(s.inked().left() <= 2);
}

void TestScrollCaption::otherAlignValuesAccumulateIndent()
{
    Surfaces s;
    const double pitch = s.work.fontSize() + 6;
    const QStringList lines{QStringLiteral("H"), QStringLiteral("H"), QStringLiteral("H")};
    // Line 2 as low as it can be with line 1 a pitch above it still outside the band: three
    // indents before line 2 is printed.
    const qint32 lineTwo = qint32(std::ceil(pitch - s.TH())) - 1;
    const qint32 position = lineTwo - qint32(2 * pitch);
    QVERIFY(double(position) + pitch < -s.TH()); // line 1 is not printed
    s.work.setCurrentX(0);
    s.draw({QStringLiteral("H")}, lineTwo, 0xFFFFFF, 0xFFFFFF, 0, 0);
    QVERIFY(!s.inked().isEmpty()); // enough of line 2 shows to find its left edge
    const int base = s.inked().left();
    s.work.setCurrentX(0);
    s.draw(lines, position, 0xFFFFFF, 0xFFFFFF, 4, 9);
    QCOMPARE(s.inked().left() - base, 12);
}

void TestScrollCaption::emptyLinesDrawOnlyTheBackground()
{
    Surfaces s;
    // No lines: the result is false at once and the display holds only the black background.
    QVERIFY(!s.draw({}, 0));
    QVERIFY(s.inked().isEmpty());
}

void TestScrollCaption::shortBufferUsesBottomColour()
{
    Surfaces s(QSize(100, 10), 12);
    QVERIFY(s.work.scaleHeight() <= s.TH());
    s.draw({QStringLiteral("HHH")}, 0, 0x00C0FFFF, 0x000080FF);
    // When the buffer is no taller than a line, the ink comes out in the bottom colour.
    QCOMPARE(s.mainInk(), Look::bgr(0x00C0FFFF));
}

void TestScrollCaption::manyLinesGiveTheSamePixelsAsFew()
{
    // A frame visits only the lines near the band: a long caption must draw exactly what the
    // lines in view would draw.
    QStringList many;
    for (int k = 0; k < 100000; ++k)
        many.append(QStringLiteral("名字 %1").arg(k));
    // -27 × 50000 puts the view about fifty thousand lines down.
    for (qint32 position : {150, 0, -500, -27 * 50000}) {
        Surfaces a, b;
        QVERIFY(a.draw(many, position, 0x00C0FFFF, 0x000080FF, 1, 2));
        const double pitch = b.work.fontSize() + 6;
        // Three lines before the first in view leave a margin for the text height above the band.
        const int first = std::max(0, int((-position) / pitch) - 3);
        QStringList few;
        for (int k = 0; k < first + 20 && k < many.size(); ++k)
            few.append(k < first ? QString() : many[k]);
        b.draw(few, position, 0x00C0FFFF, 0x000080FF, 1, 2);
        QCOMPARE(a.frame(), b.frame());
    }
}

// Creates the application Qt Test needs and runs every private slot as a test case.
QTEST_MAIN(TestScrollCaption)
#include "tst_scroll_caption.moc"
