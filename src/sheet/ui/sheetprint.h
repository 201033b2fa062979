#pragma once

class QPainter;
class Printer;
class SheetControl;

// Printing the active sheet of the editor: on the printer, after the
// printer dialog when asked, or in a preview. The sheet's page set-up
// gives the paper, orientation, margins and heading ("&P" for the page).
namespace sheetprint {

// False when there is nothing to print or the dialog was cancelled.
bool PrintSheet(SheetControl& ss, bool showDialog);
void ShowPrintPreview(SheetControl& ss);
// Draws every page on the printer; the number of pages drawn.
int render(SheetControl& ss, Printer& printer);

} // namespace sheetprint
