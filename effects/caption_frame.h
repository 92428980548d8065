#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

class PictureBox;

// The stage's caption frame at the cost of its pixels: the same frame that
// ScrollCaption::DrawScrollText leaves on the display for centred lines (Align 2), composed
// straight into the display. Each line is laid out (shaped and measured) once while it is in
// view, not on every frame; only the part of the display that the lines covered in the last
// frame or cover in this one is restored from the background and shown again.
class CaptionFrame
{
public:
    // Composes the frame at `Position` with the work buffer's font and metrics and returns the
    // display's rectangle that changed (to refresh); empty when nothing changed.
    QRect compose(const QStringList &Lines, const PictureBox &BackPic, const PictureBox &WorkPic,
                  PictureBox &ShowPic, quint32 BottomColor, quint32 TopColor, qint32 Position,
                  qint32 Indent);
    // Forgets what the display showed: the next frame restores and shows all of it.
    void invalidate()
    {
        m_shown = QRect();
        m_wholeDisplay = true;
    }

private:
    struct Line
    {
        QString text;
        double width = 0;
        QList<QGlyphRun> runs; // laid out with the baseline at `baseline`
        double baseline = 0;
        bool visited = false;
        bool laidOut = false;
    };
    Line &line(qsizetype index, const QString &text, const QFont &font, const PictureBox &WorkPic);

    QHash<qsizetype, Line> m_lines;
    QFont m_font;
    QRect m_shown; // where the last frame's lines lie on the display
    QSize m_displaySize;
    qint64 m_background = 0; // the background picture the display was restored from
    bool m_wholeDisplay = true;
};
