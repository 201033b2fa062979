#pragma once

#include <QFont>
#include <QImage>
#include <QString>

// A grid as the table import reads it: rows (the fixed ones at the top),
// columns, every cell's text, font and picture, the columns' widths in
// twips, alignment settings and merge flags, the grid line width and the
// minimum row height. The results grid on screen and the grids built
// without a window both answer through it.
class GridSource {
public:
    virtual ~GridSource() = default;

    virtual int rows() const = 0;
    virtual int cols() const = 0;
    virtual int fixedRows() const = 0;
    virtual QString text(int row, int col) const = 0;
    // Name, size, bold, italic and underline are what the import reads.
    virtual QFont cellFont(int row, int col) const = 0;
    // A null image: the cell has no picture.
    virtual QImage picture(int row, int col) const = 0;
    virtual int colWidth(int col) const = 0; // twips
    // 0..2 left, 3..5 centre, 6..8 right (top, centre, bottom), 9 general.
    virtual int colAlignment(int col) const = 0;
    virtual bool mergeRow(int row) const = 0;
    virtual bool mergeCol(int col) const = 0;
    virtual int gridLineWidth() const = 0; // pixels
    virtual int rowHeightMin() const = 0;  // twips
};
