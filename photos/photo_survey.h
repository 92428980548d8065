#pragma once

#include <QStringList>

#include "roster/packed_texts.h"
#include "roster/photo_folder.h"

namespace PhotoSurvey {

// The folder's files matched to the roster, each photo's header read (never its pixels).
// `photoNames`: a sheet's photo column, each entry's cell (see PhotoFolder::survey).
PhotoFolder::Report survey(const QString &folder, const QStringList &entries,
                           const Roster::PackedTexts &ids,
                           const Roster::PackedTexts &photoNames = {});

} // namespace PhotoSurvey
