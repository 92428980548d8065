#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "roster/packed_texts.h"

// HR's folder of photos, named by 工号: which file is whose. The plain half of the survey —
// names, sizes, matching — with no image decoded; whether a file is a readable image is asked
// of `Check`, which the desktop side answers from the file's header.
namespace PhotoFolder {

// A photo larger than this is refused: decoding it would take the memory of a whole event.
inline constexpr qint64 kMaxPixels = 50'000'000;
// The folder taken when the operator chooses none, in the program folder.
QString defaultFolderName(); // "照片"
// The operator's choice in the settings file: section "照片", key "文件夹".
QString settingsSection();
QString settingsKey();
// A chosen folder as the settings file keeps it: relative to the program folder when inside it,
// so that the program folder still moves to another PC as a whole.
QString storedForm(const QString &programDir, const QString &folder);
// The folder a stored form names, absolute; the program folder's when the form is relative.
QString resolved(const QString &programDir, const QString &stored);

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
    QStringList shared;     // "A001.jpg：张三、李四": one photo the sheet gives to two
    QStringList unreadable; // "name：why"
    QString fingerprint;    // hex SHA-256 of the files' names and sizes
    QList<File> files;      // the folder's files as surveyed

    // The report as the operator reads it before the event.
    QString text() const;
};

// Matches the folder's files to the roster's people. `entries`: the pool as loaded; `ids`: each
// entry's ID cell (a sheet's ID column), or empty to take each entry's first word (a .vok line).
// `photoNames`: each entry's cell of a sheet's photo column, or empty without one; a person
// whose cell names a file has that file (any case, the extension may be left out), a person
// whose cell is blank is matched by the ID.
Report survey(const QString &folder, const QList<File> &files, const QStringList &entries,
              const Roster::PackedTexts &ids, const Check &check,
              const Roster::PackedTexts &photoNames = {});

// The fingerprint of a folder's files as `survey` makes it: the SHA-256 of their listing.
QString fingerprintOf(const QList<File> &files);
// The listing the fingerprint is taken of ("name\tsize\n" for each file, in name order, UTF-8),
// kept beside the event's record so that a continued event can say what changed.
QByteArray listingOf(const QList<File> &files);
// A kept listing's files; nullopt when its bytes are not the listing of `fingerprint`.
std::optional<QList<File>> filesOfListing(const QByteArray &listing, const QString &fingerprint);
// What changed from `before` to `now`, for the operator: "新增：…；删除：…；大小改变：…", at
// most a few names of each; empty when nothing did.
QString changesBetween(const QList<File> &before, const QList<File> &now);

} // namespace PhotoFolder
