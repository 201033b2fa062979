#pragma once

#include <QString>
#include <functional>
#include <memory>

class QPageLayout;
class QPagedPaintDevice;
class QWidget;

// A printer of the system's, on which pages are painted; with no printer
// installed it writes a PDF file. The printing libraries behind it live in
// a module of the program's own (verifex_print), loaded the first time a
// printer is made, so that starting the program does not load them.
class Printer {
public:
    virtual ~Printer() = default;

    // The paper to paint on: its size, orientation and margins, its pages.
    virtual QPagedPaintDevice& device() = 0;
    virtual QPageLayout pageLayout() const = 0;
    // Dots per inch.
    virtual int resolution() const = 0;

    virtual void setFullPage(bool fullPage) = 0;
    virtual void setCreator(const QString& creator) = 0;
    virtual QString docName() const = 0;
    virtual void setDocName(const QString& name) = 0;

    // Into a PDF file rather than on a printer.
    virtual bool pdfOutput() const = 0;
    virtual void setPdfOutput() = 0;
    virtual QString outputFileName() const = 0;
    virtual void setOutputFileName(const QString& path) = 0;
    virtual QString printerName() const = 0;
    // Drops what was painted since the printout began.
    virtual void abort() = 0;
    // After a printout that failed: the next one starts on a printer made
    // afresh, set up as this one was (printer or file, paper, copies).
    // device() is then another object.
    virtual void reset() = 0;

    // The printer dialog ("Stampa") over parent: the teacher picks and
    // sets up a printer, or a file. False when cancelled.
    virtual bool choose(QWidget* parent) = 0;
    // The preview window over parent (titled title, named name) until it
    // is closed; paint draws every page on the printer it is given, each
    // time the preview needs them, and once more when printed from there.
    virtual void preview(QWidget* parent, const QString& title, const QString& name,
                         const std::function<void(Printer&)>& paint) = 0;
};

namespace printer {

// A printer at its high resolution; nullptr when the print module cannot
// be loaded (a broken installation).
std::unique_ptr<Printer> make();

// What is told when there is no printer to be had.
QString missingText();

} // namespace printer
