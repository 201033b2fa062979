#pragma once

#include <QString>

// A reference as a formula writes it: one cell or a block, optionally on
// another sheet, each row and column relative or absolute ("$").
struct FormulaRef {
    bool hasSheet = false;
    QString sheet;       // the sheet's name, unquoted
    QString sheetPrefix; // the prefix as written, "!" included: 'Classe 3A'!
    int row1 = 0;
    int column1 = 0;
    int row2 = 0;
    int column2 = 0;
    bool absRow1 = false;
    bool absColumn1 = false;
    bool absRow2 = false;
    bool absColumn2 = false;
    bool isArea = false;
    // Whole columns, "B:D": rows 1 to the last, which no edit of rows moves.
    bool wholeColumns = false;

    // The reference in A1 form, with its sheet prefix: Foglio2!$A$1:B9.
    QString toText() const;

    friend bool operator==(const FormulaRef&, const FormulaRef&) = default;
};

// One piece of a formula text, with where it stands in the text.
struct FormulaToken {
    enum class Kind {
        Number,
        Text,
        Boolean,
        Error,
        Reference,
        Name,     // a defined name
        Function, // a name followed by "("
        Operator, // + - * / ^ & = <> < > <= >= %
        Open,
        Close,
        Separator, // "," or ";" between arguments
        End,
    };

    Kind kind = Kind::End;
    qsizetype pos = 0;
    qsizetype length = 0;
    double number = 0;
    QString text; // text literal, name, function name (upper case) or operator
    bool boolean = false;
    quint8 error = 0;
    FormulaRef ref;
};
