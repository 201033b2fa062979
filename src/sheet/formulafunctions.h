#pragma once

#include <QString>

// The functions this program evaluates, with their number of arguments.
// Names not listed here are still read (a file may name any function) and
// give #NAME? when evaluated.
namespace formulafunctions {

enum class Id {
    Sum,
    Average,
    Min,
    Max,
    Count,
    CountA,
    CountBlank,
    Product,
    Median,
    Round,
    RoundUp,
    RoundDown,
    Int,
    Trunc,
    Abs,
    Sign,
    Mod,
    Sqrt,
    Power,
    Pi,
    If,
    And,
    Or,
    Not,
    True,
    False,
    Len,
    Concatenate,
    Upper,
    Lower,
    Left,
    Right,
    Mid,
    Trim,
    Value,
    Rept,
    Exact,
    IsBlank,
    IsNumber,
    IsText,
    IsError,
};

struct Spec {
    const char* name;
    int minArgs;
    int maxArgs; // -1: up to 30, the file's limit
    Id id;
};

// The function with this name (upper case), or nullptr.
const Spec* find(const QString& name);

} // namespace formulafunctions
