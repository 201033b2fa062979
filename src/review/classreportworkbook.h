#pragma once

class ClassReport;
class ClassReportTable;
class Workbook;

// The class overview as a workbook of two sheets, "Allievi" and "Domande":
// on each the title (class, date, test), the table with numbers kept as
// numbers, and under the students the figures of the class. The heading row
// repeats on every printed page, the page heading names the class and each
// page is numbered.
class ClassReportWorkbook {
public:
    // The tables in the order given (the order the window shows).
    static Workbook build(const ClassReport& report, const ClassReportTable& students,
                          const ClassReportTable& questions);
    // The tables in their own order.
    static Workbook build(const ClassReport& report);
    // Whether every row fits on a sheet of the file (65,536 rows).
    static bool fits(const ClassReport& report);
};
