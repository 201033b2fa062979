// The workbook LibreOffice saved must recalculate here to LibreOffice's
// values, except where Excel (the format's owner) computes otherwise.
#include "sheet/sheetdocument.h"
#include "workbook/workbook.h"
#include "workbook/xls/xlsreader.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

const QString kFixture = QStringLiteral(VERIFEX_TEST_DATA "/new_functions_calc.xls");

// The formula cells of the fixture (make_new_functions.py lists them).
// Where LibreOffice and Excel disagree, the value here is Excel's:
// booleans in a range are no numbers for Excel, LibreOffice counts them.
//   J29 SUM($B:$C)   Excel 23, LibreOffice 26 (C1:C5 holds three TRUE)
//   J33 SUM(C1:C5)   Excel 0, LibreOffice 3
//   J34 COUNT(C1:C5) Excel 0, LibreOffice 5
// Every other cell takes the value LibreOffice saved with it.
struct Excel {
    int row, column;
    CellValue value;
};
const std::vector<Excel> kExcelDiffers = {
    {28, 9, CellValue::ofNumber(23)},
    {32, 9, CellValue::ofNumber(0)},
    {33, 9, CellValue::ofNumber(0)},
};

bool same(const CellValue& a, const CellValue& b) {
    if (a.type == CellValue::Type::Number && b.type == CellValue::Type::Number)
        return std::fabs(a.number - b.number) <= 1e-12 * std::max(1.0, std::fabs(b.number));
    return a == b;
}

TEST(NewFunctionsFile, RecalculatesToLibreOfficesValuesOrExcels) {
    QString error;
    auto book = XlsReader::read(kFixture, &error);
    ASSERT_TRUE(book) << error.toStdString();
    Worksheet& ws = book->sheet(0);
    // The values LibreOffice saved with the formulas, then ours.
    std::map<std::pair<int, int>, CellValue> expected;
    for (const auto& [key, cell] : ws.cells())
        if (cell.isFormula())
            expected[{Worksheet::rowOf(key), Worksheet::columnOf(key)}] = cell.value;
    ASSERT_GE(expected.size(), 60u);
    for (const Excel& e : kExcelDiffers)
        expected[{e.row, e.column}] = e.value;
    // Nothing left from the file: every value is worked out here.
    for (const auto& [at, value] : expected)
        ws.cellAt(at.first, at.second).value = CellValue::ofText(QStringLiteral("?"));

    SheetDocument doc(*book);
    doc.recalculate();
    for (const auto& [at, value] : expected) {
        const SheetCell* cell = ws.cell(at.first, at.second);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(same(cell->value, value))
            << cell->formula.toStdString() << " at " << at.first << "," << at.second << ": got "
            << cell->value.toText().toStdString() << ", expected " << value.toText().toStdString();
    }

    // Edited, the filled-down columns and the lookups follow.
    ASSERT_TRUE(doc.setInput(0, 2, 1, QStringLiteral("9")));           // Carla: 9
    EXPECT_TRUE(same(ws.cell(2, 3)->value, CellValue::ofNumber(18)));  // D3 = B3*2
    EXPECT_TRUE(same(ws.cell(2, 5)->value, CellValue::ofNumber(1)));   // RANK
    EXPECT_TRUE(same(ws.cell(0, 9)->value, CellValue::ofNumber(9)));   // VLOOKUP
    EXPECT_TRUE(same(ws.cell(10, 9)->value, CellValue::ofNumber(7)));  // LARGE(,2)
    EXPECT_TRUE(same(ws.cell(27, 9)->value, CellValue::ofNumber(27))); // SUM(B:B)
    EXPECT_TRUE(same(ws.cell(28, 9)->value, CellValue::ofNumber(27))); // SUM($B:$C)
}

} // namespace
