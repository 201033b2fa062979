#pragma once

#include "tableprint/gridtable.h"

#include <QWidget>
#include <memory>

class CommandButton;
class PrintPreview;
class QCheckBox;
class QLineEdit;
class Printer;
class RecordingSurface;
class Ui;
class clsTablePrint;

// The print preview of a table that a window hands over whole (the class
// overview's students or questions): its pages on the printer's paper, the
// number of pages, "&Stampa..." through the printer dialog, columns fitted
// to the paper or at their widths, "&Chiudi". The table is a copy: the
// window that handed it over may change or close meanwhile.
class TablePreview : public QWidget {
    Q_OBJECT
public:
    TablePreview(Ui& ui, QWidget* parent = nullptr);
    ~TablePreview() override;

    // Shows grid (see printjob::drawTable) and redraws its pages. docName
    // names the print job; pdfPath is offered when printing goes to a file.
    void setTable(const GridTable& grid, const QString& docName, const QString& pdfPath);

    PrintPreview* previewArea() const { return m_preview; }
    const RecordingSurface& pages() const { return *m_pages; }
    // nullptr when there is no printer to be had.
    Printer* printer() { return m_printer.get(); }

public slots:
    void refresh();       // redraws the pages from page one
    void cmdPrintClick(); // "&Stampa..."

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Ui& m_ui;
    GridTable m_grid;
    QString m_pdfPath;
    QLineEdit* m_pageCount = nullptr;
    QCheckBox* m_fitColumns = nullptr;
    PrintPreview* m_preview = nullptr;
    std::unique_ptr<Printer> m_printer;
    std::unique_ptr<RecordingSurface> m_pages;
    std::unique_ptr<clsTablePrint> m_table;
};
