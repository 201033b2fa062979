/*
 * A FormulaEngine can run against this class with no editor behind it: the engine reads cells,
 * areas, sheets and names from two maps and stores its results in the same map of values. Tests
 * put plain values there directly, so inputs and results are looked up alike. An absent key reads
 * as an empty value.
 */
#pragma once

#include "formula/cellsource.h"

#include <QStringList>
#include <map>

// A workbook as a plain table of values, for the formula tests.
class TableSource : public CellSink {
public:
    QStringList sheets{QStringLiteral("Foglio1"), QStringLiteral("Foglio2"),
                       QStringLiteral("Classe 3A")};
    std::map<CellKey, FormulaValue> values;
    std::map<QString, QString> names; // upper-case name -> formula
    int writes = 0;

    FormulaValue cellValue(const CellKey& cell) const override {
        const auto it = values.find(cell);
        return it == values.end() ? FormulaValue() : it->second;
    }
    int sheetIndex(const QString& name) const override {
        for (int i = 0; i < sheets.size(); ++i)
            if (sheets[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QString nameFormula(const QString& name, int) const override {
        const auto it = names.find(name.toUpper());
        return it == names.end() ? QString() : it->second;
    }
    void visitArea(
        const FormulaArea& area,
        const std::function<void(const CellKey&, const FormulaValue&)>& visit) const override {
        // Empty stored values are passed over, so a cell set to empty is visited no more than an
        // absent one.
        for (const auto& [k, v] : values)
            if (area.contains(k) && !v.isEmpty())
                visit(k, v);
    }
    void setFormulaValue(const CellKey& cell, const FormulaValue& value) override {
        values[cell] = value;
        // Counts only results stored through this method; values a test places itself leave it
        // unchanged.
        ++writes;
    }

    // "B3" on the first sheet.
    static CellKey at(const char* a1, int sheet = 0) {
        const QString s = QString::fromLatin1(a1);
        int i = 0;
        int column = 0;
        // Letters are base-26 digits without a zero, and must be upper case: "AA1" gives 1*26+1 =
        // 27, so column 26 from zero, row 0.
        while (i < s.size() && s[i].isLetter())
            column = column * 26 + (s[i++].unicode() - u'A' + 1);
        return {sheet, s.mid(i).toInt() - 1, column - 1};
    }
    void set(const char* a1, FormulaValue v, int sheet = 0) {
        values[at(a1, sheet)] = std::move(v);
    }
    FormulaValue get(const char* a1, int sheet = 0) const { return cellValue(at(a1, sheet)); }
};
