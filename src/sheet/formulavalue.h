#pragma once

#include <QString>

// What a formula gives, or what a cell holds as a formula sees it: nothing,
// a number, a text, a boolean or an error. The error codes are those the
// workbook file stores, so a value moves between the two without a table.
struct FormulaValue {
    enum class Type : quint8 { Empty, Number, Text, Boolean, Error };
    enum Error : quint8 {
        Null = 0x00,  // #NULL!
        Div0 = 0x07,  // #DIV/0!
        Value = 0x0F, // #VALUE!
        Ref = 0x17,   // #REF!
        Name = 0x1D,  // #NAME?
        Num = 0x24,   // #NUM!
        NA = 0x2A,    // #N/A
    };

    Type type = Type::Empty;
    double number = 0;
    QString text;
    bool boolean = false;
    quint8 error = 0;

    static FormulaValue ofNumber(double v);
    static FormulaValue ofText(QString t);
    static FormulaValue ofBoolean(bool b);
    static FormulaValue ofError(quint8 code);

    bool isEmpty() const { return type == Type::Empty; }
    bool isError() const { return type == Type::Error; }
    bool isNumber() const { return type == Type::Number; }
    bool isText() const { return type == Type::Text; }
    bool isBoolean() const { return type == Type::Boolean; }

    // The value as the "&" operator joins it: numbers with up to 15
    // significant digits and "." as point, TRUE/FALSE, errors by their text.
    QString toText() const;

    // "#DIV/0!" for Div0; empty for a code the file format does not know.
    static QString errorText(quint8 code);
    // The code of an error text (any case), or -1.
    static int errorCode(const QString& text);
    // A number in the form "&" and the formula texts use: 0.3, 1E+20.
    static QString numberText(double v);

    friend bool operator==(const FormulaValue& a, const FormulaValue& b);
};
