#include "photos/photo_image.h"

#include <QFile>
#include <QImageReader>
#include <cmath>
#include <functional>

#include "roster/photo_folder.h"

namespace {

// A file this small is decoded whole in the survey: damage inside it shows in the decode.
constexpr qint64 kDecodeWholeBytes = 256 * 1024;
// The tail searched for the end marker of a larger JPEG or PNG; some cameras write a trailer
// after the image.
constexpr qint64 kTailBytes = 64 * 1024;

QByteArray tailOf(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const qint64 from = std::max<qint64>(0, size - kTailBytes);
    if (!file.seek(from))
        return QByteArray();
    return file.read(kTailBytes);
}

} // namespace

namespace PhotoImage {

QString whyUnreadable(const QString &path, qint64 size)
{
    QImageReader reader(path);
    // A file is read by what it holds, not by its name: HTML named .jpg is no photo.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return QStringLiteral("不是图片或格式不受支持");
    const QSize dimensions = reader.size();
    if (!dimensions.isValid() || dimensions.isEmpty())
        return QStringLiteral("图片已损坏（读不出大小）");
    if (qint64(dimensions.width()) * dimensions.height() > PhotoFolder::kMaxPixels)
        return QStringLiteral("图片太大（%1×%2，超过 5000 万像素）")
            .arg(dimensions.width())
            .arg(dimensions.height());
    // The end marker after the last scan's start (a thumbnail in the header has its own end);
    // a small file is decoded too, as that is as cheap as its header.
    const QByteArray format = reader.format();
    const QByteArray tail = tailOf(path, size);
    if (format == "jpeg" &&
        tail.lastIndexOf(QByteArray("\xFF\xD9", 2)) <= tail.lastIndexOf(QByteArray("\xFF\xDA", 2)))
        return QStringLiteral("图片不完整（文件被截断）");
    if (format == "png" && !tail.contains(QByteArray("IEND")))
        return QStringLiteral("图片不完整（文件被截断）");
    if (size <= kDecodeWholeBytes) {
        reader.setScaledSize(
            QSize(std::max(1, dimensions.width() / 8), std::max(1, dimensions.height() / 8)));
        QImage image;
        if (!reader.read(&image) || image.isNull())
            return QStringLiteral("图片已损坏（无法解码）");
    }
    return QString();
}

namespace {

// The photo decoded upright (its EXIF orientation honoured) at the size `sizeFor` gives for its
// upright size, scaled by the reader, never whole; null for a photo unreadable or too large.
QImage readUpright(const QString &path, const std::function<QSize(QSize)> &sizeFor)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty() ||
        qint64(stored.width()) * stored.height() > PhotoFolder::kMaxPixels)
        return QImage();
    // The reader scales the image as stored, then turns it as its EXIF orientation says.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const QSize wanted = sizeFor(upright);
    reader.setScaledSize(turned ? wanted.transposed() : wanted);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return QImage();
    return image;
}

} // namespace

QImage decodeForCell(const QString &path, const QSize &cell)
{
    if (cell.isEmpty())
        return QImage();
    const QImage image = readUpright(path, [&cell](QSize upright) {
        const double scale = std::min(1.0, std::max(double(cell.width()) / upright.width(),
                                                    double(cell.height()) / upright.height()));
        return QSize(std::max(1, int(std::ceil(upright.width() * scale))),
                     std::max(1, int(std::ceil(upright.height() * scale))));
    });
    if (image.isNull())
        return QImage();
    // The cell's shape out of the upright image: centred across, a quarter of the spare height
    // above, as a face sits in the upper middle of a portrait.
    const double shape = double(cell.width()) / cell.height();
    QSize crop = image.size();
    if (double(crop.width()) / crop.height() > shape)
        crop.setWidth(std::max(1, int(std::lround(crop.height() * shape))));
    else
        crop.setHeight(std::max(1, int(std::lround(crop.width() / shape))));
    const QPoint at((image.width() - crop.width()) / 2, (image.height() - crop.height()) / 4);
    QImage cut = image.copy(QRect(at, crop));
    if (cut.size() != cell)
        cut = cut.scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return cut.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage decodeToFit(const QString &path, const QSize &box)
{
    if (box.isEmpty())
        return QImage();
    const QImage image = readUpright(path, [&box](QSize upright) {
        return upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    });
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace PhotoImage
