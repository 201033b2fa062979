/*
 * Opens the sheet's modal dialogs and carries out what the user accepts. The usual path is to read
 * starting values from the active sheet or the workbook, run the dialog on the stack, return at
 * once on cancel, and then apply the result through the SheetControl or directly to the data.
 * Where the data is changed directly, the function itself records the step and, for changes that
 * reach the whole view, resets the document. Selections count rows and columns from 1 while the
 * sheet's own cells count from 0, hence the conversions by one.
 */
#include "sheet/ui/dialogs/sheetdialogs.h"

#include "core/ui.h"
#include "sheet/ui/dialogs/definenamedialog.h"
#include "sheet/ui/dialogs/finddialog.h"
#include "sheet/ui/dialogs/formatcellsdialog.h"
#include "sheet/ui/dialogs/formatobjectdialog.h"
#include "sheet/ui/dialogs/gotodialog.h"
#include "sheet/ui/dialogs/pagesetupdialog.h"
#include "sheet/ui/dialogs/sheetpropertiesdialog.h"
#include "sheet/ui/dialogs/shiftcellsdialog.h"
#include "sheet/ui/dialogs/sizedialog.h"
#include "sheet/ui/dialogs/sortdialog.h"
#include "sheet/ui/sheetcontrol.h"
#include "workbook/workbook.h"

namespace sheetdialogs {

namespace {

// Looks the active sheet up on each call, so it follows a change of sheet.
Worksheet& active(SheetControl& ss) { return ss.book().sheet(ss.activeSheet()); }

// Column widths go by characters in the dialogs, heights by points.
constexpr double kMaxWidth = 255;
constexpr double kMaxHeight = 409;

} // namespace

void ShowDeleteDialog(SheetControl& ss) {
    ShiftCellsDialog d(false, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    QString why;
    // A refusal is shown only when it comes with a reason; a false result with an empty text ends
    // silently.
    if (!ss.DeleteSelection(d.choice(), &why) && !why.isEmpty())
        ss.tell(why);
}

void ShowInsertDialog(SheetControl& ss) {
    ShiftCellsDialog d(true, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    QString why;
    if (!ss.InsertAtSelection(d.choice(), &why) && !why.isEmpty())
        ss.tell(why);
}

void ShowFindDialog(SheetControl& ss) {
    FindDialog d(ss, false, &ss);
    // The result is not looked at, because nothing is left to apply here once the dialog closes.
    d.exec();
}

void ShowReplaceDialog(SheetControl& ss) {
    FindDialog d(ss, true, &ss);
    d.exec();
}

void ShowGoToDialog(SheetControl& ss) {
    QStringList names;
    // Hidden names stay out of the list, but the lookup below goes through all names, so a hidden
    // one typed in full is still found.
    for (const DefinedName& n : ss.book().names)
        if (!n.hidden)
            names << n.name;
    GoToDialog d(names, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    QString ref = d.reference();
    for (const DefinedName& n : ss.book().names)
        if (n.name.compare(ref, Qt::CaseInsensitive) == 0) {
            // A name of a block: its sheet, then its cells.
            ref = n.formula;
            const qsizetype bang = ref.lastIndexOf(u'!');
            if (bang >= 0) {
                QString sheet = ref.left(bang);
                // Quotes around the sheet's name are taken off and doubled ones made single:
                // 'Dell''anno'!A1:B4 gives the sheet Dell'anno and the cells A1:B4.
                if (sheet.startsWith(u'\'') && sheet.endsWith(u'\''))
                    sheet = sheet.mid(1, sheet.size() - 2)
                                .replace(QStringLiteral("''"), QStringLiteral("'"));
                const int index = ss.book().sheetIndex(sheet);
                if (index >= 0)
                    ss.setActiveSheet(index);
                ref = ref.mid(bang + 1);
            }
            break;
        }
    // The message quotes what the user entered, not the formula a name was turned into.
    if (!ss.setSelectionText(ref))
        ss.tell(QStringLiteral("Riferimento non valido: %1").arg(d.reference()));
}

void ShowSortDialog(SheetControl& ss) {
    RangeRef r = ss.SelectionRange(0);
    // A whole column or row sorts the cells in use.
    if (const auto used = active(ss).usedRange()) {
        // The used range counts from 0 and the selection from 1: a last used row of 9 limits the
        // selection to row 10. An empty sheet leaves the selection as it is.
        r.LastRow = std::min(r.LastRow, used->lastRow + 1);
        r.LastColumn = std::min(r.LastColumn, used->lastColumn + 1);
    }
    SortDialog d(r.FirstRow, r.FirstColumn, r.LastRow, r.LastColumn, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    // Only the line of headings is taken off. The keys count along the other axis, so they still
    // point to the same columns or rows.
    if (d.hasHeader()) {
        if (d.byRows())
            ++r.FirstRow;
        else
            ++r.FirstColumn;
    }
    // Nothing is left to sort when the heading was the only line, or when the selection began past
    // the cells in use.
    if (r.FirstRow > r.LastRow || r.FirstColumn > r.LastColumn)
        return;
    ss.SortRange(r.FirstRow, r.FirstColumn, r.LastRow, r.LastColumn, d.byRows(), d.key(0), d.key(1),
                 d.key(2));
}

void ShowPageSetupDialog(SheetControl& ss) {
    PageSetupDialog d(active(ss), &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    // The step is recorded after the sheet has taken the new values.
    d.apply(active(ss));
    ss.document().recordStep(QStringLiteral("Imposta pagina"));
}

void ShowDefineNameDialog(SheetControl& ss) {
    const RangeRef r = ss.SelectionRange(0);
    // The proposal covers the first selected range on the active sheet. A sheet name with a space
    // goes in single quotes so that it reads as one name; a single cell appears as both corners.
    const QString proposed = QStringLiteral("=%1!%2:%3")
                                 .arg(ss.book().sheet(ss.activeSheet()).name().contains(u' ')
                                          ? u'\'' + ss.book().sheet(ss.activeSheet()).name() + u'\''
                                          : ss.book().sheet(ss.activeSheet()).name(),
                                      ss.CellReference(r.FirstRow, r.FirstColumn, true),
                                      ss.CellReference(r.LastRow, r.LastColumn, true));
    DefineNameDialog d(ss.book().names, proposed, &ss);
    // Connected before exec(), so that a refusal raised while the dialog is open reaches the user.
    QObject::connect(&d, &DefineNameDialog::refused, &ss, &SheetControl::tell);
    if (d.exec() != QDialog::Accepted)
        return;
    // The dialog's list replaces the workbook's as a whole, so removed names go too.
    ss.book().names = d.names();
    ss.document().reset(); // formulas that name them read again
    ss.document().recordStep(QStringLiteral("Nomi"));
}

void ShowDefaultFontDialog(SheetControl& ss) {
    // The standard font is the workbook's; the cells written in it follow it.
    CellFormat standard;
    // Only the font of this format counts; it is a copy, so it still holds the old font for the
    // comparisons below.
    standard.font = ss.book().defaultFont;
    FormatCellsDialog d(standard, true, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    CellFormat chosen = standard;
    d.applyTo(chosen);
    // The old colour is put back, so a colour picked in the dialog has no effect on the standard
    // font.
    chosen.font.color = standard.font.color;
    for (Worksheet& ws : ss.book().sheets) {
        // The keys are gathered first and the cells changed in a second pass, so that the walk
        // over the cells is finished before cellAt is called. Cells with a font of their own do
        // not match and keep it.
        std::vector<quint32> keys;
        for (const auto& [key, cell] : ws.cells())
            if (cell.format.font == standard.font)
                keys.push_back(key);
        for (quint32 key : keys)
            ws.cellAt(Worksheet::rowOf(key), Worksheet::columnOf(key)).format.font = chosen.font;
    }
    ss.book().defaultFont = chosen.font;
    ss.document().recordStep(QStringLiteral("Carattere standard"));
    ss.document().reset(); // the views start again, in the new font
}

void ShowColumnWidthDialog(SheetControl& ss) {
    const RangeRef r = ss.SelectionRange(0);
    // Widths are stored in 256ths of a character, so 2560 is shown as 10. The first selected
    // column supplies the starting value for all of them.
    SizeDialog d(QStringLiteral("columnWidthDialog"), QStringLiteral("Larghezza Colonne"),
                 QStringLiteral("&Larghezza colonne (caratteri):"),
                 active(ss).columnWidth(r.FirstColumn - 1) / 256.0, kMaxWidth, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    // Adding 0.5 rounds to the nearest unit: 8.43 characters make 2158.08, stored as 2158.
    for (int c = r.FirstColumn; c <= r.LastColumn; ++c)
        ss.setColumnWidth(c, int(d.value() * 256 + 0.5));
}

void ShowDefaultWidthDialog(SheetControl& ss) {
    SizeDialog d(QStringLiteral("defaultWidthDialog"), QStringLiteral("Larghezza di Default"),
                 QStringLiteral("&Larghezza standard (caratteri):"), active(ss).defaultColumnWidth,
                 kMaxWidth, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    // Unlike a single column's width, the default is in whole characters: 8.43 becomes 8 and 8.6
    // becomes 9.
    active(ss).defaultColumnWidth = std::max(0, int(d.value() + 0.5));
    ss.document().recordStep(QStringLiteral("Larghezza standard"));
    ss.document().reset();
}

void ShowRowHeightDialog(SheetControl& ss) {
    const RangeRef r = ss.SelectionRange(0);
    // Heights are stored in twentieths of a point, so 255 is shown as 12.75.
    SizeDialog d(QStringLiteral("rowHeightDialog"), QStringLiteral("Altezza Righe"),
                 QStringLiteral("&Altezza righe (punti):"),
                 active(ss).rowHeight(r.FirstRow - 1) / 20.0, kMaxHeight, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    const int last = std::min(r.LastRow, r.FirstRow + 4095); // a whole column: the first rows
    for (int row = r.FirstRow; row <= last; ++row)
        ss.setRowHeight(row, int(d.value() * 20 + 0.5));
}

void ShowDefaultHeightDialog(SheetControl& ss) {
    SizeDialog d(QStringLiteral("defaultHeightDialog"), QStringLiteral("Altezza di Default"),
                 QStringLiteral("&Altezza standard (punti):"), active(ss).defaultRowHeight / 20.0,
                 kMaxHeight, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    // The lower limit of 1 keeps a height of 0 from becoming the default for the rows.
    active(ss).defaultRowHeight = std::max(1, int(d.value() * 20 + 0.5));
    ss.document().recordStep(QStringLiteral("Altezza standard"));
    ss.document().reset();
}

void ShowFormatCellsDialog(SheetControl& ss, int) {
    // A cell that was never filled has no entry, and the dialog then starts from a default format.
    const SheetCell* c = active(ss).cell(ss.ActiveRow() - 1, ss.ActiveColumn() - 1);
    FormatCellsDialog d(c ? c->format : CellFormat(), false, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    // applyTo edits each format it is handed, so the active cell's format is not simply copied
    // over the selection.
    ss.changeSelectionFormat([&d](CellFormat& f) { d.applyTo(f); });
}

namespace {

// Serves both the options and the properties dialog; forOptions decides whether the formula bar
// takes part.
void sheetValues(SheetControl& ss, bool forOptions) {
    Worksheet& ws = active(ss);
    SheetPropertiesDialog::Values v{ws.name(), ws.zoom, ws.showGridlines, ws.protectedSheet,
                                    ss.FormulaBarVisible()};
    SheetPropertiesDialog d(v, forOptions, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    const auto out = d.values();
    // The name goes first because it can be refused, and a refusal then leaves the other settings
    // untouched. An unchanged name skips the renaming.
    if (out.name != ws.name()) {
        QString why;
        if (!ss.document().renameSheet(ss.activeSheet(), out.name, &why)) {
            ss.tell(why);
            return;
        }
    }
    ws.showGridlines = out.gridlines;
    if (forOptions)
        ss.setFormulaBarVisible(out.formulaBar);
    ss.setSheetProtected(out.protectedSheet);
    ss.setZoomPercent(out.zoom);
}

} // namespace

void ShowOptionsDialog(SheetControl& ss, int) { sheetValues(ss, true); }

void ShowSheetPropertiesDialog(SheetControl& ss, int, bool) { sheetValues(ss, false); }

void ShowFormatObjectDialog(SheetControl& ss, int) {
    Worksheet& ws = active(ss);
    // The first selected object sets the starting values and the kind to be changed; without one,
    // no dialog opens.
    const DrawingObject* first = ws.object(ss.SelectedObjectId(0));
    if (!first)
        return;
    FormatObjectDialog d(
        *first, [&ss](const QColor& c) { return ss.ui().colorDialog(c); }, &ss);
    if (d.exec() != QDialog::Accepted)
        return;
    for (int i = 0; i < ss.SelectedObjectCount(); ++i) {
        DrawingObject* o = ws.object(ss.SelectedObjectId(i));
        // Objects of other kinds keep what the dialog does not show for them.
        if (!o || o->kind != first->kind)
            continue;
        QString why;
        if (!d.applyTo(*o, &why)) {
            ss.tell(why);
            return;
        }
    }
    // Called once after the loop, so that the whole selection counts as one change.
    ss.objectsChanged(QStringLiteral("Formato oggetto"));
}

} // namespace sheetdialogs
