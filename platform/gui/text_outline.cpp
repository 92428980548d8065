/*
 * Draws a widget with a light outline. The effect takes the widget's rendering as a pixmap in
 * device coordinates and tints a copy to colour(). It stamps that copy eight times around the
 * original, then draws the glyphs on top. When a content key is set and the painter stands on
 * whole pixels, both pixmaps are kept in two slots, so an unchanged label repaints without
 * rendering its text.
 */
#include "platform/gui/text_outline.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <cmath>

TextOutlineEffect::TextOutlineEffect(QWidget *label) : QGraphicsEffect(label) {}

void TextOutlineEffect::setWidth(int pixels)
{
    // Widths below 1 become 1. The bounding rect is refreshed only on a real change, since it
    // grows by the width on every side.
    pixels = std::max(1, pixels);
    if (pixels == m_width)
        return;
    m_width = pixels;
    updateBoundingRect();
}

void TextOutlineEffect::setContentKey(std::function<QString()> key)
{
    m_key = std::move(key);
    // Pixmaps kept under the previous key function are dropped, so none of them can match a key
    // from the new one.
    m_kept = {};
}

QString TextOutlineEffect::labelKey(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    if (!label)
        return QString();
    const QPalette &palette = label->palette();
    // Fields are joined by the 0x1f separator so they cannot run together: text "ab" with font "c"
    // differs from text "a" with font "bc". A widget that is not a QLabel gets an empty key.
    const QChar gap(0x1f);
    return label->text() + gap + label->font().toString() + gap +
           QString::number(palette.color(QPalette::WindowText).rgba()) + gap +
           QString::number(palette.color(QPalette::Window).rgba()) + gap +
           QString::number(int(label->alignment())) + gap +
           QString::number(int(label->textFormat())) + gap + QString::number(label->width()) + gap +
           QString::number(label->height()) + gap + QChar(label->isEnabled() ? 'e' : 'd') +
           QChar(label->autoFillBackground() ? 'f' : 't');
}

QRectF TextOutlineEffect::boundingRectFor(const QRectF &rect) const
{
    return rect.adjusted(-m_width, -m_width, m_width, m_width);
}

void TextOutlineEffect::drawOutlined(QPainter *painter, const QPoint &offset, const QPixmap &glyphs,
                                     const QPixmap &outline, const QRect &ink) const
{
    if (ink.isEmpty())
        return;
    const QTransform saved = painter->worldTransform();
    // The offsets are device coordinates, so the world transform is cleared while drawing and
    // restored afterwards.
    painter->setWorldTransform(QTransform());
    const int w = m_width;
    // Only the ink rectangle is copied, placed at offset plus its top-left, so it lands exactly
    // where it lies in the whole pixmap.
    const QPoint at = offset + ink.topLeft();
    for (const QPoint step : {QPoint(-w, 0), QPoint(w, 0), QPoint(0, -w), QPoint(0, w),
                              QPoint(-w, -w), QPoint(w, -w), QPoint(-w, w), QPoint(w, w)})
        painter->drawPixmap(at + step, outline, ink);
    painter->drawPixmap(at, glyphs, ink);
    painter->setWorldTransform(saved);
}

namespace {

// The smallest rectangle that holds every pixel of the pixmap that is not fully transparent.
QRect inkOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    // Bounds start inverted, and bottom stays -1 when no row has ink, which gives a null rect.
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < width && qAlpha(line[x]) == 0)
            ++x;
        if (x == width)
            continue;
        int end = width - 1;
        while (qAlpha(line[end]) == 0)
            --end;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, end);
    }
    // A QRect built from two corners includes both, so ink in columns 2..5 and rows 1..2 gives
    // QRect(2, 1, 4, 2).
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

void TextOutlineEffect::draw(QPainter *painter)
{
    // The label's pixels do not depend on where it stands while it stands on whole pixels.
    const QTransform &world = painter->worldTransform();
    // The transform must be an identity or a translation by whole numbers: dx 12.0 passes, 12.5
    // does not.
    const bool wholePixels = world.type() <= QTransform::TxTranslate &&
                             world.dx() == std::floor(world.dx()) &&
                             world.dy() == std::floor(world.dy());
    const QPoint origin(int(world.dx()), int(world.dy()));
    QString key;
    if (m_key && wholePixels) {
        // Width and device pixel ratio join the key, because either one changes the pixmaps.
        key = m_key() + QStringLiteral("\x1f%1\x1f%2")
                            .arg(m_width)
                            .arg(painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        for (const Kept &kept : m_kept) {
            if (!kept.glyphs.isNull() && kept.key == key) {
                // The kept offset is relative to the origin it was drawn at, so a label moved by
                // whole pixels reuses it at its new place.
                drawOutlined(painter, origin + kept.offset, kept.glyphs, kept.outline, kept.ink);
                return;
            }
        }
    }

    QPoint offset;
    const QPixmap glyphs = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    if (glyphs.isNull())
        return;
    QPixmap outline(glyphs.size());
    outline.setDevicePixelRatio(glyphs.devicePixelRatio());
    outline.fill(Qt::transparent);
    {
        QPainter tint(&outline);
        tint.drawPixmap(0, 0, glyphs);
        // SourceIn keeps the fill only where the glyphs have alpha, which leaves their silhouette
        // in the outline colour. The scope ends this painter before the pixmap is drawn.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(outline.rect(), colour());
    }
    // Without a key the pixmaps are drawn whole, as they are on a scaled screen, where their
    // pixels are not the device's.
    const QRect ink =
        !key.isEmpty() && glyphs.devicePixelRatio() == 1.0 ? inkOf(glyphs) : glyphs.rect();
    drawOutlined(painter, offset, glyphs, outline, ink);
    if (!key.isEmpty()) {
        // The two slots are filled in turn, so a third distinct key replaces the older one.
        m_kept[m_nextKept] = Kept{key, glyphs, outline, offset - origin, ink};
        m_nextKept = (m_nextKept + 1) % m_kept.size();
    }
}
