/*
 * Builds a folder's photo report: the files are listed once, then matched and checked by
 * PhotoFolder::survey, each photo judged by PhotoImage reading its header.
 */
#include "photos/photo_survey.h"

#include "photos/photo_image.h"

namespace PhotoSurvey {

PhotoFolder::Report survey(const QString &folder, const QStringList &entries,
                           const Roster::PackedTexts &ids, const Roster::PackedTexts &photoNames)
{
    const QList<PhotoFolder::File> files = PhotoFolder::listFiles(folder);
    return PhotoFolder::survey(folder, files, entries, ids,
                               [](const QString &path, const PhotoFolder::File &file) {
                                   return PhotoImage::whyUnreadable(path, file.size);
                               },
                               photoNames);
}

} // namespace PhotoSurvey
