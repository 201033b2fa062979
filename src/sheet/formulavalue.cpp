/*
 * Builds formula values, turns them into text and compares them. The type field says which of the
 * other fields counts; the makers set that one and leave the rest at their defaults.
 */
#include "sheet/formulavalue.h"

#include <cmath>

FormulaValue FormulaValue::ofNumber(double v) {
    FormulaValue f;
    f.type = Type::Number;
    f.number = v;
    return f;
}

FormulaValue FormulaValue::ofText(QString t) {
    FormulaValue f;
    f.type = Type::Text;
    f.text = std::move(t);
    return f;
}

FormulaValue FormulaValue::ofBoolean(bool b) {
    FormulaValue f;
    f.type = Type::Boolean;
    f.boolean = b;
    return f;
}

FormulaValue FormulaValue::ofError(quint8 code) {
    FormulaValue f;
    f.type = Type::Error;
    f.error = code;
    return f;
}

// Fifteen digits hide binary noise: 0.1 + 0.2 gives "0.3". From 1E+15 upwards the exponent form is
// used.
QString FormulaValue::numberText(double v) {
    if (v == 0)
        return QStringLiteral("0"); // also for -0
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        // 1e+20 -> 1E+20, 1e-07 -> 1E-07
        s[e] = u'E';
    }
    return s;
}

// An empty value joins as no text at all, not as 0.
QString FormulaValue::toText() const {
    switch (type) {
    case Type::Empty:
        return QString();
    case Type::Number:
        return numberText(number);
    case Type::Text:
        return text;
    case Type::Boolean:
        return boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Error:
        return errorText(error);
    }
    return QString();
}

namespace {

// Pairs a code with its text; both directions of the lookup read the same list.
struct ErrorName {
    quint8 code;
    const char* text;
};

constexpr ErrorName kErrors[] = {
    {FormulaValue::Null, "#NULL!"},   {FormulaValue::Div0, "#DIV/0!"},
    {FormulaValue::Value, "#VALUE!"}, {FormulaValue::Ref, "#REF!"},
    {FormulaValue::Name, "#NAME?"},   {FormulaValue::Num, "#NUM!"},
    {FormulaValue::NA, "#N/A"},
};

} // namespace

QString FormulaValue::errorText(quint8 code) {
    for (const auto& e : kErrors)
        if (e.code == code)
            return QString::fromLatin1(e.text);
    return QString();
}

// The result is an int because 0 is a real code, that of #NULL!, so -1 has to mean not found.
int FormulaValue::errorCode(const QString& text) {
    for (const auto& e : kErrors)
        if (text.compare(QLatin1String(e.text), Qt::CaseInsensitive) == 0)
            return e.code;
    return -1;
}

// Strict equality of kind and content: an empty value differs from 0 and "a" from "A", though a
// formula's = operator takes both pairs as equal.
bool operator==(const FormulaValue& a, const FormulaValue& b) {
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case FormulaValue::Type::Empty:
        return true;
    case FormulaValue::Type::Number:
        return a.number == b.number;
    case FormulaValue::Type::Text:
        return a.text == b.text;
    case FormulaValue::Type::Boolean:
        return a.boolean == b.boolean;
    case FormulaValue::Type::Error:
        return a.error == b.error;
    }
    return false;
}
