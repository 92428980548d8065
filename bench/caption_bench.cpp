// One frame of the scrolling caption on surfaces of the designed size, 21.75-point font.
#include <algorithm>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include "bench_data.h"
#include "effects/caption_frame.h"
#include "effects/caption_photos.h"
#include "effects/scroll_caption.h"
#include "platform/gui/look.h"
#include "platform/gui/picture_box.h"

namespace {

// The caption's three surfaces at their designed sizes, with the designed background and font.
struct DesignedCaption
{
    DesignedCaption()
    {
        back.setGeometry(Look::twipsRect(0, 0, 6720, 5595));
        back.setPicture(QImage(QStringLiteral(":/design/caption.bmp")));
        work.setGeometry(Look::twipsRect(0, 0, 6450, 5460));
        show.setGeometry(Look::twipsRect(0, 0, 6450, 5460));
        work.setFont(Look::font(Look::Face::SongTi, 21.75, true));
    }
    PictureBox back{QStringLiteral("移动图3")};
    PictureBox work{QStringLiteral("移动图2")};
    PictureBox show{QStringLiteral("移动图1")};
};

} // namespace

static void CaptionFrame(benchmark::State &state)
{
    const QStringList lines = BenchData::people(int(state.range(0)));
    DesignedCaption caption;
    PictureBox &back = caption.back, &work = caption.work, &show = caption.show;
    const double pitch = 21.75 + 6;
    // Half-way through the pass: a full band of lines in view, however many frames are timed
    // (a pass of 100 lines would otherwise scroll out of view on a fast machine).
    const qint32 start = -qint32(lines.size() / 2 * pitch);
    qint32 position = start;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScrollCaption::DrawScrollText(lines, back, work, show, 0x00C0FFFF,
                                                               0x000080FF, position, 1, 2));
        if (--position < start - qint32(pitch) * 10)
            position = start;
    }
    state.SetComplexityN(state.range(0));
}
// Repeated, with medians reported: a shared machine's noise is larger than the differences.
BENCHMARK(CaptionFrame)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The stage's frame as it is composed while the results scroll at the end (the display's
// changed part only), with and without a thumbnail beside every winner's line. The lines in
// view stay the same, their thumbnails decoded before the timing: the steady cost of a frame.
static void CaptionFrameComposed(benchmark::State &state)
{
    const bool withPhotos = state.range(0) != 0;
    const QStringList lines = BenchData::people(1000);
    DesignedCaption caption;
    PictureBox &back = caption.back, &work = caption.work, &show = caption.show;

    QTemporaryDir dir;
    QHash<qsizetype, QString> files;
    if (withPhotos) {
        for (int k = 0; k < 16; ++k) {
            QImage photo(600, 800, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(k * 22, 200, 200));
            const QString path = dir.filePath(QStringLiteral("P%1.jpg").arg(k));
            QImageWriter(path, "jpeg").write(photo);
        }
        for (qsizetype line = 0; line < lines.size(); ++line)
            files.insert(line, dir.filePath(QStringLiteral("P%1.jpg").arg(line % 16)));
    }
    CaptionPhotos photos;
    photos.setLinePhotos(files);
    class CaptionFrame frame; // the class, not the benchmark of its name
    const double pitch = 21.75 + 6;
    const qint32 start = -qint32(lines.size() / 2 * pitch);
    auto compose = [&](qint32 position) {
        return frame.compose(lines, back, work, show, 0x00C0FFFF, 0x000080FF, position, 1,
                             withPhotos ? &photos : nullptr);
    };
    for (int k = 0; k < 3; ++k) { // the band's thumbnails decoded and arrived
        compose(start);
        photos.waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    qint32 position = start;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compose(position));
        if (--position < start - qint32(pitch) + 4) // within one line: the same lines in view
            position = start;
    }
    state.counters["thumbnails"] = double(photos.keptCount());
}
BENCHMARK(CaptionFrameComposed)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
