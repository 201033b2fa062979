// The printer, built as a module of its own (verifex_print) and loaded the
// first time a printer is made: starting the program does not load the
// printing libraries.
#include "tableprint/ui/printer.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>

namespace {

class QtPrinter : public Printer {
public:
    QtPrinter() : m_p(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

    QPagedPaintDevice& device() override { return *m_p; }
    QPageLayout pageLayout() const override { return m_p->pageLayout(); }
    int resolution() const override { return m_p->resolution(); }

    void setFullPage(bool fullPage) override { m_p->setFullPage(fullPage); }
    void setCreator(const QString& creator) override { m_p->setCreator(creator); }
    QString docName() const override { return m_p->docName(); }
    void setDocName(const QString& name) override { m_p->setDocName(name); }

    bool pdfOutput() const override { return m_p->outputFormat() == QPrinter::PdfFormat; }
    void setPdfOutput() override { m_p->setOutputFormat(QPrinter::PdfFormat); }
    QString outputFileName() const override { return m_p->outputFileName(); }
    void setOutputFileName(const QString& path) override { m_p->setOutputFileName(path); }
    QString printerName() const override { return m_p->printerName(); }
    void abort() override { m_p->abort(); }

    void reset() override {
        // A printer whose job failed or was aborted keeps that state: the
        // next job goes to a new one, set up as the teacher chose.
        auto n = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QPrinter& o = *m_p;
        if (o.outputFormat() == QPrinter::NativeFormat)
            n->setPrinterName(o.printerName());
        else
            n->setOutputFormat(o.outputFormat());
        n->setOutputFileName(o.outputFileName());
        n->setPageLayout(o.pageLayout());
        n->setFullPage(o.fullPage());
        n->setCopyCount(o.copyCount());
        n->setCollateCopies(o.collateCopies());
        n->setColorMode(o.colorMode());
        n->setDuplex(o.duplex());
        n->setPageOrder(o.pageOrder());
        n->setPaperSource(o.paperSource());
        n->setCreator(o.creator());
        n->setDocName(o.docName());
        m_p = std::move(n);
    }

    bool choose(QWidget* parent) override {
        QPrintDialog dialog(m_p.get(), parent);
        dialog.setWindowTitle(QStringLiteral("Stampa"));
        // Every printout is printed whole: no page range to choose.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    }

    void preview(QWidget* parent, const QString& title, const QString& name,
                 const std::function<void(Printer&)>& paint) override {
        QPrintPreviewDialog dialog(m_p.get(), parent);
        dialog.setObjectName(name);
        dialog.setWindowTitle(title);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [this, &paint](QPrinter*) { paint(*this); });
        dialog.resize(800, 600);
        dialog.exec();
    }

private:
    std::unique_ptr<QPrinter> m_p;
};

} // namespace

extern "C" Q_DECL_EXPORT Printer* verifex_new_printer() { return new QtPrinter; }
