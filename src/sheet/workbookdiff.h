#pragma once

#include "workbook/workbook.h"

#include <functional>
#include <optional>
#include <vector>

// DESIGN: what one edit changed in a workbook, kept small so that a long
// history of a large workbook costs little: the cells that differ, with
// their contents before and after, and the rest of a sheet (sizes, names,
// page set-up, drawing objects...) only when that changed too. When sheets
// came or went the whole workbook is kept on both sides. The view (active
// sheet, zoom) is not an edit and never differs here.
class WorkbookDiff {
public:
    // What turns before into after. Both are left as they were.
    static WorkbookDiff between(Workbook& before, Workbook& after);

    bool empty() const { return !m_bookBefore && !m_shellBefore && m_sheets.empty(); }
    // Makes the book as it was after the edit (forward) or before it.
    void apply(Workbook& book, bool forward) const;
    // The first sheet whose cells or settings changed, or -1.
    int firstSheet() const { return m_sheets.empty() ? -1 : m_sheets.front().sheet; }
    bool wholeBook() const { return m_bookBefore.has_value(); }
    // True when only cells changed: nothing else of a sheet or the book.
    bool cellsOnly() const;
    // Every cell that changed.
    void forEachCell(const std::function<void(int sheet, int row, int column)>& visit) const;

private:
    struct CellChange {
        quint32 key = 0;
        std::optional<SheetCell> before;
        std::optional<SheetCell> after;
    };
    struct SheetChange {
        int sheet = 0;
        std::vector<CellChange> cells;
        // The sheet without its cells, when anything else in it changed.
        std::optional<Worksheet> shellBefore;
        std::optional<Worksheet> shellAfter;
    };
    std::vector<SheetChange> m_sheets;
    // The workbook without its sheets (names, standard font...).
    std::optional<Workbook> m_shellBefore;
    std::optional<Workbook> m_shellAfter;
    std::optional<Workbook> m_bookBefore;
    std::optional<Workbook> m_bookAfter;
};
