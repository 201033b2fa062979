#include "formula/formularefs.h"

#include <gtest/gtest.h>

namespace {

int sheetIndex(const QString& name) {
    if (name.compare(u"Foglio1", Qt::CaseInsensitive) == 0)
        return 0;
    if (name.compare(u"Foglio2", Qt::CaseInsensitive) == 0)
        return 1;
    return -1;
}

TEST(FormulaRefs, FollowInsertedAndDeletedLines) {
    using formularefs::LineEdit;
    const LineEdit rows2at3{0, true, 2, 2};       // two rows before row 3
    const LineEdit delRow3{0, true, 2, -1};       // row 3 deleted
    const LineEdit delRows2to4{0, true, 1, -3};   // rows 2..4 deleted
    const LineEdit colAtB{0, false, 1, 1};        // one column before B
    const LineEdit delColB{0, false, 1, -1};      // column B deleted
    const LineEdit otherSheet{1, true, 0, 5};     // rows on Foglio2
    const LineEdit cellsInA{0, true, 2, 1, 0, 0}; // cells shifted down in column A only
    const struct {
        const char* formula;
        int sheet;
        LineEdit edit;
        const char* expected;
    } cases[] = {
        {"A1+A3*2", 0, rows2at3, "A1+A5*2"},
        {"$A$3+A$3+$A3", 0, rows2at3, "$A$5+A$5+$A5"}, // "$" does not hold a moving cell
        {"SUM(A1:A9)", 0, rows2at3, "SUM(A1:A11)"},    // grows when lines go inside
        {"SUM(A3:A9)", 0, rows2at3, "SUM(A5:A11)"},
        {"SUM(A9:A1)", 0, rows2at3, "SUM(A11:A1)"}, // corners kept in their order
        {"A2", 0, rows2at3, "A2"},
        {"A1+A3", 0, delRow3, "A1+#REF!"},
        {"A4", 0, delRow3, "A3"},
        {"SUM(A1:A9)", 0, delRow3, "SUM(A1:A8)"},
        {"SUM(A3:A3)", 0, delRow3, "SUM(#REF!)"},
        {"SUM(A3:B3)+1", 0, delRow3, "SUM(#REF!)+1"},
        {"SUM(A3:A9)", 0, delRows2to4, "SUM(A2:A6)"},
        {"SUM(A1:A3)", 0, delRows2to4, "SUM(A1:A1)"},
        {"B1&\"B1\"", 0, colAtB, "C1&\"B1\""}, // texts are not references
        {"SUM(A1:C1)", 0, colAtB, "SUM(A1:D1)"},
        {"B1+C1", 0, delColB, "#REF!+B1"},
        {"IV1", 0, colAtB, "#REF!"}, // pushed off the sheet
        {"SUM(A1:IV1)", 0, colAtB, "SUM(A1:IV1)"},
        {"Foglio2!A3+A3", 0, otherSheet, "Foglio2!A8+A3"},
        {"A3", 1, otherSheet, "A8"},
        {"'Foglio2'!A1:B2", 0, otherSheet, "'Foglio2'!A6:B7"},
        {"Foglio9!A3", 0, rows2at3, "Foglio9!A3"},
        {"A3+B3", 0, cellsInA, "A4+B3"},
        {"SUM(A3:B3)", 0, cellsInA, "SUM(A3:B3)"}, // reaches outside the band
        {"SUM(A1:A9)", 0, cellsInA, "SUM(A1:A10)"},
        {"Totale+ SUM( A3 )", 0, rows2at3, "Totale+ SUM( A5 )"},
        {"1+", 0, rows2at3, "1+"}, // does not read: left alone
        // whole columns keep every row and follow their columns
        {"SUM(A:A)", 0, rows2at3, "SUM(A:A)"},
        {"SUM(A:A)", 0, LineEdit{0, true, 0, 3}, "SUM(A:A)"},
        {"SUM($B:C)", 0, colAtB, "SUM($C:D)"},
        {"SUM(B:B)+A1", 0, delColB, "SUM(#REF!)+A1"},
        {"SUM(A:C)", 0, delColB, "SUM(A:B)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formularefs::adjust(QString::fromUtf8(c.formula), c.sheet, c.edit, sheetIndex)
                      .toStdString(),
                  c.expected)
            << c.formula;
}

TEST(FormulaRefs, MoveRelativePartsWhenCopied) {
    const struct {
        const char* formula;
        int rows;
        int columns;
        const char* expected;
    } cases[] = {
        {"A1+B2", 1, 0, "A2+B3"},
        {"$A$1+A$1+$A1", 2, 2, "$A$1+C$1+$A3"},
        {"SUM(A1:A3)", 0, 1, "SUM(B1:B3)"},
        {"SUM(A$1:A1)", 4, 0, "SUM(A$1:A5)"},
        {"A1", -1, 0, "#REF!"},
        {"Foglio2!B2*2", -1, -1, "Foglio2!A1*2"},
        {"\"A1\"&A1", 1, 1, "\"A1\"&B2"},
        {"SUM(A:A)+SUM($B:B)", 5, 1, "SUM(B:B)+SUM($B:C)"}, // whole columns: rows stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            formularefs::offset(QString::fromUtf8(c.formula), c.rows, c.columns).toStdString(),
            c.expected)
            << c.formula;
}

} // namespace
