#include "sheet/sheetpagelayout.h"

#include "workbook/worksheet.h"

namespace sheetpagelayout {

double columnPoints(const Worksheet& ws, int column) {
    // A character of the standard font is about 5.25 points wide, plus the
    // cell's padding.
    const int w = ws.columnWidth(column);
    return w <= 0 ? 0.0 : w / 256.0 * 5.25 + 3.75;
}

double rowPoints(const Worksheet& ws, int row) { return ws.rowHeight(row) / 20.0; }

namespace {

// Cuts lines [first, last] into runs that fit in room after the titles.
std::vector<std::vector<int>> bands(int first, int last, const std::vector<int>& titles,
                                    double room, const std::function<double(int)>& size,
                                    const std::function<bool(int)>& hidden,
                                    const std::function<bool(int)>& breakBefore) {
    double titleSize = 0;
    for (int t : titles)
        titleSize += size(t);
    const double available = std::max(room - titleSize, 1.0);
    std::vector<std::vector<int>> out;
    std::vector<int> current;
    double used = 0;
    for (int i = first; i <= last; ++i) {
        if (hidden(i))
            continue;
        const double s = size(i);
        if (!current.empty() && (used + s > available || breakBefore(i))) {
            out.push_back(current);
            current.clear();
            used = 0;
        }
        current.push_back(i);
        used += s;
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

} // namespace

std::vector<SheetPage> pages(const Worksheet& ws, double width, double height) {
    std::optional<CellRange> area = ws.printArea;
    if (!area)
        area = ws.printedRange();
    if (!area)
        return {};
    std::vector<int> titleRows;
    std::vector<int> titleColumns;
    if (ws.printTitleRows)
        for (int r = ws.printTitleRows->first; r <= ws.printTitleRows->last; ++r)
            if (r < area->firstRow && !ws.rowHidden(r))
                titleRows.push_back(r);
    if (ws.printTitleColumns)
        for (int c = ws.printTitleColumns->first; c <= ws.printTitleColumns->last; ++c)
            if (c < area->firstColumn && !ws.columnHidden(c))
                titleColumns.push_back(c);
    const auto rowBands = bands(
        area->firstRow, area->lastRow, titleRows, height, [&](int r) { return rowPoints(ws, r); },
        [&](int r) { return ws.rowHidden(r); }, [&](int r) { return ws.rowBreaks.count(r) != 0; });
    const auto columnBands = bands(
        area->firstColumn, area->lastColumn, titleColumns, width,
        [&](int c) { return columnPoints(ws, c); }, [&](int c) { return ws.columnHidden(c); },
        [](int) { return false; });
    std::vector<SheetPage> out;
    for (const auto& columns : columnBands)
        for (const auto& rows : rowBands) {
            SheetPage p;
            p.rows = titleRows;
            p.rows.insert(p.rows.end(), rows.begin(), rows.end());
            p.columns = titleColumns;
            p.columns.insert(p.columns.end(), columns.begin(), columns.end());
            out.push_back(std::move(p));
        }
    return out;
}

} // namespace sheetpagelayout
