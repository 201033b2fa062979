#pragma once

#include "tableprint/tableref.h"

class GridSource;
class clsTablePrint;

// Fills a table printer from a grid: the fixed rows become the header rows,
// the others the data rows, with every cell's text, font and picture, the
// columns' widths, alignments and merge flags, and fixed spacing inside the
// cells. Neighbouring cells with equal fonts share one font object, so the
// printer re-selects fonts only where they change.
namespace mdlTPHelper {

// fitWidth > 0: the columns are scaled in proportion to the grid's widths
// to fill fitWidth (equal widths when the grid's widths add up to 0);
// otherwise they keep the grid's widths in twips. A grid with no fixed
// rows or no columns is refused by the printer (TablePrintError 380).
void LoadTableFromGrid(clsTablePrint& table, const GridSource& grid, double fitWidth);

// A font object equal to the font of cell (row, col): the one built last
// when its attributes are the same, else a new one.
FontRef GetGridCellFont(const GridSource& grid, int row, int col);

} // namespace mdlTPHelper
