/*
 * Keeps prize pictures in a fixed folder under the program folder. copyIn creates the folder and
 * reuses an existing file there whose SHA-256 digest matches the source. Otherwise it copies the
 * source under the first free numbered name.
 */
#include "settings/prize_pictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An unreadable file gives an empty digest.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace

namespace PrizePictures {

QString folderName()
{
    return QStringLiteral("奖品图片");
}

QString settingsKey()
{
    return QStringLiteral("图片");
}

QString pathOf(const QString &programDir, const QString &name)
{
    return QDir(programDir).filePath(folderName() + u'/' + name);
}

QString copyIn(const QString &source, const QString &programDir, QString *error)
{
    const QFileInfo info(source);
    QDir folder(programDir);
    if (!folder.mkpath(folderName())) {
        *error = QStringLiteral("无法建立文件夹：") + folder.filePath(folderName());
        return QString();
    }
    folder.cd(folderName());
    // Already in the folder: nothing to copy.
    if (info.absoluteDir() == folder)
        return info.fileName();
    const QByteArray digest = digestOf(source);
    // Example: if "cup.jpg" already exists with other content and "cup-2.jpg" does not exist, the
    // copy becomes "cup-2.jpg". After 999 names without a match or a free slot, copyIn gives up.
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            n == 1 ? info.fileName()
                   : info.completeBaseName() + QStringLiteral("-%1.").arg(n) + info.suffix();
        const QString target = folder.filePath(name);
        if (QFileInfo::exists(target)) {
            if (digestOf(target) == digest)
                return name; // the same picture, copied before
            continue;
        }
        if (!QFile::copy(source, target)) {
            *error = QStringLiteral("图片无法复制到：") + QDir::toNativeSeparators(target);
            return QString();
        }
        return name;
    }
    *error = QStringLiteral("奖品图片文件夹中同名文件太多：") + info.fileName();
    return QString();
}

} // namespace PrizePictures
