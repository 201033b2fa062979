#pragma once

#include "resultsdb/resultsdatabase.h"

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class App;
class ClassReport;
class ClassReportTable;
class CommandButton;
class GridTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QTableWidget;
class QThread;
class QTimer;
class TablePreview;

// The class overview "Riepilogo Classe" of a results file: the figures of
// the class, a tab of students (a double click or Enter opens that record
// in the results window), a tab of questions (the most often not right
// first) and a chart of the grades. The file is read on a worker thread,
// with a sign of progress, so a file of thousands of records never freezes
// the window.
class Riepilogo : public QWidget {
    Q_OBJECT
public:
    explicit Riepilogo(App& app);
    ~Riepilogo() override;

    // Shows the window and reads the file at path (dir + name + ".RST").
    static Riepilogo* open(App& app, const QString& path);
    // The overview of the file the results window shows: the one last read,
    // else the current bank's.
    static Riepilogo* openForResults(App& app);

    // Reads path anew, dropping a reading under way.
    void load(const QString& path);
    // Reads the results database of the program folder instead (the
    // school's server when one is set), dropping a reading under way.
    void loadDatabase(const ResultsDatabase::Filter& filter);
    bool showsDatabase() const { return m_database; }
    bool reading() const { return m_thread != nullptr; }
    const ClassReport& report() const { return *m_report; }
    QString path() const { return m_path; }

public slots:
    void command1Click();      // "A&ltro file...": another file through the results-file chooser
    void command2Click();      // "Ante&prima": the table in view as it will print
    void command3Click();      // "&Stampa...": the table in view on the printer
    void command4Click();      // "Salva &XLS...": both tables as a workbook
    void command5Click();      // "Salva CS&V...": the table in view
    void command6Click();      // "&Chiudi"
    void command7Click();      // "Data&base": every PC's results, from the results database
    void command8Click();      // "&Mostra": the database again, by the class, test and days chosen
    void openStudent(int row); // the record of a row of the students' table

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Reading;

    void startReading(const std::function<void(Reading&)>& work, const QString& what);
    void readingDone();
    // The class, test and days chosen; nothing, after saying why, when a day does not read.
    std::optional<ResultsDatabase::Filter> chosenFilter();
    // What saved files and printouts are named after, and where they go.
    QString baseName() const;
    QString saveFolder() const;
    void showProgress();
    void fill();
    void fillTable(QTableWidget* grid, bool students);
    void fillChart();
    void syncSortControls();
    void sortFromControls();
    QTableWidget* tableInView() const;
    // The students' or the questions' table in the order the grid shows.
    ClassReportTable shownTable(bool students) const;
    void stopReading();
    // The table in view (the students' when the chart is) for the printer,
    // under the title and the figures of the class.
    GridTable printGrid() const;
    QString printName() const;
    TablePreview* preview();

    App& m_app;
    QString m_path;
    std::unique_ptr<ClassReport> m_report;
    std::shared_ptr<Reading> m_reading;
    QThread* m_thread = nullptr;
    QTimer* m_progressTimer = nullptr;

    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_notice = nullptr;
    QProgressBar* m_progress = nullptr;
    QComboBox* m_sortColumn = nullptr;
    QCheckBox* m_descending = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_students = nullptr;
    QTableWidget* m_questions = nullptr;
    QWidget* m_chart = nullptr;          // the chart of the grades
    QList<CommandButton*> m_fileButtons; // disabled while reading
    bool m_database = false;             // the database is shown, not a file
    QString m_databaseWhere;             // the file or the server read
    QWidget* m_databaseRow = nullptr;    // what the database is read by
    QComboBox* m_className = nullptr;
    QComboBox* m_testName = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QPointer<TablePreview> m_preview;
};
