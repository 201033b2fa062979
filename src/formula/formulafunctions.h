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
    VLookup,
    HLookup,
    Index,
    Match,
    SumIf,
    CountIf,
    AverageIf,
    Rank,
    Large,
    Small,
    StDev,
    Var,
    IsNa,
    Na,
    IfError,
    Row,
    Column,
    Today,
    Now,
    Date,
    Year,
    Month,
    Day,
    Text,
};

struct Spec {
    const char* name;
    int minArgs;
    int maxArgs; // -1: up to 30, the file's limit
    Id id;
};

// The function with this name (upper case), or nullptr.
const Spec* find(const QString& name);

// Function names as the Italian editions of spreadsheet programs spell
// them (SOMMA, CERCA.VERT, SE): a formula is typed and shown with these,
// and kept and saved with the English ones. Names without an Italian
// spelling come back as given.
QString englishName(const QString& upperName);
QString italianName(const QString& englishName);

} // namespace formulafunctions
