/*
 * Lays out winners' photos as a grid of cells, each a 3:4 portrait over its name. fitPhotoGrid
 * tries every column count and keeps the one with the tallest photos; size, photoRect and nameRect
 * then place cell `k` row by row, centring a short last row.
 */
#include "draw/photo_grid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPortrait = 0.75;    // width over height
constexpr double kMaxAreaShare = 0.6; // of the area's height: one winner's photo stays a photo
} // namespace

QSize PhotoGrid::size() const
{
    if (!shown())
        return QSize(0, 0);
    return QSize(columns * cellWidth + (columns - 1) * columnGap,
                 rows * (photo.height() + photoGap + lineHeight));
}

QRect PhotoGrid::photoRect(qsizetype k, qsizetype count) const
{
    const int row = int(k / columns);
    const int inRow = int(std::min<qsizetype>(columns, count - qsizetype(row) * columns));
    // A last row of fewer cells is shifted by half the missing cells' width: with 3 columns and 5
    // names, row 1 holds 2 cells and is indented by half a cell plus half a gap.
    const int indent = (columns - inRow) * (cellWidth + columnGap) / 2;
    const int x = indent + int(k % columns) * (cellWidth + columnGap);
    const int y = row * (photo.height() + photoGap + lineHeight);
    return QRect(x + (cellWidth - photo.width()) / 2, y, photo.width(), photo.height());
}

QRect PhotoGrid::nameRect(qsizetype k, qsizetype count) const
{
    const int row = int(k / columns);
    const int inRow = int(std::min<qsizetype>(columns, count - qsizetype(row) * columns));
    const int indent = (columns - inRow) * (cellWidth + columnGap) / 2;
    const int x = indent + int(k % columns) * (cellWidth + columnGap);
    // The name starts below its photo and the photo-to-name gap, in a cell as wide as the column.
    const int y = row * (photo.height() + photoGap + lineHeight) + photo.height() + photoGap;
    return QRect(x, y, cellWidth, lineHeight);
}

PhotoGrid fitPhotoGrid(const std::vector<double> &widths, double lineHeight, double gap,
                       const QSizeF &area, double minPhotoHeight)
{
    PhotoGrid best;
    const int count = int(widths.size());
    if (count == 0 || lineHeight <= 0)
        return best;
    const double widest = *std::max_element(widths.begin(), widths.end());
    // A quarter of the names' gap, rounded up, separates a photo from its name.
    const int pad = int(std::ceil(gap / 4));
    double bestHeight = 0;
    for (int columns = 1; columns <= count; ++columns) {
        const int rows = (count + columns - 1) / columns;
        const double columnRoom = (area.width() - (columns - 1) * std::ceil(gap)) / columns;
        // When the widest name no longer fits one column, more columns would only be narrower, so
        // the search stops there.
        if (std::floor(columnRoom) < std::ceil(widest))
            break; // more columns only narrow them
        // Each row must also hold a name line, the photo-to-name gap and one pixel.
        const double byHeight = area.height() / rows - lineHeight - pad - 1;
        const double height = std::floor(std::min(
            {byHeight, std::floor(columnRoom) / kPortrait, area.height() * kMaxAreaShare}));
        // The fewest columns win ties. For example, with 4 names, the widest 150, lineHeight 40,
        // gap 20 and an area of 1000×600, one column gives 104, two give 254 and three also give
        // 254. Four give 313, limited by the 235-pixel columns, so the photos are 234×313.
        if (height > bestHeight) {
            bestHeight = height;
            best.columns = columns;
            best.rows = rows;
        }
    }
    // No column count fits the widest name, or the photos would be too short: the grid stays off.
    if (bestHeight < minPhotoHeight || best.columns == 0)
        return PhotoGrid();
    best.photo = QSize(int(bestHeight * kPortrait), int(bestHeight));
    best.lineHeight = int(std::ceil(lineHeight));
    // Columns apart by the names' gap; a photo and its name by a quarter of it.
    best.columnGap = int(std::ceil(gap));
    best.photoGap = pad;
    best.cellWidth = std::max(best.photo.width(), int(std::ceil(widest)));
    return best;
}
