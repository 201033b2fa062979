#pragma once

#include <QLocale>
#include <QString>

class SheetComponent;
class Worksheet;
struct SharedState;

// The result of one test as a workbook sheet, columns A to G: "Voto " and the
// grade, the headings of the results grid, the counts, then one block per
// question (question, the answers when all are listed, the given answer, an
// empty row), with the widths, the page heading and the print area that make
// it fit a portrait page. It follows the results window's rules (ReviewTable)
// so the sheet and the grid always agree. Counts, points, answer numbers and
// positions are number cells a teacher can add up; the texts the student saw
// (questions, answers) stay texts exactly as written, whatever they look like.
namespace ResultsWorkbook {

// Fills the sheet, which is expected empty. Returns the last row written
// (from 1): the given-answer row of the last question, or 3 without questions.
int fillSheet(Worksheet& sheet, const SharedState& s, const QLocale& locale = QLocale::system());

// Empties the component's workbook and fills its one sheet: what the results
// window's Carica_Excel does.
void fill(SheetComponent& component, const SharedState& s,
          const QLocale& locale = QLocale::system());

// The page heading: student, class, test and date, then "Pag. &P". An "&"
// in a name is doubled so it prints as itself, and the names are shortened
// when the whole would pass the 255 characters a heading may hold.
QString pageHeading(const SharedState& s);

} // namespace ResultsWorkbook
