#pragma once

#include <QString>
#include <optional>

// A block of cells, rows and columns counted from 0, both ends included.
struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }

    // "A1:F12"; one cell reads "B3".
    QString toText() const;
    // Reads "A1:F12", "$A$1:$F$12", "b3" or "B3:B3"; the two corners may come
    // in any order. Nothing for anything else or a cell outside the sheet.
    static std::optional<CellRange> parse(const QString& text);

    // "A".."IV" for columns 0..255.
    static QString columnName(int column);
    // "B3" for row 2, column 1.
    static QString cellName(int row, int column);

    friend bool operator==(const CellRange& a, const CellRange& b) {
        return a.firstRow == b.firstRow && a.firstColumn == b.firstColumn &&
               a.lastRow == b.lastRow && a.lastColumn == b.lastColumn;
    }
};
