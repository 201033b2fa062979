// The printer, built as a module of its own (verifex_print) and loaded the
// first time a printer is made: starting the program does not load the
// printing libraries.
#include "tableprint/printer.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Passes each call on to one QPrinter that lives as long as the object. What the print dialog
// changes is therefore what later queries, the preview and the painting see.
class QtPrinter : public Printer {
public:
    QtPrinter() : m_printer(QPrinter::HighResolution) {}

    // The held printer itself, not a copy: the reference is good only while this object lives.
    QPagedPaintDevice& device() override { return m_printer; }
    QPageLayout pageLayout() const override { return m_printer.pageLayout(); }
    int resolution() const override { return m_printer.resolution(); }

    void setFullPage(bool fullPage) override { m_printer.setFullPage(fullPage); }
    void setCreator(const QString& creator) override { m_printer.setCreator(creator); }
    QString docName() const override { return m_printer.docName(); }
    void setDocName(const QString& name) override { m_printer.setDocName(name); }

    bool pdfOutput() const override { return m_printer.outputFormat() == QPrinter::PdfFormat; }
    void setPdfOutput() override { m_printer.setOutputFormat(QPrinter::PdfFormat); }
    QString outputFileName() const override { return m_printer.outputFileName(); }
    void setOutputFileName(const QString& path) override { m_printer.setOutputFileName(path); }
    QString printerName() const override { return m_printer.printerName(); }
    void abort() override { m_printer.abort(); }

    // Blocks until the dialog is closed. The choices go straight into m_printer; false means the
    // user did not accept.
    bool choose(QWidget* parent) override {
        QPrintDialog dialog(&m_printer, parent);
        dialog.setWindowTitle(QStringLiteral("Stampa"));
        // Every printout is printed whole: no page range to choose.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    }

    void preview(QWidget* parent, const QString& title, const QString& name,
                 const std::function<void(Printer&)>& paint) override {
        QPrintPreviewDialog dialog(&m_printer, parent);
        dialog.setObjectName(name);
        dialog.setWindowTitle(title);
        // The dialog asks for the pages again when its settings change, so paint may run several
        // times and must draw everything from the start each time. Holding it by reference works
        // because exec returns before paint goes away. The signal's own printer is m_printer, so
        // the argument is not needed.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [this, &paint](QPrinter*) { paint(*this); });
        dialog.resize(800, 600);
        dialog.exec();
    }

private:
    QPrinter m_printer;
};

} // namespace

// C linkage keeps the name unmangled, so it can be looked up in the loaded module. Each call makes
// a new object, and nothing here keeps or deletes it: that is left to the caller.
extern "C" Q_DECL_EXPORT Printer* verifex_new_printer() { return new QtPrinter; }
