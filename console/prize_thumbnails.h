#pragma once

#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>

// The levels' prize pictures as the console shows them, small: each read once at its size (the
// reader scales it, never the whole picture), kept while the console shows it.
class PrizeThumbnails
{
public:
    // The picture at `path` scaled to fit `box`, its shape kept; null for no path, or a picture
    // that cannot be read (not tried again until its file changes).
    QPixmap of(const QString &path, const QSize &box);

private:
    // A few levels at a size or two: more means the type changed, and the old sizes go.
    static constexpr qsizetype kKept = 16;
    QHash<QString, QPixmap> m_kept; // by path, size and the file's time
};
