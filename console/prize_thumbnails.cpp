/*
 * Caches scaled prize pictures, keyed by path, box size and the file's modification time, so a
 * changed file or size is read afresh. Null results are cached too. Reaching 16 entries clears the
 * whole cache rather than evicting single entries.
 */
#include "console/prize_thumbnails.h"

#include <QFileInfo>

#include "photos/photo_image.h"

QPixmap PrizeThumbnails::of(const QString &path, const QSize &box)
{
    if (path.isEmpty() || box.isEmpty())
        return QPixmap();
    const QFileInfo file(path);
    // For example, "a.png|120x90|<msecs>"; a new time after the file is saved misses the cache.
    const QString key = path + u'|' + QString::number(box.width()) + u'x' +
                        QString::number(box.height()) + u'|' +
                        QString::number(file.lastModified().toMSecsSinceEpoch());
    const auto kept = m_kept.constFind(key);
    if (kept != m_kept.cend())
        return *kept;
    if (m_kept.size() >= kKept)
        m_kept.clear();
    const QPixmap picture = QPixmap::fromImage(PhotoImage::decodeToFit(path, box));
    m_kept.insert(key, picture);
    return picture;
}
