/*
 * Starts or resets a workbook with one sheet, and finds or adds sheets by name, ignoring case.
 */
#include "workbook/workbook.h"

Workbook::Workbook() { sheets.emplace_back(); }

int Workbook::sheetIndex(const QString& name) const {
    for (int i = 0; i < sheetCount(); ++i)
        if (sheets[std::size_t(i)].name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Worksheet& Workbook::addSheet(const QString& name) {
    QString chosen = name;
    // A name already taken is replaced, not extended: with two sheets, one called "Foglio3", the
    // new one becomes "Foglio4".
    for (int n = sheetCount() + 1; chosen.isEmpty() || sheetIndex(chosen) >= 0; ++n)
        chosen = QStringLiteral("Foglio%1").arg(n);
    sheets.emplace_back(chosen);
    return sheets.back();
}

void Workbook::clear() { *this = Workbook(); }
