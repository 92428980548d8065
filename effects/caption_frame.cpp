#include "effects/caption_frame.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "effects/caption_photos.h"
#include "effects/scroll_caption.h"
#include "platform/gui/picture_box.h"

namespace {

const QString kMeasureText = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
// Where a line's ink lies about its baseline: capitals, descenders and full-width characters.
const QString kInkText = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZgjpqy国名字（：");
// As DrawScrollText: a pathological line is measured and drawn by its head only.
constexpr qsizetype kMaxDrawnCharacters = 512;
// A thumbnail shorter than this shows no face: the lines stand alone.
constexpr int kMinPhotoHeight = 8;

} // namespace

QSize CaptionFrame::photoSize(double pitch, double inkHeight)
{
    // Centred on its line's ink, it keeps a pixel clear of the ink of the lines above and below
    // (a pitch away), however close they stand.
    const double room = std::min(inkHeight, 2.0 * pitch - inkHeight - 2.0);
    const int height = int(std::floor(room));
    if (height < kMinPhotoHeight)
        return QSize();
    return QSize(std::max(1, int(std::lround(height * 3.0 / 4.0))), height);
}

CaptionFrame::Line &CaptionFrame::line(qsizetype index, const QString &text, const QFont &font,
                                       const PictureBox &WorkPic)
{
    Line &entry = m_lines[index];
    entry.visited = true;
    if (entry.laidOut && entry.text == text)
        return entry;
    entry.text = text;
    entry.laidOut = true;
    entry.width = WorkPic.textWidth(text);
    QTextLayout layout(text, font, const_cast<QImage *>(&WorkPic.image()));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    layout.endLayout();
    entry.baseline = first.isValid() ? first.ascent() : 0.0;
    entry.runs = layout.glyphRuns();
    return entry;
}

QRect CaptionFrame::compose(const QStringList &Lines, const PictureBox &BackPic,
                            const PictureBox &WorkPic, PictureBox &ShowPic, quint32 BottomColor,
                            quint32 TopColor, qint32 Position, qint32 Indent, CaptionPhotos *photos)
{
    QImage &display = ShowPic.surface();
    const QImage &back = BackPic.image();
    const QImage &work = WorkPic.image();
    if (display.isNull())
        return QRect();
    if (display.size() != m_displaySize || WorkPic.font() != m_font ||
        back.cacheKey() != m_background) {
        // Another display, font or picture: nothing of the last frame can stay.
        m_displaySize = display.size();
        m_background = back.cacheKey();
        m_wholeDisplay = true;
    }
    if (WorkPic.font() != m_font) {
        m_font = WorkPic.font();
        m_lines.clear();
        m_ink = QRectF();
    }
    const QRect backRect = QRect(QPoint(0, 0), work.size()) & back.rect();
    if (back.isNull() || work.isNull() || !backRect.contains(display.rect())) {
        // Surfaces of unusual sizes: the frame as the routine draws it, whole.
        ScrollCaption::DrawScrollText(Lines, const_cast<PictureBox &>(BackPic),
                                      const_cast<PictureBox &>(WorkPic), ShowPic, BottomColor,
                                      TopColor, Position, Indent, 2);
        invalidate();
        m_photoPlaces.clear();
        return display.rect();
    }

    const float TH = float(WorkPic.textHeight(kMeasureText));
    const float SH = float(WorkPic.scaleHeight());
    const float SW = float(WorkPic.scaleWidth());
    const double fontSize = WorkPic.fontSize();
    const double pitch = fontSize + 6.0;
    const qsizetype last = Lines.size() - 1;
    const QFontMetricsF metrics(m_font, &work);
    const double ascent = metrics.ascent();

    // The lines inside the band, as DrawScrollText finds them.
    const double lowest = std::floor((double(-TH) - Position) / pitch) - 1.0;
    const double highest = std::ceil((double(SH) - Position) / pitch) + 1.0;
    const qsizetype first = qsizetype(std::clamp(lowest, 0.0, double(last) + 1.0));
    const qsizetype lastVisited = qsizetype(std::clamp(highest, -1.0, double(last)));

    struct Drawn
    {
        const Line *line;
        double x, y;
        qsizetype index;
    };
    QList<Drawn> drawn;
    QRect band;
    for (auto &entry : m_lines)
        entry.visited = false;
    for (qsizetype i = first; i <= lastVisited; ++i) {
        const double y = double(Position) + double(i) * fontSize + 6.0 * double(i);
        if (!(-double(TH) <= y && y <= double(SH)))
            continue;
        const QString &text = Lines[i];
        const Line &entry =
            line(i, text.size() > kMaxDrawnCharacters ? text.left(kMaxDrawnCharacters) : text,
                 m_font, WorkPic);
        const double x = std::max(0.0, (double(SW) - entry.width) / 2.0) + Indent;
        drawn.append({&entry, x, y, i});
        // The line's ink lies within its text height below its top, a text height's margin
        // either side covers glyphs that reach beyond their box.
        band |= QRect(0, int(std::floor(y)) - int(TH), display.width(), 3 * int(std::ceil(TH)));
    }
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (it->visited)
            ++it;
        else
            it = m_lines.erase(it); // left the band
    }
    band &= display.rect();

    // The winners' thumbnails: at the left of their lines, a gap clear of the text.
    m_photoPlaces.clear();
    struct Photo
    {
        QPoint at;
        QImage image;
    };
    QList<Photo> thumbnails;
    if (photos && !photos->isEmpty()) {
        if (m_ink.isNull())
            m_ink = metrics.tightBoundingRect(kInkText);
        const QSize size = photoSize(pitch, m_ink.height());
        photos->follow(first, lastVisited, size);
        const double gap = std::max(3, size.height() / 5);
        for (const Drawn &d : drawn) {
            const qsizetype index = d.index;
            if (size.isEmpty() || !photos->hasPhoto(index))
                continue;
            const int left = int(std::floor(d.x - gap)) - size.width();
            if (left < 0)
                continue; // no room at the line's left: the line alone
            const double inkCentre = d.y + ascent + m_ink.center().y();
            const QRect place(QPoint(left, int(std::lround(inkCentre - size.height() / 2.0))),
                              size);
            const QImage image = photos->thumbnail(index);
            if (image.isNull() || !place.intersects(display.rect()))
                continue; // still being decoded, or out of sight
            m_photoPlaces.insert(index, place);
            thumbnails.append({place.topLeft(), image});
        }
    }

    const QRect changed = m_wholeDisplay ? display.rect() : (band | m_shown) & display.rect();
    m_wholeDisplay = false;
    m_shown = band;
    if (changed.isEmpty())
        return changed;
    QPainter painter(&display);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(changed.topLeft(), back, changed);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRect(changed);
    for (const Photo &photo : thumbnails)
        painter.drawImage(photo.at, photo.image);
    painter.setFont(m_font);
    for (const Drawn &d : drawn) {
        painter.setPen(ScrollCaption::LineColor(BottomColor, TopColor, SH, TH, float(d.y)));
        for (const QGlyphRun &run : d.line->runs)
            painter.drawGlyphRun(QPointF(d.x, d.y + ascent - d.line->baseline), run);
    }
    return changed;
}
