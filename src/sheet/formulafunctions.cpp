/*
 * Holds the fixed table of known functions and searches it by name. An entry ties the name written
 * in a formula to the Id the evaluator switches on.
 */
#include "sheet/formulafunctions.h"

namespace formulafunctions {

namespace {

// A new function needs a row here, its Id and a case in the evaluator. The minimum counts matter:
// the evaluator reads required arguments by index without checking that they exist.
constexpr Spec kSpecs[] = {
    {"SUM", 0, -1, Id::Sum},
    {"AVERAGE", 1, -1, Id::Average},
    {"MIN", 1, -1, Id::Min},
    {"MAX", 1, -1, Id::Max},
    {"COUNT", 0, -1, Id::Count},
    {"COUNTA", 0, -1, Id::CountA},
    {"COUNTBLANK", 1, 1, Id::CountBlank},
    {"PRODUCT", 1, -1, Id::Product},
    {"MEDIAN", 1, -1, Id::Median},
    {"ROUND", 2, 2, Id::Round},
    {"ROUNDUP", 2, 2, Id::RoundUp},
    {"ROUNDDOWN", 2, 2, Id::RoundDown},
    {"INT", 1, 1, Id::Int},
    {"TRUNC", 1, 2, Id::Trunc},
    {"ABS", 1, 1, Id::Abs},
    {"SIGN", 1, 1, Id::Sign},
    {"MOD", 2, 2, Id::Mod},
    {"SQRT", 1, 1, Id::Sqrt},
    {"POWER", 2, 2, Id::Power},
    {"PI", 0, 0, Id::Pi},
    {"IF", 1, 3, Id::If},
    {"AND", 1, -1, Id::And},
    {"OR", 1, -1, Id::Or},
    {"NOT", 1, 1, Id::Not},
    {"TRUE", 0, 0, Id::True},
    {"FALSE", 0, 0, Id::False},
    {"LEN", 1, 1, Id::Len},
    {"CONCATENATE", 1, -1, Id::Concatenate},
    {"UPPER", 1, 1, Id::Upper},
    {"LOWER", 1, 1, Id::Lower},
    {"LEFT", 1, 2, Id::Left},
    {"RIGHT", 1, 2, Id::Right},
    {"MID", 3, 3, Id::Mid},
    {"TRIM", 1, 1, Id::Trim},
    {"VALUE", 1, 1, Id::Value},
    {"REPT", 2, 2, Id::Rept},
    {"EXACT", 2, 2, Id::Exact},
    {"ISBLANK", 1, 1, Id::IsBlank},
    {"ISNUMBER", 1, 1, Id::IsNumber},
    {"ISTEXT", 1, 1, Id::IsText},
    {"ISERROR", 1, 1, Id::IsError},
};

} // namespace

// Compares the name exactly, so "sum" finds nothing. The pointer leads into the constant table and
// stays valid for the whole run.
const Spec* find(const QString& name) {
    for (const Spec& s : kSpecs)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

} // namespace formulafunctions
