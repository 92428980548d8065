#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// One photo file as the stage needs it, read with Qt's image plugins (QtGui). Nothing here
// decodes a whole camera image: the survey reads headers, the stage decodes at the size shown.
namespace PhotoImage {

// Why the file cannot be shown, from its header and its last bytes (a truncated JPEG or PNG,
// no image at all, more than 50 megapixels); empty when it can. Small files are decoded whole,
// as that is as cheap as reading their header.
QString whyUnreadable(const QString &path, qint64 size);

// The photo cropped to `cell`'s shape, centred across and on the upper middle (where faces
// are), its EXIF orientation honoured; decoded at about `cell`'s size. Null when it cannot be
// read.
QImage decodeForCell(const QString &path, const QSize &cell);

// The whole picture scaled to fit within `box`, its shape kept (a prize's picture). Null when
// it cannot be read.
QImage decodeToFit(const QString &path, const QSize &box);

} // namespace PhotoImage
