#include "tableprint/ui/printjob.h"

#include "core/safewrite.h"
#include "core/ui.h"
#include "tableprint/clstableprint.h"
#include "tableprint/gridtable.h"
#include "tableprint/mdltphelper.h"
#include "tableprint/paintersurface.h"
#include "tableprint/recordingsurface.h"
#include "tableprint/resultsprint.h"
#include "tableprint/tableprinterror.h"
#include "tableprint/ui/printer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace printjob {

namespace {

// The resolution a printer at its high resolution writes a PDF file with.
constexpr int kPdfDpi = 1200;

// A printout into a PDF file: drawn in memory on the printer's paper and
// at its resolution, then put in place whole. The printer itself is never
// painted on, so a failed printout leaves it as fresh as before, and an
// earlier file of that name stays as it was.
template <class Failed>
qint32 printToFile(const Printer& printer, const Drawing& draw, const Failed& failed) {
    const QString path = printer.outputFileName();
    if (path.isEmpty())
        return failed(QStringLiteral("manca il nome del file"));
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    // The whole sheet is the page, as on the printer set up by a4Printer().
    QPageLayout paper = printer.pageLayout();
    paper.setMinimumMargins(QMarginsF());
    paper.setMargins(QMarginsF());
    writer.setPageLayout(paper);
    writer.setResolution(printer.resolution());
    writer.setCreator(QStringLiteral("Verifex"));
    writer.setTitle(printer.docName());
    QPainter painter;
    if (!painter.begin(&writer))
        return failed(QStringLiteral("impossibile aprire la stampa"));
    PainterSurface surface(painter, writer);
    qint32 last = 0;
    try {
        last = draw(surface);
    } catch (const TablePrintError& e) {
        painter.end();
        return failed(e.text());
    }
    if (!painter.end())
        return failed(QStringLiteral("impossibile completare la stampa"));
    QString why;
    if (!safewrite::write(path, pdf.data(), &why))
        return failed(why);
    return last;
}

} // namespace

std::unique_ptr<Printer> a4Printer() {
    std::unique_ptr<Printer> printer = printer::make();
    if (!printer)
        return nullptr;
    printer->device().setPageSize(QPageSize(QPageSize::A4));
    printer->device().setPageOrientation(QPageLayout::Portrait);
    printer->setFullPage(true);
    printer->setCreator(QStringLiteral("Verifex"));
    return printer;
}

std::unique_ptr<RecordingSurface> previewPages(const Printer* printer, const QFont& font) {
    const QRectF paper =
        (printer ? printer->pageLayout()
                 : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()))
            .fullRect(QPageLayout::Millimeter);
    const int dpi = std::max(1, printer ? printer->resolution() : kPdfDpi);
    const double twipsPerMm = 1440 / 25.4;
    auto pages =
        std::make_unique<RecordingSurface>(paper.width() * twipsPerMm, paper.height() * twipsPerMm,
                                           1440.0 / dpi, RecordingSurface::Metrics::Real);
    pages->setFont(font);
    return pages;
}

qint32 print(Ui& ui, Printer* to, const Drawing& draw) {
    if (!to) {
        ui.message(printer::missingText(), QString(), Ui::Icon::Warning);
        return 0;
    }
    Printer& printer = *to;
    if (!ui.printerDialog(&printer))
        return 0; // cancelled: nothing is printed, nothing is said

    const QString target = printer.pdfOutput() ? printer.outputFileName() : printer.printerName();
    auto failed = [&](const QString& why) {
        ui.message(QStringLiteral("Stampa non riuscita su %1: %2.").arg(target, why), QString(),
                   Ui::Icon::Warning);
        return 0;
    };
    if (printer.pdfOutput())
        return printToFile(printer, draw, failed);
    // Whatever the job left behind, the next printout has a working printer.
    auto failedJob = [&](const QString& why) {
        printer.reset();
        return failed(why);
    };
    QPainter painter;
    if (!painter.begin(&printer.device()))
        return failedJob(QStringLiteral("impossibile aprire la stampa"));
    PainterSurface surface(painter, printer.device());
    qint32 last = 0;
    try {
        last = draw(surface);
    } catch (const TablePrintError& e) {
        printer.abort();
        painter.end();
        return failedJob(e.text());
    }
    if (!painter.end())
        return failedJob(QStringLiteral("impossibile completare la stampa"));
    return last;
}

qint32 drawTable(clsTablePrint& table, const GridTable& grid, DrawSurface& surface,
                 bool fitColumns) {
    const double fit = fitColumns ? surface.scaleWidth() - ResultsPrint::kSideMargins : -1;
    mdlTPHelper::LoadTableFromGrid(table, grid, fit);
    table.setCenterMergedHeader(true);
    table.setMarginBottom(ResultsPrint::kMargin);
    table.setMarginLeft(ResultsPrint::kMargin);
    table.setMarginTop(ResultsPrint::kMargin);
    surface.setCurrentY(table.MarginTop());
    return table.DrawTable(surface, 0, 1);
}

} // namespace printjob
