#pragma once

#include "formula/cellsource.h"

class Workbook;

// The formula engine's view of a workbook: values of cells, sheets by name,
// defined names, and the values the formulas give stored back in the cells.
class WorkbookCells : public CellSink {
public:
    explicit WorkbookCells(Workbook& book) : m_book(book) {}

    FormulaValue cellValue(const CellKey& cell) const override;
    int sheetIndex(const QString& name) const override;
    QString nameFormula(const QString& name, int sheet) const override;
    void
    visitArea(const FormulaArea& area,
              const std::function<void(const CellKey&, const FormulaValue&)>& visit) const override;
    void setFormulaValue(const CellKey& cell, const FormulaValue& value) override;

private:
    Workbook& m_book;
};
