#include "platform/checked_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include "platform/disk_sync.h"
#include "platform/fault_points.h"

namespace CheckedFile {

bool replace(const QString &path, const QByteArray &bytes)
{
    if (FaultPoints::hit("file-replace"))
        return false;
    QSaveFile file(path);
    // Never written in place: a failure half way would leave half a file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !syncToDisk(file)) {
        file.cancelWriting();
        file.commit(); // removes the scratch file
        return false;
    }
    // The new name must survive a power cut as well as the bytes.
    return file.commit() && syncDirectory(QFileInfo(path).absolutePath());
}

} // namespace CheckedFile
