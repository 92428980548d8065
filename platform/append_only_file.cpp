#include "platform/append_only_file.h"

#include <QFileInfo>

#include "platform/disk_sync.h"
#include "platform/fault_points.h"

bool AppendOnlyFile::open(QIODevice::OpenMode extra)
{
    // A file the system will not open for writing (read-only, a removed stick), for the tests.
    if (fault("open"))
        return false;
    // Unbuffered: every byte goes to the system at write(), so bytes the disk refused are never
    // kept in memory to be written later by a flush or the close.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered | extra);
}

bool AppendOnlyFile::create(const QString &path)
{
    close();
    m_file.setFileName(path);
    m_length = 0;
    // NewOnly: an existing file is never emptied.
    if (!open(QIODevice::NewOnly))
        return false;
    syncDirectory(QFileInfo(path).absolutePath());
    return true;
}

bool AppendOnlyFile::openExisting(const QString &path, qint64 wholeLength)
{
    close();
    m_file.setFileName(path);
    if (!open({}))
        return false;
    m_length = wholeLength;
    if (m_file.size() != wholeLength && !cutBack()) {
        m_file.close();
        return false;
    }
    return true;
}

bool AppendOnlyFile::reopen()
{
    if (m_file.isOpen())
        return true;
    if (m_file.fileName().isEmpty() || !open({}))
        return false;
    m_length = m_file.size();
    return true;
}

bool AppendOnlyFile::append(const QByteArray &bytes)
{
    if (!m_file.isOpen())
        return false;
    // An earlier failure whose cut the disk refused too: the cut comes before anything else.
    if (m_file.size() != m_length && !cutBack())
        return false;
    if (writeWhole(bytes)) {
        m_length += bytes.size();
        return true;
    }
    cutBack();
    return false;
}

bool AppendOnlyFile::writeWhole(const QByteArray &bytes)
{
    if (fault("write"))
        return false;
    if (fault("short-write")) {
        m_file.write(bytes.constData(), bytes.size() / 2);
        return false;
    }
    if (m_file.write(bytes) != bytes.size())
        return false;
    if (fault("flush") || !m_file.flush())
        return false;
    return !fault("sync") && syncToDisk(m_file);
}

bool AppendOnlyFile::cutBack()
{
    return m_file.resize(m_length) && syncToDisk(m_file);
}

bool AppendOnlyFile::fault(const char *what) const
{
    const QByteArray point = QByteArray(m_faultName) + '-' + what;
    return FaultPoints::hit(point.constData());
}

void AppendOnlyFile::close()
{
    if (m_file.isOpen())
        m_file.close();
}
