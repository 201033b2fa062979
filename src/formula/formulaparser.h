#pragma once

#include "formula/formulanode.h"

#include <QString>
#include <memory>

// Reads a formula text (without "=") into a tree, with the precedence of
// spreadsheet programs: negation, percent, "^", "*" "/", "+" "-", "&", then
// the comparisons; operators of one level group from the left. Functions
// this program evaluates are checked for their number of arguments; other
// names are kept and give #NAME? when evaluated.
namespace formulaparser {

// The tree, or nullptr with an Italian sentence in *error.
std::unique_ptr<FormulaNode> parse(const QString& formula, QString* error = nullptr);

// The formula as it is kept and saved: ";" between arguments becomes ",",
// function names and booleans are written in English and upper case (a
// formula may be typed with the Italian names); the rest stays as typed.
QString canonical(const QString& formula);
// A kept formula as the editor shows it: function names and booleans in
// Italian (SOMMA, VERO).
QString italian(const QString& formula);

// Nesting deeper than this is refused, so that no formula exhausts the stack.
constexpr int kMaxDepth = 100;

} // namespace formulaparser
