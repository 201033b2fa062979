/*
 * Gives the formula engine access to a workbook by sheet index and cell position. It holds just a
 * reference, so the workbook must outlive it, and changes to the book are seen at once.
 */
#include "workbook/workbookcells.h"

#include "workbook/workbook.h"

FormulaValue WorkbookCells::cellValue(const CellKey& k) const {
    if (k.sheet < 0 || k.sheet >= m_book.sheetCount())
        return FormulaValue::ofError(FormulaValue::Ref);
    // A cell that is not stored reads as a default value; only a sheet index out of range gives a
    // reference error.
    const SheetCell* c = m_book.sheet(k.sheet).cell(k.row, k.column);
    return c ? c->value : FormulaValue();
}

int WorkbookCells::sheetIndex(const QString& name) const { return m_book.sheetIndex(name); }

QString WorkbookCells::nameFormula(const QString& name, int sheet) const {
    // A name belonging to the sheet wins over one for the whole workbook wherever it stands in the
    // list, so the latter is only remembered until the end.
    QString global;
    for (const DefinedName& n : m_book.names) {
        if (n.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (n.sheet == sheet)
            return n.formula;
        if (n.sheet < 0)
            global = n.formula;
    }
    return global;
}

void WorkbookCells::visitArea(
    const FormulaArea& area,
    const std::function<void(const CellKey&, const FormulaValue&)>& visit) const {
    if (area.sheet < 0 || area.sheet >= m_book.sheetCount())
        return;
    const Worksheet& ws = m_book.sheet(area.sheet);
    const auto& cells = ws.cells();
    // The cells sit row by row in the map: walk each row's stretch.
    for (int r = area.firstRow; r <= area.lastRow; ++r) {
        auto it = cells.lower_bound(Worksheet::key(r, area.firstColumn));
        const auto end = cells.upper_bound(Worksheet::key(r, area.lastColumn));
        // No cell follows in the map, so the remaining rows are empty too.
        if (it == cells.end())
            break;
        // The loop adds one again, hence the minus one: if the next cell is in row 900, r becomes
        // 899 and then 900.
        if (Worksheet::rowOf(it->first) > r) {
            // Jump to the next row that holds anything.
            r = Worksheet::rowOf(it->first) - 1;
            continue;
        }
        for (; it != end; ++it)
            if (!it->second.value.isEmpty())
                visit({area.sheet, r, Worksheet::columnOf(it->first)}, it->second.value);
    }
}

void WorkbookCells::setFormulaValue(const CellKey& k, const FormulaValue& value) {
    if (k.sheet < 0 || k.sheet >= m_book.sheetCount())
        return;
    Worksheet& ws = m_book.sheet(k.sheet);
    if (!Worksheet::validCell(k.row, k.column))
        return;
    // Only the value is replaced; the cell keeps its formula and format.
    ws.cellAt(k.row, k.column).value = value;
}
