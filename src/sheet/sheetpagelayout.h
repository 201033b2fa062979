#pragma once

#include <functional>
#include <vector>

class Worksheet;

// How a sheet goes onto pages: the print area (or the cells in use) cut
// into pages that fit the paper, down first and then across, with the
// print titles repeated on every page and a new page at each page break.
// Sizes are in points.
struct SheetPage {
    std::vector<int> rows;    // title rows first, then the page's own
    std::vector<int> columns; // title columns first
};

namespace sheetpagelayout {

// The width of a column and the height of a row in points.
double columnPoints(const Worksheet& ws, int column);
double rowPoints(const Worksheet& ws, int row);

// The pages for a printable area of width x height points. Empty when the
// sheet has nothing to print.
std::vector<SheetPage> pages(const Worksheet& ws, double width, double height);

} // namespace sheetpagelayout
