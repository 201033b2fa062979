#pragma once

#include <QString>
#include <QtGlobal>

// The number-or-text value the shared state is made of. It holds nothing,
// a boolean, a 16/32-bit whole number, a double or a text, and converts on
// use. Compared with a number it compares numerically; a text that reads as
// a number compares as that number.
class NumText {
public:
    enum class Kind { Empty, Bool, Int16, Int32, Double, Text };

    NumText() = default;
    static NumText boolean(bool b);
    static NumText int16(qint16 v);
    static NumText int32(qint32 v);
    static NumText number(double v);
    static NumText text(const QString& t);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isNumber() const;
    // A number, or a text that reads entirely as a number (blanks around allowed).
    bool readsAsNumber() const;

    // Empty reads as 0, true as -1; a text that is not a number reads as 0
    // and clears *ok.
    double toDouble(bool* ok = nullptr) const;
    // Rounded halves to even; clears *ok (and gives 0) outside the 16-bit range
    // or for a text that is not a number.
    qint16 toInt16(bool* ok = nullptr) const;
    bool toBool() const { return toDouble() != 0.0; }
    // Numbers in their shortest form with "." as decimal point, no leading blank.
    QString toText() const;

    bool equals(double v) const;
    bool operator==(const NumText& other) const;

private:
    Kind m_kind = Kind::Empty;
    double m_number = 0.0;
    QString m_text;
};
