#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file of whole records or blocks, appended one at a time, each on the disk before append()
// returns. An append that fails anywhere (a refused or short write, a failed flush or sync) is
// cut off again and the cut synced, so the file ends with its last whole record; nothing of it
// waits in a buffer to reach the disk at a later write or at the close. The results file and
// the event journal are written this way.
//
// Fault points, with `faultName` "results" for instance: "results-write" refuses the write,
// "results-short-write" writes only the first half, "results-flush" and "results-sync" fail
// after the whole write.
class AppendOnlyFile
{
public:
    explicit AppendOnlyFile(const char *faultName) : m_faultName(faultName) {}

    // A new file at `path`; false when it cannot be created or already exists.
    bool create(const QString &path);
    // An existing file, cut back to `wholeLength` bytes (what follows is the start of a record a
    // kill tore) and synced.
    bool openExisting(const QString &path, qint64 wholeLength);
    // Opens the closed file again at its whole length.
    bool reopen();
    // The bytes whole or not at all.
    bool append(const QByteArray &bytes);
    // Closing a file that is not open does nothing; it writes nothing either way.
    void close();

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    // The bytes of the whole appends.
    qint64 length() const { return m_length; }

private:
    bool open(QIODevice::OpenMode extra);
    bool writeWhole(const QByteArray &bytes);
    bool cutBack();
    bool fault(const char *what) const;

    const char *m_faultName;
    QFile m_file;
    qint64 m_length = 0;
};
