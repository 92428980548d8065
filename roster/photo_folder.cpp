/*
 * Matches HR's photo folder against the roster and keeps enough of the folder's state to tell
 * later what changed. listFiles reads the folder's top-level files in name order. survey filters
 * them to readable photos, by extension and then the caller's Check, and indexes them by
 * case-folded name and by person key. It then gives each entry a photo, from its photo cell or
 * else its ID, and collects strays, duplicates and shared files for Report::text. listingOf and
 * fingerprintOf record a file list, which filesOfListing restores and changesBetween compares
 * against the current folder.
 */
#include "roster/photo_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <algorithm>

#include "roster/check_in_identity.h"

namespace PhotoFolder {

QString defaultFolderName()
{
    return QStringLiteral("照片");
}

QString settingsSection()
{
    return QStringLiteral("照片");
}

QString settingsKey()
{
    return QStringLiteral("文件夹");
}

// relativeFilePath gives "." for the program folder itself, ".." parts for a folder outside it and
// an absolute path on another drive; in each of these cases the absolute path is kept instead.
// Example: C:/App with C:/App/照片 stores "照片", with D:/Pics stores "D:\Pics".
QString storedForm(const QString &programDir, const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString relative = QDir(programDir).relativeFilePath(absolute);
    if (relative.isEmpty() || relative == u"." || relative.startsWith(QStringLiteral("..")) ||
        QDir::isAbsolutePath(relative))
        return QDir::toNativeSeparators(absolute);
    return QDir::toNativeSeparators(relative);
}

// absoluteFilePath keeps an absolute form as it is and joins a relative one onto programDir, so
// "照片" with C:/App gives C:/App/照片. A blank form gives an empty string, not the program folder.
QString resolved(const QString &programDir, const QString &stored)
{
    const QString path = QDir::fromNativeSeparators(stored.trimmed());
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(path));
}

QList<File> listFiles(const QString &folder)
{
    QList<File> files;
    // Only the folder itself: a subfolder of old photos is not the event's.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        // Dot-files are hidden files; the two Explorer files are skipped in any case.
        if (name.startsWith(u'.') || name.compare(u"Thumbs.db", Qt::CaseInsensitive) == 0 ||
            name.compare(u"desktop.ini", Qt::CaseInsensitive) == 0)
            continue;
        files.append({name, info.size()});
    }
    // QString's operator< compares code units, so the order is case-sensitive. listingOf hashes in
    // this order, and survey's "first photo by name" is the first in this order.
    std::sort(files.begin(), files.end(),
              [](const File &a, const File &b) { return a.name < b.name; });
    return files;
}

bool hasPhotoExtension(const QString &name)
{
    static const QStringList kExtensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                            QStringLiteral("png"), QStringLiteral("bmp"),
                                            QStringLiteral("webp")};
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 means a name that is only an extension (".jpg") or has no dot is not a photo.
    // Example: "A001.JPG" gives "jpg", which matches.
    return dot > 0 && kExtensions.contains(name.mid(dot + 1).toLower());
}

QString personKey(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name starting with its only dot, or with no dot, is folded whole.
    return CheckInIdentity::fold(dot > 0 ? QStringView(fileName).left(dot) : fileName);
}

QByteArray listingOf(const QList<File> &files)
{
    QByteArray listing;
    for (const File &file : files)
        listing += (file.name + u'\t' + QString::number(file.size) + u'\n').toUtf8();
    return listing;
}

QString fingerprintOf(const QList<File> &files)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(listingOf(files), QCryptographicHash::Sha256).toHex());
}

std::optional<QList<File>> filesOfListing(const QByteArray &listing, const QString &fingerprint)
{
    // The hash is checked before parsing, so a listing that was edited or belongs to another
    // fingerprint yields nullopt, never a partial list.
    if (QString::fromLatin1(
            QCryptographicHash::hash(listing, QCryptographicHash::Sha256).toHex()) != fingerprint)
        return std::nullopt;
    QList<File> files;
    for (const QByteArray &line : listing.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.lastIndexOf('\t');
        bool ok = false;
        // tab > 0 requires a non-empty name. A line without a tab, or with a size that does not
        // parse, rejects the whole listing.
        const qint64 size = tab > 0 ? line.mid(tab + 1).toLongLong(&ok) : 0;
        if (!ok)
            return std::nullopt;
        files.append({QString::fromUtf8(line.left(tab)), size});
    }
    return files;
}

QString changesBetween(const QList<File> &before, const QList<File> &now)
{
    static constexpr qsizetype kNamesShown = 10;
    QHash<QString, qint64> sizeBefore;
    for (const File &file : before)
        sizeBefore.insert(file.name, file.size);
    QStringList added, resized;
    for (const File &file : now) {
        const auto found = sizeBefore.constFind(file.name);
        if (found == sizeBefore.constEnd())
            added.append(file.name);
        else if (*found != file.size)
            resized.append(file.name);
        // Each name found is removed, so the names left afterwards are those only in `before`.
        // Example: before {a:1, b:2}, now {a:3, c:1} gives "新增：c；删除：b；大小改变：a".
        sizeBefore.remove(file.name);
    }
    QStringList removed = sizeBefore.keys();
    // Hash keys come in no fixed order, so removed names are sorted. added and resized keep the
    // order of `now`.
    removed.sort();
    QStringList parts;
    auto part = [&parts](const QString &title, const QStringList &names) {
        if (names.isEmpty())
            return;
        // With more than 10 names, the first 10 are shown, then " 等 N 个" with the full count.
        QString text =
            title + names.first(std::min(names.size(), kNamesShown)).join(QStringLiteral("、"));
        if (names.size() > kNamesShown)
            text += QStringLiteral(" 等 %1 个").arg(names.size());
        parts.append(text);
    };
    part(QStringLiteral("新增："), added);
    part(QStringLiteral("删除："), removed);
    part(QStringLiteral("大小改变："), resized);
    return parts.join(QStringLiteral("；"));
}

namespace {

// The file a sheet's cell names: its last path part (HR may write "照片\\A001.jpg"), looked up
// by its whole name, else by its name without an extension when the cell has none.
QString namedFile(QStringView cell, const QHash<QString, QString> &byName,
                  const QMap<QString, QStringList> &byKey)
{
    // lastIndexOf returns -1 without a slash, so slash + 1 takes the whole cell.
    const qsizetype slash = std::max(cell.lastIndexOf(u'/'), cell.lastIndexOf(u'\\'));
    const QStringView name = cell.mid(slash + 1).trimmed();
    if (name.isEmpty())
        return QString();
    const QString exact = byName.value(name.toString().toCaseFolded());
    // A cell with a photo extension must match a file name exactly. "A001.png" never falls back to
    // A001.jpg; only an extensionless cell is looked up by person key.
    if (!exact.isEmpty() || hasPhotoExtension(name.toString()))
        return exact;
    const auto found = byKey.constFind(CheckInIdentity::fold(name));
    return found == byKey.constEnd() ? QString() : found->constFirst();
}

} // namespace

Report survey(const QString &folder, const QList<File> &files, const QStringList &entries,
              const Roster::PackedTexts &ids, const Check &check,
              const Roster::PackedTexts &photoNames)
{
    Report report;
    report.folder = folder;
    report.people = entries.size();
    report.fingerprint = fingerprintOf(files);
    report.files = files;

    // The readable photos by the person their name says, in name order.
    QMap<QString, QStringList> byKey;
    QHash<QString, QString> byName; // case folded → the readable photo's name
    const QDir dir(folder);
    for (const File &file : files) {
        // Files without a photo extension are reported and never reach Check or matching.
        if (!hasPhotoExtension(file.name)) {
            report.unreadable.append(file.name +
                                     QStringLiteral("：不是照片格式（jpg、png、bmp、webp）"));
            continue;
        }
        // Without a Check, every file with a photo extension counts as readable.
        const QString why = check ? check(dir.filePath(file.name), file) : QString();
        if (!why.isEmpty()) {
            report.unreadable.append(file.name + QStringLiteral("：") + why);
            continue;
        }
        byName.insert(file.name.toCaseFolded(), file.name);
        const QString key = personKey(file.name);
        if (!key.isEmpty())
            byKey[key].append(file.name);
    }

    // A column whose count differs from the entries is ignored. Without IDs, each entry's own text
    // gives its ID.
    const bool withIds = ids.size() == entries.size() && !ids.isEmpty();
    const bool withNames = photoNames.size() == entries.size() && !photoNames.isEmpty();
    QSet<QString> claimed;
    QSet<QString> claimedFiles;          // named by a sheet's cell
    QMap<QString, QStringList> namedFor; // a named file → the people whose cell names it
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const QStringView cell = withNames ? photoNames.at(k).trimmed() : QStringView();
        // A non-blank photo cell decides alone: when it names no readable file, the person is
        // missing, with no fallback to the ID.
        if (!cell.isEmpty()) {
            const QString file = namedFile(cell, byName, byKey);
            if (file.isEmpty()) {
                report.missing.append(entries[k] +
                                      QStringLiteral("（表中的照片 %1 不在文件夹里或无法读取）")
                                          .arg(cell.toString()));
                continue;
            }
            report.photoOf.insert(k, file);
            ++report.matched;
            // Only the named file is claimed, not its key, so other files of the same person can
            // still be strays.
            claimedFiles.insert(file);
            namedFor[file].append(entries[k]);
            continue;
        }
        const QString id =
            withIds ? CheckInIdentity::fold(ids.at(k)) : CheckInIdentity::fromText(entries[k]).id;
        // An empty ID matches nothing, so the entry is missing.
        const auto found = id.isEmpty() ? byKey.constEnd() : byKey.constFind(id);
        if (found == byKey.constEnd()) {
            report.missing.append(entries[k]);
            continue;
        }
        // Of two photos for one person the first by name is shown; the report names both.
        report.photoOf.insert(k, found->constFirst());
        ++report.matched;
        claimed.insert(id);
    }
    // Duplicates are reported only for keys claimed by an ID. Files of unclaimed keys are strays
    // unless some cell named them.
    for (auto it = byKey.constBegin(); it != byKey.constEnd(); ++it) {
        if (claimed.contains(it.key())) {
            if (it->size() > 1)
                report.duplicates.append(it->join(QStringLiteral("、")));
            continue;
        }
        for (const QString &file : *it) {
            if (!claimedFiles.contains(file))
                report.strays.append(file);
        }
    }
    // A file named by two or more people's cells is listed with all of them.
    for (auto it = namedFor.constBegin(); it != namedFor.constEnd(); ++it) {
        if (it->size() > 1)
            report.shared.append(it.key() + QStringLiteral("：") + it->join(QStringLiteral("、")));
    }
    return report;
}

// A summary line comes first, then one section per non-empty list, each titled with its count.
// Empty lists leave no heading.
QString Report::text() const
{
    QString out = QStringLiteral("照片文件夹：%1\n").arg(QDir::toNativeSeparators(folder));
    out += QStringLiteral("名单 %1 人，有照片 %2 人，没有照片 %3 人。\n")
               .arg(people)
               .arg(matched)
               .arg(missing.size());
    auto section = [&out](const QString &title, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        out += u'\n' + title + QStringLiteral("（%1）：\n").arg(lines.size());
        for (const QString &line : lines)
            out += line + u'\n';
    };
    section(QStringLiteral("没有照片的人"), missing);
    section(QStringLiteral("对不上任何人的照片"), strays);
    section(QStringLiteral("一人有两张照片（使用第一张）"), duplicates);
    section(QStringLiteral("表中写给了多人的照片"), shared);
    section(QStringLiteral("无法读取的文件"), unreadable);
    return out;
}

} // namespace PhotoFolder
