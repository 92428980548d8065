#include "effects/caption_frame.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "effects/scroll_caption.h"
#include "platform/gui/picture_box.h"

namespace {

const QString kMeasureText = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
// As DrawScrollText: a pathological line is measured and drawn by its head only.
constexpr qsizetype kMaxDrawnCharacters = 512;

} // namespace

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
                            quint32 TopColor, qint32 Position, qint32 Indent)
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
    }
    const QRect backRect = QRect(QPoint(0, 0), work.size()) & back.rect();
    if (back.isNull() || work.isNull() || !backRect.contains(display.rect())) {
        // Surfaces of unusual sizes: the frame as the routine draws it, whole.
        ScrollCaption::DrawScrollText(Lines, const_cast<PictureBox &>(BackPic),
                                      const_cast<PictureBox &>(WorkPic), ShowPic, BottomColor,
                                      TopColor, Position, Indent, 2);
        invalidate();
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
        drawn.append({&entry, x, y});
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
    painter.setFont(m_font);
    for (const Drawn &d : drawn) {
        painter.setPen(ScrollCaption::LineColor(BottomColor, TopColor, SH, TH, float(d.y)));
        for (const QGlyphRun &run : d.line->runs)
            painter.drawGlyphRun(QPointF(d.x, d.y + ascent - d.line->baseline), run);
    }
    return changed;
}
