#pragma once

#include "tableprint/gridtable.h"
#include "tableprint/resultsprint.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class App;
class CommandButton;
class DrawSurface;
class PrintPreview;
class QCheckBox;
class QLineEdit;
class Printer;
class QTableWidget;
class RecordingSurface;
class Risultati;
class clsTablePrint;

// The print preview window: a copy of the results grid on the left, the
// pages of its printout on the right, and the buttons that redraw, print
// and close. The results window previews through it ("&Antepr") or prints
// through it without showing it ("&Stampa").
//
// The preview is drawn on the printer's paper (A4 portrait unless the
// teacher picks another in the printer dialog), so it shows the pages as
// they will come out; every redraw starts again from page one.
class Stampa : public QWidget {
    Q_OBJECT
public:
    explicit Stampa(App& app);
    ~Stampa() override;

    // "&Antepr": copies PrintGrid, draws the preview and shows the window.
    static Stampa* preview(App& app);
    // "&Stampa": copies PrintGrid and prints it once, the window loaded
    // hidden when it was not there.
    static void print(App& app);

    // Copies PrintGrid into the source grid, with the header values of the
    // results it shows, taken now. A grid that is gone leaves the copy as
    // it was.
    void FillGrid();

    QTableWidget* sourceGrid() const { return m_fxgsrc; }
    PrintPreview* previewArea() const { return m_picScroll; }
    const RecordingSurface& pages() const { return *m_pages; }
    // nullptr when there is no printer to be had.
    Printer* printer() { return m_printer.get(); }
    const clsTablePrint& table() const { return *m_cTP; }

    // The suggested PDF file of a printout: the student's name, made safe,
    // in the program folder's TEST/RIS/ (or the folder itself).
    QString suggestedPdf() const;

public slots:
    void command1Click();   // "&Chiudi"
    void cmdRefreshClick(); // "&Aggiorna"
    void cmdPrintClick();   // "&Stampa..."

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpPreviewSurface();
    // The student, class, test, date and grade of the header from the results
    // window's boxes, as the teacher may have corrected them.
    void takeHeaderTexts();
    void cTP_NewPage(DrawSurface& objOutput, bool& TopMarginAlreadySet, bool& bCancel,
                     qint32 lLastPrintedRow);

    App& m_app;
    QLineEdit* m_text1 = nullptr;
    CommandButton* m_command1 = nullptr;
    CommandButton* m_cmdRefresh = nullptr;
    CommandButton* m_cmdPrint = nullptr;
    QCheckBox* m_chkColWidth = nullptr;
    QTableWidget* m_fxgsrc = nullptr;
    PrintPreview* m_picScroll = nullptr;

    GridTable m_source;
    QPointer<Risultati> m_results; // the window whose grid was copied
    ResultsPrint::Header m_header;
    std::unique_ptr<Printer> m_printer;
    std::unique_ptr<RecordingSurface> m_pages;
    std::unique_ptr<clsTablePrint> m_cTP;
};
