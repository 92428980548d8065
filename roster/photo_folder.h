#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "roster/packed_texts.h"

// HR's folder of photos, named by 工号: which file is whose. The plain half of the survey —
// names, sizes, matching — with no image decoded; whether a file is a readable image is asked
// of `Check`, which the desktop side answers from the file's header.
namespace PhotoFolder {

// A photo larger than this is refused: decoding it would take the memory of a whole event.
inline constexpr qint64 kMaxPixels = 50'000'000;
// The folder taken when the operator chooses none, in the program folder.
QString defaultFolderName(); // "照片"

// A regular file of the folder (not its subfolders), by name.
struct File
{
    QString name;
    qint64 size = 0;
};
// The folder's files, sorted by name; hidden files and the desktop's own (Thumbs.db,
// desktop.ini) left out. Empty when the folder cannot be read.
QList<File> listFiles(const QString &folder);
// Whether a name's extension is one of the photo formats (jpg, jpeg, png, bmp, webp), any case.
bool hasPhotoExtension(const QString &name);
// The person a photo's name says: its name without the extension, folded as check-in folds IDs.
QString personKey(const QString &fileName);

// Why a file cannot be shown; empty when it can. Called for every file with a photo extension.
using Check = std::function<QString(const QString &path, const File &file)>;

struct Report
{
    QString folder;
    qsizetype people = 0;           // entries of the roster
    qsizetype matched = 0;          // of them, with a photo
    QHash<qint64, QString> photoOf; // loaded position → the photo's file name
    QStringList missing;            // the entries without a photo, in roster order
    QStringList strays;             // photos whose name is no one's ID
    QStringList duplicates;         // "A001.jpg、a001.png": two photos for one person
    QStringList unreadable;         // "name：why"
    QString fingerprint;            // hex SHA-256 of the files' names and sizes

    // The report as the operator reads it before the event.
    QString text() const;
};

// Matches the folder's files to the roster's people. `entries`: the pool as loaded; `ids`: each
// entry's ID cell (a sheet's ID column), or empty to take each entry's first word (a .vok line).
Report survey(const QString &folder, const QList<File> &files, const QStringList &entries,
              const Roster::PackedTexts &ids, const Check &check);

// The fingerprint of a folder's files as `survey` makes it.
QString fingerprintOf(const QList<File> &files);

} // namespace PhotoFolder
