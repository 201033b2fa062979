#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

class DrawSurface;
class GridTable;
class Printer;
class QFont;
class RecordingSurface;
class Ui;
class clsTablePrint;

// Printing a table on paper or in a PDF file, and its preview, the same way
// for every window that prints one.
namespace printjob {

using Drawing = std::function<qint32(DrawSurface&)>;

// A printer on A4 portrait paper, full page, made by Verifex; with no
// printer installed it writes a PDF file. nullptr when there is no printer
// to be had (see printer::make).
std::unique_ptr<Printer> a4Printer();

// Pages of the printer's paper at its resolution, text measured as the
// printer measures it, so the preview shows the pages as they come out.
// Without a printer, A4 portrait as a4Printer() gives it when printing to
// a file.
std::unique_ptr<RecordingSurface> previewPages(const Printer* printer, const QFont& font);

// The printer dialog, then draw on the printer. Returns the number of the
// last page drawn, or 0 when the teacher cancelled (nothing said) or the
// printout failed ("Stampa non riuscita su ...", naming the printer or the
// file; without a printer, printer::missingText()). A PDF file is written
// whole or not at all, an earlier file of its name kept on failure; after a
// failed job on a printer the next one starts on a printer made afresh.
qint32 print(Ui& ui, Printer* printer, const Drawing& draw);

// Draws a grid whose fixed rows head every page (texts equal side by side
// in a fixed row merge into one, centred: a title across the table), with
// 1 cm margins from page 1; the columns keep their widths or are fitted to
// the page less the margins. Returns the number of the last page.
qint32 drawTable(clsTablePrint& table, const GridTable& grid, DrawSurface& surface,
                 bool fitColumns);

} // namespace printjob
