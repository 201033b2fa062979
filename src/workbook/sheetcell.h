#pragma once

#include "workbook/cellformat.h"
#include "workbook/cellvalue.h"

// One cell of a sheet: a value, or a formula with the value it last gave,
// and its format. The formula is kept as text without the leading "=", in
// the file-neutral syntax: English function names, "," between arguments,
// "." as decimal point (SUM(A1:A3)/2).
struct SheetCell {
    CellValue value;
    QString formula; // empty: not a formula
    CellFormat format;

    bool isFormula() const { return !formula.isEmpty(); }

    friend bool operator==(const SheetCell& a, const SheetCell& b) {
        return a.value == b.value && a.formula == b.formula && a.format == b.format;
    }
};
