#include "photos/photo_loader.h"

#include "photos/photo_image.h"

PhotoLoader::PhotoLoader(QObject *parent) : QObject(parent)
{
    // The stage's thread keeps a core to itself.
    m_pool.setMaxThreadCount(std::max(1, std::min(2, QThread::idealThreadCount() - 1)));
}

PhotoLoader::~PhotoLoader()
{
    cancel();
    m_pool.clear();
    m_pool.waitForDone();
}

quint64 PhotoLoader::load(const QStringList &paths, const QSize &cell)
{
    const quint64 request = ++m_request;
    m_pool.clear(); // decodes of an earlier round not yet begun
    for (int slot = 0; slot < paths.size(); ++slot)
        decode(request, slot, paths[slot], cell);
    return request;
}

quint64 PhotoLoader::loadAlso(int slot, const QString &path, const QSize &cell)
{
    // As load's decodes, under the latest request's number; nothing queued is dropped.
    const quint64 request = m_request;
    decode(request, slot, path, cell);
    return request;
}

void PhotoLoader::decode(quint64 request, int slot, const QString &path, const QSize &cell)
{
    if (path.isEmpty())
        return;
    m_pool.start([this, request, slot, path, cell] {
        if (m_request != request)
            return;
        const QImage photo = PhotoImage::decodeForCell(path, cell);
        QMetaObject::invokeMethod(
            this,
            [this, request, slot, photo] {
                if (m_request == request)
                    emit decoded(request, slot, photo);
            },
            Qt::QueuedConnection);
    });
}
