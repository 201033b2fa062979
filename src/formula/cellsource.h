#pragma once

#include "formula/cellkey.h"
#include "formula/formulaarea.h"
#include "formula/formulavalue.h"

#include <QString>
#include <functional>

// What the formulas read of a workbook, and nothing more: the value of a
// cell, the sheets by name and the defined names. The workbook model, and a
// plain table in the tests, answer through it.
class CellSource {
public:
    virtual ~CellSource() = default;

    // The value of a cell; for a formula cell, the value it last gave.
    virtual FormulaValue cellValue(const CellKey& cell) const = 0;
    // The sheet with this name (ignoring case), or -1.
    virtual int sheetIndex(const QString& name) const = 0;
    // The formula text (without "=") a name stands for, on the given sheet
    // first and then for the whole workbook; empty when the name is unknown.
    virtual QString nameFormula(const QString& name, int sheet) const {
        Q_UNUSED(name);
        Q_UNUSED(sheet);
        return QString();
    }
    // Calls visit for every cell of the area that is not empty, in any
    // order. The default walks the whole area; a sparse model does better.
    virtual void
    visitArea(const FormulaArea& area,
              const std::function<void(const CellKey&, const FormulaValue&)>& visit) const {
        for (int r = area.firstRow; r <= area.lastRow; ++r)
            for (int c = area.firstColumn; c <= area.lastColumn; ++c) {
                const CellKey k{area.sheet, r, c};
                const FormulaValue v = cellValue(k);
                if (!v.isEmpty())
                    visit(k, v);
            }
    }
};

// A source that also takes the values the formulas give.
class CellSink : public CellSource {
public:
    virtual void setFormulaValue(const CellKey& cell, const FormulaValue& value) = 0;
};
