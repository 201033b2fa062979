#pragma once

#include "formula/cellsource.h"
#include "formula/formulanode.h"

#include <optional>

// Evaluates a parsed formula of one cell against the values of a source.
// Values convert as in spreadsheet programs: an empty cell is 0 or "", a
// boolean 1 or 0 in arithmetic, a text that reads as a number that number;
// anything else gives #VALUE!. An error met on the way is the result.
class FormulaEvaluator {
public:
    FormulaEvaluator(const CellSource& source, const CellKey& at);

    // The value of the formula: a block of more than one cell gives #VALUE!,
    // an empty cell 0.
    FormulaValue evaluate(const FormulaNode& formula);

    // A text as a formula reads it as a number: "12", " 3.5 ", "7,5" under a
    // locale with decimal comma. Nothing when it does not read whole.
    static std::optional<double> textToNumber(const QString& text);

private:
    struct Operand {
        FormulaValue value;
        bool isArea = false;
        FormulaArea area;
    };

    Operand eval(const FormulaNode& node);
    FormulaValue scalar(const FormulaNode& node);
    FormulaValue deref(const Operand& operand) const;
    Operand reference(const FormulaRef& ref) const;
    Operand name(const QString& name);
    FormulaValue binary(const FormulaNode& node);
    Operand function(const FormulaNode& node);

    const CellSource& m_source;
    CellKey m_at;
    int m_nameDepth = 0;
};
