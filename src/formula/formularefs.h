#pragma once

#include <QString>
#include <climits>
#include <functional>

// Rewrites the references of a formula text when the cells they name move:
// rows or columns inserted or deleted, or the formula copied elsewhere.
// Everything else in the text stays as written.
namespace formularefs {

// Lines inserted into or deleted from one sheet.
struct LineEdit {
    int sheet = 0;
    bool rows = true; // rows, or columns
    int at = 0;       // the first line inserted or deleted, from 0
    int count = 0;    // above 0: lines inserted; below 0: lines deleted
    // Only cells in these columns (rows, for a column edit) move, as when
    // cells are inserted or deleted rather than whole lines. A block that
    // reaches outside them does not follow.
    int bandFirst = 0;
    int bandLast = INT_MAX;
};

// The formula of a cell on formulaSheet after the edit. A reference to
// lines that were deleted, or pushed past the end of the sheet, becomes
// #REF!; a block loses its deleted lines and grows by lines inserted inside
// it. sheetIndex gives the index of a sheet named in the text, or -1. A text
// that does not read comes back as it was.
QString adjust(const QString& formula, int formulaSheet, const LineEdit& edit,
               const std::function<int(const QString&)>& sheetIndex);

// A block of cells cut from one place and pasted at another, maybe on
// another sheet.
struct BlockMove {
    int fromSheet = 0;
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    int toSheet = 0;
    int rows = 0; // how far the block moved
    int columns = 0;
};

// The formula of a cell after a block moved: a reference that lies wholly
// inside the block follows it, as spreadsheet programs do; the others stay.
// The formula was on formulaSheet and is now on newSheet (another sheet
// when it moved with the block): a reference that now points to another
// sheet than the formula's names it. sheetIndex gives the index of a sheet
// named in the text, or -1; sheetName the name of a sheet by index.
QString moveBlock(const QString& formula, int formulaSheet, int newSheet, const BlockMove& move,
                  const std::function<int(const QString&)>& sheetIndex,
                  const std::function<QString(int)>& sheetName);

// The formula after a sheet was renamed: references naming the sheet (in
// any case) name it anew, quoted as needed.
QString renameSheet(const QString& formula, const QString& oldName, const QString& newName);

// The formula copied by rows and columns: relative rows and columns move,
// those with "$" stay. A reference pushed off the sheet becomes #REF!.
QString offset(const QString& formula, int rows, int columns);

} // namespace formularefs
