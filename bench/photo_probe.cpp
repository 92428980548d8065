// HR's folder of 10,000 phone photos, in a process of its own:
//   photo_probe make DIR COUNT   writes the folder: one real 12-megapixel JPEG, and COUNT files
//                                of 3–8 MB named by 工号 that carry its header and its end (the
//                                middle a hole of the file system, so the folder fits the disk)
//   photo_probe survey DIR COUNT the survey before the event: its time and what it adds to the
//                                process's peak memory
//   photo_probe decode DIR       the decode at a stop: a round of 1, 3 and 10 winners' photos at
//                                the size the 1920×1080 stage shows them
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <cstdio>
#include <sys/resource.h>

#include "photos/photo_loader.h"
#include "photos/photo_survey.h"

namespace {

constexpr qint64 kHead = 64 * 1024;
constexpr qint64 kTail = 16 * 1024;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString idOf(int k)
{
    return QStringLiteral("E%1").arg(k, 5, 10, QChar(u'0'));
}

QStringList roster(int count)
{
    QStringList entries;
    for (int k = 1; k <= count; ++k)
        entries.append(idOf(k) + QStringLiteral(" 名字%1").arg(k));
    return entries;
}

// A phone photo's worth of detail: gradients with grain, about 4 MB as JPEG.
QImage phonePicture()
{
    QImage image(4032, 3024, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(48));
            line[x] = qRgb((x / 16 + grain) & 255, (y / 12 + grain) & 255, ((x + y) / 24) & 255);
        }
    }
    return image;
}

int make(const QString &dir, int count)
{
    QDir().mkpath(dir + QStringLiteral("/照片"));
    const QString real = dir + QStringLiteral("/real.jpg");
    QImageWriter writer(real, "jpeg");
    writer.setQuality(92);
    if (!writer.write(phonePicture()))
        return 1;
    QFile source(real);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    const QByteArray head = bytes.left(kHead);
    const QByteArray tail = bytes.right(kTail);
    QRandomGenerator random(5);
    for (int k = 1; k <= count; ++k) {
        QFile file(dir + QStringLiteral("/照片/") + idOf(k) + QStringLiteral(".jpg"));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const qint64 size = 3'000'000 + qint64(random.bounded(5'000'000));
        file.write(head);
        file.resize(size - kTail);
        file.seek(size - kTail);
        file.write(tail);
    }
    std::printf("%d photos of 3-8 MB (sparse), and real.jpg of %.1f MB\n", count,
                bytes.size() / 1e6);
    return 0;
}

int survey(const QString &dir, int count)
{
    const QStringList entries = roster(count);
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    const PhotoFolder::Report report =
        PhotoSurvey::survey(dir + QStringLiteral("/照片"), entries, {});
    const qint64 ms = clock.elapsed();
    const long added = peakKilobytes() - before;
    std::printf("survey of %d photos: %lld ms (goal < 5000), peak memory added %.1f MB (goal < "
                "100), %lld matched, %lld unreadable\n",
                count, static_cast<long long>(ms), added / 1024.0,
                static_cast<long long>(report.matched),
                static_cast<long long>(report.unreadable.size()));
    return 0;
}

int decode(const QString &dir)
{
    const QString real = dir + QStringLiteral("/real.jpg");
    // The photo cells the 1920×1080 stage gives rounds of 1, 3 and 10 winners.
    const QList<QPair<int, QSize>> rounds = {
        {1, QSize(318, 424)}, {3, QSize(318, 424)}, {10, QSize(163, 218)}};
    for (const auto &[winners, cell] : rounds) {
        PhotoLoader loader;
        int arrived = 0;
        QEventLoop loop;
        QObject::connect(&loader, &PhotoLoader::decoded, &loop, [&](quint64, int, const QImage &) {
            if (++arrived == winners)
                loop.quit();
        });
        const long before = peakKilobytes();
        QElapsedTimer clock;
        clock.start();
        loader.load(QStringList(winners, real), cell);
        loop.exec();
        std::printf("decode at a stop, %2d winners (%dx%d each, 12 MP source): %lld ms, peak "
                    "memory added %.1f MB\n",
                    winners, cell.width(), cell.height(), static_cast<long long>(clock.elapsed()),
                    (peakKilobytes() - before) / 1024.0);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QByteArray what = argv[1];
    const QString dir = QString::fromLocal8Bit(argv[2]);
    if (what == "make" && argc >= 4)
        return make(dir, QByteArray(argv[3]).toInt());
    if (what == "survey" && argc >= 4)
        return survey(dir, QByteArray(argv[3]).toInt());
    if (what == "decode")
        return decode(dir);
    return 2;
}
