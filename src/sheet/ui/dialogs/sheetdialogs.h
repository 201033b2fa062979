#pragma once

class SheetControl;

// The dialogs of the sheet that the editor's menus open. Each is a real
// dialog in Italian that does what its name says to the active sheet, or
// nothing when cancelled. The 32-bit arguments are kept for the callers;
// 2147483647 stands for the whole selection.
namespace sheetdialogs {

void ShowDeleteDialog(SheetControl& ss);
void ShowInsertDialog(SheetControl& ss);
void ShowFindDialog(SheetControl& ss);
void ShowReplaceDialog(SheetControl& ss);
void ShowGoToDialog(SheetControl& ss);
void ShowSortDialog(SheetControl& ss);
void ShowPageSetupDialog(SheetControl& ss);
void ShowDefineNameDialog(SheetControl& ss);
void ShowDefaultFontDialog(SheetControl& ss);
void ShowColumnWidthDialog(SheetControl& ss);
void ShowDefaultWidthDialog(SheetControl& ss);
void ShowRowHeightDialog(SheetControl& ss);
void ShowDefaultHeightDialog(SheetControl& ss);
void ShowFormatCellsDialog(SheetControl& ss, int which);
void ShowOptionsDialog(SheetControl& ss, int which);
void ShowSheetPropertiesDialog(SheetControl& ss, int which, bool flag);
// The selected drawing objects; the first one's values start the dialog.
void ShowFormatObjectDialog(SheetControl& ss, int which);

} // namespace sheetdialogs
