#pragma once

#include <QGraphicsEffect>
#include <QPixmap>
#include <array>
#include <functional>

// An outline around a stage label's glyphs, so that blue and magenta text reads against the red
// background from the back of the hall. The width is in device pixels.
//
// With a content key the glyphs and their tinted outline are kept for the last two keys (a
// blinking title's two colours), so that a repaint of unchanged text draws pixmaps and renders
// no text: the key must name everything the label's painting depends on.
class TextOutlineEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit TextOutlineEffect(QWidget *label);

    void setWidth(int pixels);
    int width() const { return m_width; }
    // The stage's red is dark (a relative luminance near 0.1): only a light edge stands 3:1
    // against it. Blue and magenta glyphs get their shape from it; bright ones are light anyway.
    static QColor colour() { return QColor(255, 255, 240); }

    // What the label shows, as a key; an empty function paints every time without keeping.
    void setContentKey(std::function<QString()> key);
    // A plain label's key: its text, font, colours, alignment, format and size.
    static QString labelKey(const QWidget *label);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    struct Kept
    {
        QString key;
        QPixmap glyphs;
        QPixmap outline;
        QPoint offset; // from the label's origin on the device
        QRect ink;     // the part of the pixmaps that is not transparent
    };
    // Draws the outline's eight copies, then the glyphs; only `ink` of the pixmaps, as
    // transparent pixels leave what lies beneath as it is.
    void drawOutlined(QPainter *painter, const QPoint &offset, const QPixmap &glyphs,
                      const QPixmap &outline, const QRect &ink) const;

    int m_width = 1;
    std::function<QString()> m_key;
    std::array<Kept, 2> m_kept;
    size_t m_nextKept = 0;
};
