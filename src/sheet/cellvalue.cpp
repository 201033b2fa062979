/*
 * Maps the numeric codes of cell errors to their texts and back through one small table that both
 * directions search, so a new error needs only a new row.
 */
#include "sheet/cellvalue.h"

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
    for (const ErrorName& e : kErrors)
        if (e.code == code)
            return QString::fromLatin1(e.text);
    return QString();
}

int CellValue::errorCode(const QString& text) {
    for (const ErrorName& e : kErrors)
        if (text.compare(QLatin1String(e.text), Qt::CaseInsensitive) == 0)
            return e.code;
    // Codes are quint8, so -1 cannot collide with one.
    return -1;
}
