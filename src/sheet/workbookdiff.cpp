/*
 * Records how two states of a workbook differ and replays the difference in either direction.
 * between() keeps the changed cells of each sheet and, where anything else differs, a copy of the
 * sheet or book emptied of its contents; apply() swaps those shells in around the live contents
 * and then sets or clears the cells. If the number of sheets differs, both books are stored whole
 * instead.
 */
#include "sheet/workbookdiff.h"

#include <utility>

namespace {

// The sheet without its cells, at the zoom given: the view is not compared.
Worksheet shellOf(Worksheet& sheet, int zoom) {
    // Taken out so that the copy is made without them, then put back, as the caller goes on using
    // the sheet. This is why the sheet cannot be const.
    Worksheet::CellMap cells = sheet.takeCells();
    Worksheet shell = sheet;
    sheet.putCells(std::move(cells));
    shell.zoom = zoom;
    return shell;
}

Workbook shellOf(Workbook& book, int activeSheet) {
    std::vector<Worksheet> sheets = std::exchange(book.sheets, {});
    Workbook shell = book;
    book.sheets = std::move(sheets);
    shell.activeSheet = activeSheet;
    return shell;
}

// Walks both maps in step, relying on ascending keys. With keys 1, 3 against 3, 4 it reports 1 as
// removed, compares the two 3s, and reports 4 as added.
void diffCells(const Worksheet::CellMap& a, const Worksheet::CellMap& b, auto&& out) {
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() || j != b.end()) {
        if (j == b.end() || (i != a.end() && i->first < j->first)) {
            out(i->first, &i->second, nullptr);
            ++i;
        } else if (i == a.end() || j->first < i->first) {
            out(j->first, nullptr, &j->second);
            ++j;
        } else {
            if (!(i->second == j->second))
                out(i->first, &i->second, &j->second);
            ++i;
            ++j;
        }
    }
}

} // namespace

WorkbookDiff WorkbookDiff::between(Workbook& before, Workbook& after) {
    WorkbookDiff d;
    // Sheets are paired by position, which needs equal counts.
    if (before.sheetCount() != after.sheetCount()) {
        d.m_bookBefore = before;
        d.m_bookAfter = after;
        return d;
    }
    Workbook shellBefore = shellOf(before, 0);
    Workbook shellAfter = shellOf(after, 0);
    if (!(shellBefore == shellAfter)) {
        d.m_shellBefore = std::move(shellBefore);
        d.m_shellAfter = std::move(shellAfter);
    }
    for (int s = 0; s < after.sheetCount(); ++s) {
        Worksheet& a = before.sheet(s);
        Worksheet& b = after.sheet(s);
        SheetChange change;
        change.sheet = s;
        diffCells(a.cells(), b.cells(),
                  [&](quint32 key, const SheetCell* was, const SheetCell* is) {
                      CellChange c;
                      c.key = key;
                      if (was)
                          c.before = *was;
                      if (is)
                          c.after = *is;
                      change.cells.push_back(std::move(c));
                  });
        // The same zoom on both sides keeps a mere zoom change out of the diff.
        Worksheet sa = shellOf(a, 100);
        Worksheet sb = shellOf(b, 100);
        if (!(sa == sb)) {
            change.shellBefore = std::move(sa);
            change.shellAfter = std::move(sb);
        }
        if (!change.cells.empty() || change.shellBefore)
            d.m_sheets.push_back(std::move(change));
    }
    return d;
}

void WorkbookDiff::apply(Workbook& book, bool forward) const {
    if (m_bookBefore) {
        book = forward ? *m_bookAfter : *m_bookBefore;
        return;
    }
    if (m_shellBefore) {
        const int active = book.activeSheet;
        // The sheets are set aside because the assignment replaces the whole book, and the shell
        // has none.
        std::vector<Worksheet> sheets = std::exchange(book.sheets, {});
        book = forward ? *m_shellAfter : *m_shellBefore;
        book.sheets = std::move(sheets);
        book.activeSheet = active;
    }
    for (const SheetChange& change : m_sheets) {
        if (change.sheet >= book.sheetCount())
            continue;
        Worksheet& ws = book.sheet(change.sheet);
        if (change.shellBefore) {
            const int zoom = ws.zoom;
            Worksheet::CellMap cells = ws.takeCells();
            ws = forward ? *change.shellAfter : *change.shellBefore;
            ws.putCells(std::move(cells));
            ws.zoom = zoom;
        }
        // An empty value means the cell did not exist on that side, so undoing a newly added cell
        // clears it.
        for (const CellChange& c : change.cells) {
            const auto& value = forward ? c.after : c.before;
            const int row = Worksheet::rowOf(c.key);
            const int column = Worksheet::columnOf(c.key);
            if (value)
                ws.setCell(row, column, *value);
            else
                ws.clearCell(row, column);
        }
    }
}

// Also true for a diff with no changes at all.
bool WorkbookDiff::cellsOnly() const {
    if (m_bookBefore || m_shellBefore)
        return false;
    for (const SheetChange& change : m_sheets)
        if (change.shellBefore)
            return false;
    return true;
}

// Visits nothing when whole books were stored, since no cell changes are recorded then.
void WorkbookDiff::forEachCell(
    const std::function<void(int sheet, int row, int column)>& visit) const {
    for (const SheetChange& change : m_sheets)
        for (const CellChange& c : change.cells)
            visit(change.sheet, Worksheet::rowOf(c.key), Worksheet::columnOf(c.key));
}
