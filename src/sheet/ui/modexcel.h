#pragma once

#include <QString>

class FrmExcel;

// The file commands of the spreadsheet editor (new, open, save, save as)
// and its clipboard and clearing commands, as the menus call them.
namespace mod_excel {

void NewWorkbook(FrmExcel& f);
void OpenWorkbook(FrmExcel& f, const QString& path);
void SaveWorkbook(FrmExcel& f);
// 2 when the dialog did not complete or the teacher stopped the save over
// formulas the file cannot hold, else 0.
int SaveWorkbookAs(FrmExcel& f);
void ClearAll(FrmExcel& f);
void CopyCells(FrmExcel& f);
void CutCells(FrmExcel& f);
void PasteCells(FrmExcel& f);
// The formatting toolbar's bold, italic, underline and alignment buttons,
// and the font boxes, set from the active cell.
void RefreshFormatButtons(FrmExcel& f);
void RefreshFontBoxes(FrmExcel& f);

} // namespace mod_excel
