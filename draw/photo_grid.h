#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <vector>

// Winners with their photos: a grid of cells, each a portrait photo over its name, row by row.
struct PhotoGrid
{
    int columns = 0; // 0: the photos are off, the names stand alone
    int rows = 0;
    QSize photo;        // every photo's size (3:4, portrait)
    int cellWidth = 0;  // a column: the wider of the photo and the widest name
    int lineHeight = 0; // a name's line
    int columnGap = 0;  // pixels between columns
    int photoGap = 0;   // between a photo and its name
    bool shown() const { return columns > 0; }
    QSize size() const;
    // The photo's and the name's place of cell `k` of `count`, in the grid's pixels. A last row
    // of fewer cells stands in the middle.
    QRect photoRect(qsizetype k, qsizetype count) const;
    QRect nameRect(qsizetype k, qsizetype count) const;
};

// The grid with the largest photos the area holds for names of `widths` (pixels at the font
// they are shown at) and lines of `lineHeight`; off (no columns) when the photos would be
// shorter than `minPhotoHeight`, so that a large round keeps its names readable.
PhotoGrid fitPhotoGrid(const std::vector<double> &widths, double lineHeight, double gap,
                       const QSizeF &area, double minPhotoHeight);
