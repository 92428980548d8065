#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

class CaptionPhotos;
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
    // display's rectangle that changed (to refresh); empty when nothing changed. With `photos`,
    // a line that has a photo shows its thumbnail at its left, clear of every line's text; the
    // text stays where it is, and a line with no room at its left shows none.
    QRect compose(const QStringList &Lines, const PictureBox &BackPic, const PictureBox &WorkPic,
                  PictureBox &ShowPic, quint32 BottomColor, quint32 TopColor, qint32 Position,
                  qint32 Indent, CaptionPhotos *photos = nullptr);
    // The thumbnails' size for a line pitch and the height of a line's ink: portrait 3:4, as tall
    // as the ink where the lines stand apart, less where they stand close, so that a thumbnail
    // keeps clear of the lines above and below; empty when too small to show a face.
    static QSize photoSize(double pitch, double inkHeight);
    // Where the last frame drew each line's thumbnail, by the line's index (tests).
    const QHash<qsizetype, QRect> &photoPlaces() const { return m_photoPlaces; }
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
    QHash<qsizetype, QRect> m_photoPlaces;
    QFont m_font;
    QRectF m_ink;  // a line's ink about its baseline, in m_font; null until photos need it
    QRect m_shown; // where the last frame's lines lie on the display
    QSize m_displaySize;
    qint64 m_background = 0; // the background picture the display was restored from
    bool m_wholeDisplay = true;
};
