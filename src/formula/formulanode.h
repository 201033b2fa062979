#pragma once

#include "formula/formulatoken.h"

#include <memory>
#include <vector>

// A parsed formula: a tree of constants, references, names, operators and
// function calls.
struct FormulaNode {
    enum class Kind {
        Number,
        Text,
        Boolean,
        Error,
        Reference,
        Name,
        Function,
        Negate,
        Plus, // unary "+"
        Percent,
        Binary,
        Missing, // an argument left out: IF(A1,,2)
    };
    enum class Op { Add, Subtract, Multiply, Divide, Power, Concat, Eq, Ne, Lt, Le, Gt, Ge };

    Kind kind = Kind::Missing;
    double number = 0;
    QString text; // text constant, name, or function name in upper case
    bool boolean = false;
    quint8 error = 0;
    FormulaRef ref;
    Op op = Op::Add;
    std::vector<std::unique_ptr<FormulaNode>> children;
};
