#pragma once

#include "formula/cellkey.h"

// A block of cells on one sheet that a formula reads, rows and columns
// counted from 0, both ends included.
struct FormulaArea {
    int sheet = 0;
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool contains(const CellKey& k) const {
        return k.sheet == sheet && k.row >= firstRow && k.row <= lastRow &&
               k.column >= firstColumn && k.column <= lastColumn;
    }
    bool isSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
    CellKey topLeft() const { return {sheet, firstRow, firstColumn}; }

    friend bool operator==(const FormulaArea&, const FormulaArea&) = default;
};
