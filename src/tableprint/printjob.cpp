/*
 * Sets up an A4 printer, makes preview pages with the printer's paper size and resolution, and
 * takes a print job from the dialog to its end. The drawing comes in as a callback that is handed
 * a surface, and its result is passed back; 0 is returned when the user cancels or the job fails.
 * Tables are loaded and drawn through the surface interface, so the same code serves paper and
 * preview.
 */
#include "tableprint/printjob.h"

#include "core/ui.h"
#include "tableprint/clstableprint.h"
#include "tableprint/gridtable.h"
#include "tableprint/mdltphelper.h"
#include "tableprint/paintersurface.h"
#include "tableprint/recordingsurface.h"
#include "tableprint/resultsprint.h"
#include "tableprint/tableprinterror.h"

#include <QPainter>
#include <QPrinter>

namespace printjob {

std::unique_ptr<QPrinter> a4Printer() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setFullPage(true);
    printer->setCreator(QStringLiteral("Verifex"));
    return printer;
}

std::unique_ptr<RecordingSurface> previewPages(const QPrinter& printer, const QFont& font) {
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    const int dpi = std::max(1, printer.resolution());
    // A4 paper, 210 mm wide, comes to about 11906 twips.
    const double twipsPerMm = 1440 / 25.4;
    auto pages =
        std::make_unique<RecordingSurface>(paper.width() * twipsPerMm, paper.height() * twipsPerMm,
                                           1440.0 / dpi, RecordingSurface::Metrics::Real);
    pages->setFont(font);
    return pages;
}

qint32 print(Ui& ui, QPrinter& printer, const Drawing& draw) {
    if (!ui.printerDialog(&printer))
        return 0; // cancelled: nothing is printed, nothing is said

    // Read after the dialog, where the user may have changed the printer or the output file.
    const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                         : printer.printerName();
    auto failed = [&](const QString& why) {
        ui.message(QStringLiteral("Stampa non riuscita su %1: %2.").arg(target, why), QString(),
                   Ui::Icon::Warning);
        return 0;
    };
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("impossibile aprire la stampa"));
    PainterSurface surface(painter, printer);
    qint32 last = 0;
    try {
        last = draw(surface);
    } catch (const TablePrintError& e) {
        // The abort has to come before the painter ends, since ending it would complete the job
        // with the pages drawn so far.
        printer.abort();
        painter.end();
        return failed(e.text());
    }
    if (!painter.end())
        return failed(QStringLiteral("impossibile completare la stampa"));
    return last;
}

qint32 drawTable(clsTablePrint& table, const GridTable& grid, DrawSurface& surface,
                 bool fitColumns) {
    // With -1 the columns keep the grid's own widths.
    const double fit = fitColumns ? surface.scaleWidth() - ResultsPrint::kSideMargins : -1;
    // Loading applies settings of its own, among them merged headers that are not centred, so the
    // settings below must come after it.
    mdlTPHelper::LoadTableFromGrid(table, grid, fit);
    table.setCenterMergedHeader(true);
    table.setMarginBottom(ResultsPrint::kMargin);
    table.setMarginLeft(ResultsPrint::kMargin);
    table.setMarginTop(ResultsPrint::kMargin);
    surface.setCurrentY(table.MarginTop());
    return table.DrawTable(surface, 0, 1);
}

} // namespace printjob
