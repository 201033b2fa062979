#pragma once

#include "tableprint/resultsprint.h"

#include <QWidget>

class App;
class CommandButton;
class FlexGrid;
class QLineEdit;

// The results window: one test result in a row of boxes and a grid of every
// question with the answer given, the right answer and the points. It shows
// whatever the shared state holds: right after a test that test, after a
// results file has been read the record read.
class Risultati : public QWidget {
    Q_OBJECT
public:
    // Creating the window fills it from the state; it is not shown.
    explicit Risultati(App& app);

    // Opens the window for the teacher ("&Risultati"). When the window is not
    // loaded yet and no student is known in this run, the results-file
    // chooser comes first, so there is something to show.
    static Risultati* open(App& app);

    // The refresh at the end of every recorded test: fills the window from the
    // state, creating it hidden when it does not exist. Never asks anything,
    // so the window shows the test just ended.
    static void refreshAfterTest(App& app);

    // Fills the boxes and the grid from the shared state, leaving the state as
    // it is.
    void CaricaRisultati();

    // Copies the result in the state into the spreadsheet component's
    // workbook, emptied first (see ResultsWorkbook).
    void Carica_Excel();

    FlexGrid* grid() const { return m_grid1; }
    // The header of the grid's printout: the counts taken when the grid was
    // filled; the student, class, test, date and grade as the boxes show
    // them now, so a name the teacher corrected in its box is printed.
    ResultsPrint::Header printHeader() const;

public slots:
    void command1Click(); // "File Ris"
    void stampClick();    // "&Stampa"
    void command5Click(); // "&Antepr"
    void command6Click(); // "&Chiudi"
    void command2Click(); // ">"
    void command3Click(); // "<"
    void command4Click(); // "1°"
    void command7Click(); // "&EXCEL": fills the workbook; the editor shows it
    void command8Click(); // "&Riepilogo classe": the class overview of the file shown

private:
    void load();
    void showRecord(int index);

    App& m_app;
    QLineEdit* m_text[9] = {}; // Text1..Text8 by number
    CommandButton* m_command7 = nullptr;
    FlexGrid* m_grid1 = nullptr;
    ResultsPrint::Header m_printHeader;
};
