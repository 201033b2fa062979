#pragma once

#include "formula/formulatoken.h"

#include <QString>
#include <vector>

// Cuts a formula text (without "=") into tokens. A reference is one token,
// sheet prefix and ":" included, so that the parser and the reference
// adjustments see it whole.
namespace formulalexer {

// The tokens, ending with an End token; on a character that begins no
// token, nothing and an Italian sentence in *error.
bool tokenize(const QString& formula, std::vector<FormulaToken>* tokens, QString* error);

// "A".."IV" for columns 0..255; "" outside.
QString columnName(int column);

// The largest rows and columns a reference may name, counted from 0.
constexpr int kLastRow = 65535;
constexpr int kLastColumn = 255;

} // namespace formulalexer
