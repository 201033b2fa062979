/*
 * Keeps a sheet's cells in one ordered map and its row and column sizes in two others. The setters
 * ignore a place outside the sheet, and the getters answer with a default where nothing is stored,
 * so asking creates no entry. The used and printed ranges are worked out afresh at each call from
 * the cells and the drawing objects.
 */
#include "workbook/worksheet.h"

#include <algorithm>
#include <cmath>

const SheetCell* Worksheet::cell(int row, int column) const {
    if (!validCell(row, column))
        return nullptr;
    auto it = m_cells.find(key(row, column));
    return it == m_cells.end() ? nullptr : &it->second;
}

SheetCell& Worksheet::cellAt(int row, int column) {
    // A debug check only: the key of an invalid place could be that of another cell, so callers
    // test validCell first.
    Q_ASSERT(validCell(row, column));
    return m_cells[key(row, column)];
}

void Worksheet::setCell(int row, int column, SheetCell cell) {
    if (validCell(row, column))
        m_cells[key(row, column)] = std::move(cell);
}

void Worksheet::setValue(int row, int column, CellValue value) {
    if (!validCell(row, column))
        return;
    SheetCell& c = m_cells[key(row, column)];
    c.value = std::move(value);
    // A plain value replaces the formula; the cell's format stays.
    c.formula.clear();
}

void Worksheet::clearCell(int row, int column) {
    if (validCell(row, column))
        m_cells.erase(key(row, column));
}

// Only the name survives, since the assignment also replaces the public fields.
void Worksheet::clear() { *this = Worksheet(m_name); }

int Worksheet::centreAcrossLast(int row, int column) const {
    const SheetCell* c = cell(row, column);
    if (!c || c->format.horizontal != CellFormat::HAlign::CenterAcross ||
        (c->value.isEmpty() && !c->isFormula()))
        return column;
    int last = column;
    while (last + 1 < kMaxColumns) {
        const SheetCell* next = cell(row, last + 1);
        // A cell that was never set has no format and ends the run. With text in column 1 and
        // empty centred cells in 2 and 3, the result is 3.
        if (!next || next->format.horizontal != CellFormat::HAlign::CenterAcross ||
            !next->value.isEmpty() || next->isFormula())
            break;
        ++last;
    }
    return last;
}

std::optional<CellRange> Worksheet::usedRange() const {
    if (m_cells.empty())
        return std::nullopt;
    // The keys sort by row, so the first and last give the rows; the columns need the scan, and
    // start inverted so that the first cell sets both.
    CellRange r{rowOf(m_cells.begin()->first), kMaxColumns, rowOf(m_cells.rbegin()->first), -1};
    for (const auto& [k, c] : m_cells) {
        r.firstColumn = std::min(r.firstColumn, columnOf(k));
        r.lastColumn = std::max(r.lastColumn, columnOf(k));
    }
    return r;
}

int Worksheet::columnWidth(int column) const {
    auto it = columns.find(column);
    if (it == columns.end() || it->second.width < 0)
        return defaultColumnWidth * 256;
    return it->second.width;
}

void Worksheet::setColumnWidth(int column, int width) {
    if (column >= 0 && column < kMaxColumns)
        columns[column].width = std::clamp(width, 0, 65535);
}

bool Worksheet::columnHidden(int column) const {
    auto it = columns.find(column);
    return it != columns.end() && it->second.hidden;
}

void Worksheet::setColumnHidden(int column, bool hidden) {
    if (column >= 0 && column < kMaxColumns)
        columns[column].hidden = hidden;
}

int Worksheet::rowHeight(int row) const {
    auto it = rows.find(row);
    if (it != rows.end() && it->second.height >= 0)
        return it->second.height;
    int height = defaultRowHeight;
    // Checked before key(), which casts the row to unsigned.
    if (row < 0 || row >= kMaxRows)
        return height;
    // Visits this row's cells only. A font of height 200 needs 200 * 51 / 40 = 255.
    for (auto c = m_cells.lower_bound(key(row, 0)); c != m_cells.end() && rowOf(c->first) == row;
         ++c)
        height = std::max(height, fittedHeight(c->second.format.font));
    return height;
}

void Worksheet::setRowHeight(int row, int height) {
    if (row >= 0 && row < kMaxRows)
        rows[row].height = std::clamp(height, 0, 8192);
}

bool Worksheet::rowHidden(int row) const {
    auto it = rows.find(row);
    return it != rows.end() && it->second.hidden;
}

void Worksheet::setRowHidden(int row, bool hidden) {
    if (row >= 0 && row < kMaxRows)
        rows[row].hidden = hidden;
}

int Worksheet::addObject(DrawingObject object) {
    int id = 1;
    for (const DrawingObject& o : objects)
        id = std::max(id, o.id + 1);
    object.id = id;
    objects.push_back(std::move(object));
    return id;
}

DrawingObject* Worksheet::object(int id) {
    for (DrawingObject& o : objects)
        if (o.id == id)
            return &o;
    return nullptr;
}

const DrawingObject* Worksheet::object(int id) const {
    return const_cast<Worksheet*>(this)->object(id);
}

std::optional<CellRange> Worksheet::printedRange() const {
    std::optional<CellRange> r = usedRange();
    for (const DrawingObject& o : objects) {
        // An edge on a cell boundary does not reach the next cell: right = 3.0 gives column 2,
        // 3.25 gives column 3.
        const int c = std::clamp(int(std::ceil(o.right)) - 1, 0, kMaxColumns - 1);
        const int row = std::clamp(int(std::ceil(o.bottom)) - 1, 0, kMaxRows - 1);
        if (!r)
            r = CellRange{0, 0, row, c};
        r->lastRow = std::max(r->lastRow, row);
        r->lastColumn = std::max(r->lastColumn, c);
        // With an object present the range starts at the first cell of the sheet.
        r->firstRow = 0;
        r->firstColumn = 0;
    }
    return r;
}
