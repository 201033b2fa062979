/*
 * Lays out a class report as a workbook with one sheet for the students and one for the questions.
 * putTable gives both sheets the same frame of title, headings, rows and print settings; build
 * then adds the class figures under the students and extends the print area. Cells beyond the
 * sheet's limits are skipped silently by setValue, so fits is the way to learn beforehand whether
 * rows would be lost.
 */
#include "review/classreportworkbook.h"

#include "review/classreport.h"
#include "review/classreporttable.h"
#include "workbook/workbook.h"

#include <algorithm>

namespace {

// Rows count from 0; row 1 stays blank between title and headings, and data starts at row 3.
constexpr int kTitleRow = 0;
constexpr int kHeadingRow = 2;
// A character of the sheet's font is about 105 twips wide.
constexpr int kTwipsPerCharacter = 105;

CellFormat boldFormat() {
    CellFormat f;
    f.font.bold = true;
    return f;
}

void setValue(Worksheet& sheet, int row, int column, const NumText& v, CellFormat format = {}) {
    // An empty value creates no cell at all, so it stays blank and does not count as 0 in a
    // formula.
    if (v.isEmpty() || !Worksheet::validCell(row, column))
        return;
    SheetCell cell;
    cell.value = v.isText() ? CellValue::ofText(v.toText()) : CellValue::ofNumber(v.toDouble());
    cell.format = std::move(format);
    sheet.setCell(row, column, std::move(cell));
}

// "&" starts a code in a page heading: a literal one is doubled.
QString headingText(const QString& s) {
    QString t = s;
    t.replace(QLatin1String("&"), QLatin1String("&&"));
    return t;
}

// The table under the title; the row after its last row.
int putTable(Worksheet& sheet, const QString& title, const ClassReportTable& t) {
    setValue(sheet, kTitleRow, 0, NumText::text(title), boldFormat());
    CellFormat heading = boldFormat();
    heading.horizontal = CellFormat::HAlign::Center;
    for (int c = 0; c < t.columns.size(); ++c) {
        const ClassReportTable::Column& col = t.columns[c];
        setValue(sheet, kHeadingRow, c, NumText::text(col.heading), heading);
        const int characters =
            std::max(int(col.heading.size()) + 2, col.width / kTwipsPerCharacter);
        // Widths are set in 1/256 of a character. "Allievo" at 3000 twips gives max(9, 28) = 28
        // characters, so 7168.
        sheet.setColumnWidth(c, characters * 256);
    }
    int row = kHeadingRow + 1;
    for (const QList<NumText>& cells : t.rows) {
        for (int c = 0; c < cells.size(); ++c)
            setValue(sheet, row, c, cells[c]);
        ++row;
    }
    const int lastColumn = int(t.columns.size()) - 1;
    sheet.printTitleRows = LineSpan{kHeadingRow, kHeadingRow};
    // row is one past the last data row. With no rows it is 3, and the area ends at the heading
    // row.
    sheet.printArea = CellRange{0, 0, std::clamp(row - 1, kHeadingRow, Worksheet::kMaxRows - 1),
                                std::max(lastColumn, 0)};
    // Only the title is escaped; the &C in front must remain a code, which centres the text.
    sheet.pageHeader = QStringLiteral("&C") + headingText(title);
    sheet.pageFooter = QStringLiteral("&CPag. &P");
    sheet.frozenRows = kHeadingRow + 1;
    return row;
}

} // namespace

bool ClassReportWorkbook::fits(const ClassReport& report) {
    // For 25 students and 7 figures this is 4 + 32 = 36 rows: three above the data, one blank
    // before the figures.
    const qsizetype rows =
        kHeadingRow + 2 +
        std::max(report.students.size() + ClassReportTable::summary(report).size(),
                 report.questions.size());
    return rows <= Worksheet::kMaxRows;
}

Workbook ClassReportWorkbook::build(const ClassReport& report) {
    return build(report, ClassReportTable::students(report), ClassReportTable::questions(report));
}

Workbook ClassReportWorkbook::build(const ClassReport& report, const ClassReportTable& students,
                                    const ClassReportTable& questions) {
    const QString title = ClassReportTable::title(report);
    Workbook book;
    Worksheet& first = book.sheet(0);
    first.setName(QStringLiteral("Allievi"));
    int row = putTable(first, title, students) + 1;
    // The figures of the class under the students, label beside value.
    for (const auto& [label, value] : ClassReportTable::summary(report)) {
        setValue(first, row, 1, NumText::text(label), boldFormat());
        setValue(first, row, 2, value);
        ++row;
    }
    // putTable ended the print area at the last student; this moves it to the last figure, so it
    // must come after putTable.
    first.printArea->lastRow = std::min(row, Worksheet::kMaxRows) - 1;

    // Work on first is finished by now, as adding a sheet may invalidate references to earlier
    // ones.
    Worksheet& second = book.addSheet(QStringLiteral("Domande"));
    putTable(second, title, questions);
    second.page.landscape = true;
    return book;
}
