/*
 * Converts cell values to text, and error texts to codes, through one table searched both ways.
 * Circular stays outside that table, so "#CIRC!" can be written but errorCode returns -1 for it.
 */
#include "workbook/cellvalue.h"

namespace {
struct ErrorName {
    quint8 code;
    const char* text;
};
constexpr ErrorName kErrors[] = {
    {CellValue::Null, "#NULL!"}, {CellValue::Div0, "#DIV/0!"}, {CellValue::Value, "#VALUE!"},
    {CellValue::Ref, "#REF!"},   {CellValue::Name, "#NAME?"},  {CellValue::Num, "#NUM!"},
    {CellValue::NA, "#N/A"},
};
} // namespace

QString CellValue::errorText(quint8 code) {
    if (code == Circular)
        return QStringLiteral("#CIRC!");
    for (const ErrorName& e : kErrors)
        if (e.code == code)
            return QString::fromLatin1(e.text);
    return QString();
}

int CellValue::errorCode(const QString& text) {
    for (const ErrorName& e : kErrors)
        if (text.compare(QLatin1String(e.text), Qt::CaseInsensitive) == 0)
            return e.code;
    return -1;
}

QString CellValue::numberText(double v) {
    if (v == 0)
        return QStringLiteral("0"); // also for -0
    // Fifteen digits hide binary rounding: 0.1 + 0.2 reads 0.3, not 0.30000000000000004.
    // QString::number ignores the locale, so the point stays ".".
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        // 1e+20 -> 1E+20, 1e-07 -> 1E-07
        s[e] = u'E';
    }
    return s;
}

QString CellValue::toText() const {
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
    // Reached only if type holds a value outside the enum.
    return QString();
}
