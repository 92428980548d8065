/*
 * Durability helpers: Qt's buffer is flushed first, then the system's own commit (_commit on
 * Windows, fsync elsewhere) pushes the bytes to the disk.
 */
#include "platform/disk_sync.h"

#include <QFile>
#include <QFileDevice>
#include <QString>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool syncToDisk(QFileDevice &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool syncDirectory(const QString &directory)
{
#ifdef Q_OS_WIN
    Q_UNUSED(directory);
    return true;
#else
    // Opening the folder itself gives a descriptor whose fsync commits its names; a folder that
    // cannot be opened counts as a failure.
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}

bool truncateAndSync(QFile &file, qint64 length)
{
    if (!file.flush())
        return false;
    if (file.size() != length && !file.resize(length))
        return false;
    return syncToDisk(file);
}
