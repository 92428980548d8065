/*
 * Keeps the decoded thumbnails for the caption lines near the current view. setLinePhotos sets
 * which lines have a photo file. Each frame, follow receives the visible line range and thumbnail
 * size. It drops thumbnails that are no longer wanted and asks the PhotoLoader for missing ones,
 * up to kLinesAhead lines below the view.
 */
#include "effects/caption_photos.h"

#include "photos/photo_loader.h"

CaptionPhotos::CaptionPhotos(QObject *parent) : QObject(parent) {}

CaptionPhotos::~CaptionPhotos() = default;

void CaptionPhotos::setLinePhotos(const QHash<qsizetype, QString> &files)
{
    m_files = files;
    m_thumbnails.clear();
    m_asked.clear();
    m_unreadable.clear();
    m_first = 0;
    // An empty range differs from any later one, so the next follow asks for photos again.
    m_last = -1;
    if (m_loader)
        m_loader->cancel(); // what an earlier list still decodes never arrives
}

void CaptionPhotos::follow(qsizetype first, qsizetype last, const QSize &size)
{
    if (m_files.isEmpty())
        return;
    const bool resized = size != m_size;
    if (resized) {
        // Another size: every thumbnail is decoded again at it.
        m_size = size;
        m_thumbnails.clear();
        m_asked.clear();
        if (m_loader)
            m_loader->cancel();
    }
    if (!resized && first == m_first && last == m_last)
        return; // the same lines as the frame before
    m_first = first;
    m_last = last;
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();) {
        if (wanted(it.key()))
            ++it;
        else
            it = m_thumbnails.erase(it); // left the band
    }
    if (m_size.isEmpty())
        return;
    // Lines that already have a thumbnail, are being decoded, or failed once are skipped.
    for (qsizetype line = std::max<qsizetype>(0, first); line <= last + kLinesAhead; ++line) {
        const auto file = m_files.constFind(line);
        if (file == m_files.cend() || m_thumbnails.contains(line) || m_asked.contains(line) ||
            m_unreadable.contains(line))
            continue;
        if (!m_loader) {
            m_loader = new PhotoLoader(this);
            connect(m_loader, &PhotoLoader::decoded, this,
                    [this](quint64 request, int slot, const QImage &photo) {
                        // Only a result tagged with the request value that loadAlso returned last
                        // is used; anything else is dropped.
                        if (request != m_request)
                            return;
                        m_asked.remove(slot);
                        // A photo that did not come back at the asked size counts as unreadable,
                        // so the line is shown without a thumbnail from then on.
                        if (photo.size() != m_size) {
                            m_unreadable.insert(slot); // not asked for again
                            return;
                        }
                        if (!wanted(slot))
                            return;                       // passed by while it was decoded
                        m_thumbnails.insert(slot, photo); // shown from the next frame on
                    });
        }
        m_asked.insert(line);
        m_request = m_loader->loadAlso(int(line), *file, m_size);
    }
}

// Blocks until the loader has finished, when one was ever created.
void CaptionPhotos::waitForDone()
{
    if (m_loader)
        m_loader->waitForDone();
}
