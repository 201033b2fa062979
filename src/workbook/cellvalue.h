#pragma once

#include <QString>

// What a cell holds, what a formula gives or last gave: nothing, a number, a
// text, a boolean or an error. The error codes are those the workbook file
// stores.
struct CellValue {
    enum class Type : quint8 { Empty, Number, Text, Boolean, Error };
    // The error codes of the file format.
    enum Error : quint8 {
        Null = 0x00,  // #NULL!
        Div0 = 0x07,  // #DIV/0!
        Value = 0x0F, // #VALUE!
        Ref = 0x17,   // #REF!
        Name = 0x1D,  // #NAME?
        Num = 0x24,   // #NUM!
        NA = 0x2A,    // #N/A
        // Formulas that read one another in a circle: not a code of the
        // file, which stores it as #REF!.
        Circular = 0xFF, // #CIRC!
    };

    Type type = Type::Empty;
    double number = 0;
    QString text;
    bool boolean = false;
    quint8 error = 0;

    static CellValue ofNumber(double v) {
        CellValue c;
        c.type = Type::Number;
        c.number = v;
        return c;
    }
    static CellValue ofText(QString t) {
        CellValue c;
        c.type = Type::Text;
        c.text = std::move(t);
        return c;
    }
    static CellValue ofBoolean(bool b) {
        CellValue c;
        c.type = Type::Boolean;
        c.boolean = b;
        return c;
    }
    static CellValue ofError(quint8 code) {
        CellValue c;
        c.type = Type::Error;
        c.error = code;
        return c;
    }

    bool isEmpty() const { return type == Type::Empty; }
    bool isError() const { return type == Type::Error; }
    bool isNumber() const { return type == Type::Number; }
    bool isText() const { return type == Type::Text; }
    bool isBoolean() const { return type == Type::Boolean; }

    // The value as the "&" operator joins it: numbers with up to 15
    // significant digits and "." as point, TRUE/FALSE, errors by their text.
    QString toText() const;

    // "#DIV/0!" for Div0, "#CIRC!" for Circular; empty for a code the
    // format does not know.
    static QString errorText(quint8 code);
    // The code a file stores for an error.
    static quint8 fileCode(quint8 code) { return code == Circular ? quint8(Ref) : code; }
    // The code of an error text (any case), or -1.
    static int errorCode(const QString& text);
    // A number in the form "&" and the formula texts use: 0.3, 1E+20.
    static QString numberText(double v);

    friend bool operator==(const CellValue& a, const CellValue& b) {
        if (a.type != b.type)
            return false;
        switch (a.type) {
        case Type::Empty:
            return true;
        case Type::Number:
            return a.number == b.number;
        case Type::Text:
            return a.text == b.text;
        case Type::Boolean:
            return a.boolean == b.boolean;
        case Type::Error:
            return a.error == b.error;
        }
        return false;
    }
};
