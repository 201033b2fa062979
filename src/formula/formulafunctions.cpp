/*
 * Holds two constant tables, one of function names with argument limits and Id, one pairing
 * English with Italian spellings, and looks names up in them. The first table is keyed by English
 * names alone, so an Italian name has to pass through englishName before find can match it;
 * italianName goes the opposite way. The two tables are joined by the English spelling and nothing
 * else. The lookups compare exactly, case included, and change no state.
 */
#include "formula/formulafunctions.h"

#include <utility>

namespace formulafunctions {

namespace {

// The columns follow the field order of Spec: ROUND with 2, 2 takes exactly two arguments, IF with
// 1, 3 takes one to three. A name that also has a row in kItalian must be spelled the same there,
// or its Italian form would translate to a name that find does not know.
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
    {"VLOOKUP", 3, 4, Id::VLookup},
    {"HLOOKUP", 3, 4, Id::HLookup},
    {"INDEX", 2, 3, Id::Index},
    {"MATCH", 2, 3, Id::Match},
    {"SUMIF", 2, 3, Id::SumIf},
    {"COUNTIF", 2, 2, Id::CountIf},
    {"AVERAGEIF", 2, 3, Id::AverageIf},
    {"RANK", 2, 3, Id::Rank},
    {"LARGE", 2, 2, Id::Large},
    {"SMALL", 2, 2, Id::Small},
    {"STDEV", 1, -1, Id::StDev},
    {"VAR", 1, -1, Id::Var},
    {"ISNA", 1, 1, Id::IsNa},
    {"NA", 0, 0, Id::Na},
    {"IFERROR", 2, 2, Id::IfError},
    {"ROW", 0, 1, Id::Row},
    {"COLUMN", 0, 1, Id::Column},
    {"TODAY", 0, 0, Id::Today},
    {"NOW", 0, 0, Id::Now},
    {"DATE", 3, 3, Id::Date},
    {"YEAR", 1, 1, Id::Year},
    {"MONTH", 1, 1, Id::Month},
    {"DAY", 1, 1, Id::Day},
    {"TEXT", 2, 2, Id::Text},
};

// English and Italian spellings.
constexpr std::pair<const char*, const char*> kItalian[] = {
    {"SUM", "SOMMA"},
    {"AVERAGE", "MEDIA"},
    {"COUNT", "CONTA.NUMERI"},
    {"COUNTA", "CONTA.VALORI"},
    {"COUNTBLANK", "CONTA.VUOTE"},
    {"PRODUCT", "PRODOTTO"},
    {"MEDIAN", "MEDIANA"},
    {"ROUND", "ARROTONDA"},
    {"ROUNDUP", "ARROTONDA.PER.ECC"},
    {"ROUNDDOWN", "ARROTONDA.PER.DIF"},
    {"TRUNC", "TRONCA"},
    {"ABS", "ASS"},
    {"SIGN", "SEGNO"},
    {"MOD", "RESTO"},
    {"SQRT", "RADQ"},
    {"POWER", "POTENZA"},
    {"PI", "PI.GRECO"},
    {"IF", "SE"},
    {"AND", "E"},
    {"OR", "O"},
    {"NOT", "NON"},
    {"TRUE", "VERO"},
    {"FALSE", "FALSO"},
    {"LEN", "LUNGHEZZA"},
    {"CONCATENATE", "CONCATENA"},
    {"UPPER", "MAIUSC"},
    {"LOWER", "MINUSC"},
    {"LEFT", "SINISTRA"},
    {"RIGHT", "DESTRA"},
    {"MID", "STRINGA.ESTRAI"},
    {"TRIM", "ANNULLA.SPAZI"},
    {"VALUE", "VALORE"},
    {"REPT", "RIPETI"},
    {"EXACT", "IDENTICO"},
    {"ISBLANK", "VAL.VUOTO"},
    {"ISNUMBER", "VAL.NUMERO"},
    {"ISTEXT", "VAL.TESTO"},
    {"ISERROR", "VAL.ERRORE"},
    {"VLOOKUP", "CERCA.VERT"},
    {"HLOOKUP", "CERCA.ORIZZ"},
    {"INDEX", "INDICE"},
    {"MATCH", "CONFRONTA"},
    {"SUMIF", "SOMMA.SE"},
    {"COUNTIF", "CONTA.SE"},
    {"AVERAGEIF", "MEDIA.SE"},
    {"RANK", "RANGO"},
    {"LARGE", "GRANDE"},
    {"SMALL", "PICCOLO"},
    {"STDEV", "DEV.ST"},
    {"ISNA", "VAL.NON.DISP"},
    {"NA", "NON.DISP"},
    {"IFERROR", "SE.ERRORE"},
    {"ROW", "RIF.RIGA"},
    {"COLUMN", "RIF.COLONNA"},
    {"TODAY", "OGGI"},
    {"NOW", "ADESSO"},
    {"DATE", "DATA"},
    {"YEAR", "ANNO"},
    {"MONTH", "MESE"},
    {"DAY", "GIORNO"},
    {"TEXT", "TESTO"},
};

} // namespace

const Spec* find(const QString& name) {
    // A linear scan. The result points into the constant table, so it stays valid for the whole
    // run and the caller must not free it.
    for (const Spec& s : kSpecs)
        if (name == QLatin1String(s.name))
            return &s;
    // Lower case and Italian spellings end here as well: "sum" and "SOMMA" both give nullptr.
    return nullptr;
}

QString englishName(const QString& upperName) {
    // SOMMA gives SUM, while SUM matches nothing in the Italian column and falls through
    // unchanged. This works because no Italian spelling in the table is also an English name in
    // kSpecs; a new row must keep that so, since the tokenizer sends both spellings through here.
    for (const auto& [english, italian] : kItalian)
        if (upperName == QLatin1String(italian))
            return QLatin1String(english);
    return upperName;
}

QString italianName(const QString& englishName) {
    // MIN, MAX, INT and VAR have no row in the table and so keep their English name.
    for (const auto& [english, italian] : kItalian)
        if (englishName == QLatin1String(english))
            return QLatin1String(italian);
    return englishName;
}

} // namespace formulafunctions
