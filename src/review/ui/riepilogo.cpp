/*
 * Shows the results of a whole class, read from one results file or from the results database, as
 * a line of figures, two sortable tables and a chart of the grades. load() and loadDatabase() hand
 * a job to startReading(), which runs it on a worker thread while a timer polls its progress;
 * readingDone() then takes the finished ClassReport into m_report, and fill() draws the window
 * from it. m_report, m_path and m_database are touched only on the window's thread; the worker
 * sees nothing but its own Reading. Saving, preview and printing take their rows through
 * shownTable(), so they follow the order on screen. A reading must be stopped through
 * stopReading() before another starts or the window goes.
 */
#include "review/ui/riepilogo.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/programmodule.h"
#include "core/textfile.h"
#include "core/ui.h"
#include "review/classreport.h"
#include "review/classreporttable.h"
#include "review/classreportworkbook.h"
#include "review/ui/risultati.h"
#include "review/ui/scelris.h"
#include "tableprint/resultsprint.h"
#include "tableprint/ui/tablepreview.h"
#include "testrun/resultsfile.h"
#include "workbook/workbook.h"
#include "workbook/xls/xlswriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kSortRole = Qt::UserRole;    // the value a cell sorts by
constexpr int kKeyRole = Qt::UserRole + 1; // on column 0: what the row stands for

// Sorts numbers as numbers and texts as the locale orders them; an empty
// cell comes before any value.
class SortItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant a = data(kSortRole);
        const QVariant b = other.data(kSortRole);
        // Two empty cells compare as equal: the result is false both ways round, as a sort needs
        // of its ordering.
        if (!a.isValid() || !b.isValid())
            return !a.isValid() && b.isValid();
        // Numbers must not reach the text comparison below, where "10" would come before "9". A
        // number beside a text does fall through to it, so a mixed column still has an order.
        if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
            return a.toDouble() < b.toDouble();
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    }
};

// The chart of the grades, drawn by the module verifex_chart, loaded with
// the first class overview and kept for the rest of the run.
struct GradeChart {
    QWidget* (*make)(QWidget* parent) = nullptr;
    void (*fill)(QWidget* view, const int* counts, int grades, const QString& title) = nullptr;
};

// The module is looked for once, on the first call, and the outcome is kept in the static, a
// failure included: a module that was missing is not tried again in the same run. The QLibrary is
// left allocated because the function pointers point into the loaded module.
const GradeChart& gradeChart() {
    static const GradeChart chart = [] {
        auto* module = new QLibrary;
        GradeChart c;
        if (programmodule::load(*module, QStringLiteral("verifex_chart"))) {
            c.make = reinterpret_cast<decltype(c.make)>(module->resolve("verifex_grade_chart"));
            c.fill =
                reinterpret_cast<decltype(c.fill)>(module->resolve("verifex_fill_grade_chart"));
        }
        // Both functions or neither: the constructor tests only make and fillChart() only fill, so
        // with half a pair fill could be called on the label that stands in for the chart.
        if (!c.make || !c.fill)
            c = GradeChart();
        return c;
    }();
    return chart;
}

// Joins the summary's label and value pairs into one line, a value without text shown as "-". The
// window and the heading of the printed table both use it, so they give the same figures.
QString figures(const ClassReport& report) {
    const QLocale locale = QLocale::system();
    QStringList parts;
    for (const auto& [label, value] : ClassReportTable::summary(report)) {
        const QString text = ClassReportTable::text(value, locale);
        parts << label + QStringLiteral(": ") + (text.isEmpty() ? QStringLiteral("-") : text);
    }
    return parts.join(QStringLiteral("   \u00b7   "));
}

// Gives the sentence shown above the tables, or an empty string when a whole file with students
// needs none. The wording is that of a results file; fill() replaces it for the database cases
// where it would not fit.
QString notice(const ClassReport& report, const QString& path) {
    using Status = ClassReport::Status;
    switch (report.status) {
    case Status::Unreadable:
        return QStringLiteral("Impossibile leggere il file dei risultati %1: %2")
            .arg(path, report.problem);
    case Status::Damaged: {
        // Records count from 1, so 0 means the damage was met before any record and there is
        // nothing to show.
        if (report.damagedRecord == 0)
            return QStringLiteral("File dei risultati danneggiato (%1): nessun risultato letto.")
                .arg(report.problem);
        // With record 5 damaged, before is 4 and the text speaks of the 4 preceding records; with
        // record 1 damaged it is 0 and there are none to show.
        const int before = report.damagedRecord - 1;
        const QString shown =
            before == 0 ? QStringLiteral("Nessun record integro da mostrare.")
            : before == 1
                ? QStringLiteral("Il riepilogo comprende il record precedente.")
                : QStringLiteral("Il riepilogo comprende i %1 record precedenti.").arg(before);
        // The number goes in first, then both texts in one call: that fills %2 and %3 in a single
        // pass, so a percent sign inside the problem text is not taken for a place marker.
        return QStringLiteral("Il record %1 non si può leggere (%2). %3")
            .arg(report.damagedRecord)
            .arg(report.problem, shown);
    }
    case Status::Cancelled:
        return QStringLiteral("Lettura interrotta.");
    case Status::Whole:
        break;
    }
    // Reached only for a report read whole; the other states have returned their own sentence
    // above.
    if (report.students.isEmpty())
        return QStringLiteral("Il file non contiene ancora risultati.");
    return QString();
}

} // namespace

// What the worker and the window share during one reading, held by a shared_ptr on both sides. The
// atomics may be used while the worker runs: the window sets cancel and polls the two counters.
// The plain fields have no lock, so the window may read them only after waiting for the thread.
// generation tells this reading from earlier ones and is set before the thread starts.
struct Riepilogo::Reading {
    std::atomic_bool cancel = false;
    std::atomic_int permille = 0;
    std::atomic_int records = 0;
    ClassReport result;         // written by the worker, read once it has finished
    QStringList classes, tests; // those the database holds
    QString where;              // the database read
    int generation = 0;
};

// Builds the window without reading anything; load() or loadDatabase() follows. m_report starts as
// an empty report, not as a null pointer, so fillChart() at the end and any later drawing can use
// it at once.
Riepilogo::Riepilogo(App& app)
    : QWidget(nullptr, Qt::Window), m_app(app), m_report(std::make_unique<ClassReport>()) {
    setObjectName(QStringLiteral("Riepilogo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Riepilogo Classe"));
    setGeometry(layout::rect(600, 600, 13650, 7800));

    auto* top = new QVBoxLayout(this);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Label1"));
    m_title->setFont(layout::font(9.75, true));
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_title);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Label2"));
    m_summary->setWordWrap(true);
    top->addWidget(m_summary);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("Label3"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_notice->hide();
    top->addWidget(m_notice);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // Thousandths, the unit in which the worker reports its progress.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->hide();
    top->addWidget(m_progress);

    auto* sortRow = new QHBoxLayout;
    auto* sortLabel = new QLabel(QStringLiteral("&Ordina per"), this);
    sortLabel->setObjectName(QStringLiteral("Label4"));
    m_sortColumn = new QComboBox(this);
    m_sortColumn->setObjectName(QStringLiteral("Combo1"));
    m_sortColumn->setMinimumContentsLength(22);
    sortLabel->setBuddy(m_sortColumn);
    m_descending = new QCheckBox(QStringLiteral("Decresce&nte"), this);
    m_descending->setObjectName(QStringLiteral("Check1"));
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(m_sortColumn);
    sortRow->addWidget(m_descending);
    sortRow->addStretch();
    top->addLayout(sortRow);

    // Shown with the database: which attempts of every PC to read.
    m_databaseRow = new QWidget(this);
    m_databaseRow->setObjectName(QStringLiteral("FrameDatabase"));
    auto* dbRow = new QHBoxLayout(m_databaseRow);
    dbRow->setContentsMargins(0, 0, 0, 0);
    // The buddy makes the accelerator in the caption move the focus to the field, which a label
    // cannot take itself.
    auto labelled = [&](const char* name, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, m_databaseRow);
        label->setObjectName(QString::fromLatin1(name));
        label->setBuddy(field);
        dbRow->addWidget(label);
        dbRow->addWidget(field);
    };
    auto makeCombo = [&](const char* name, const QString& any) {
        auto* combo = new QComboBox(m_databaseRow);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setEditable(true);
        // Enter in the box starts a reading; without NoInsert it would also add the typed text to
        // the list, which is meant to hold the names found in the database.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumContentsLength(10);
        combo->lineEdit()->setPlaceholderText(any);
        return combo;
    };
    auto makeDay = [&](const char* name) {
        auto* day = new QLineEdit(m_databaseRow);
        day->setObjectName(QString::fromLatin1(name));
        day->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
        day->setMaxLength(10);
        // Room for one digit more than a full date, plus 12 pixels for frame and margins, measured
        // in the field's own font.
        day->setFixedWidth(day->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                           12);
        return day;
    };
    m_className = makeCombo("ComboClasse", QStringLiteral("tutte"));
    m_testName = makeCombo("ComboTest", QStringLiteral("tutti"));
    m_from = makeDay("TextDal");
    m_to = makeDay("TextAl");
    labelled("LabelClasse", QStringLiteral("Class&e"), m_className);
    labelled("LabelTest", QStringLiteral("&Test"), m_testName);
    labelled("LabelDal", QStringLiteral("Dal gio&rno"), m_from);
    labelled("LabelAl", QStringLiteral("&fino al"), m_to);
    auto* show = new CommandButton(QStringLiteral("&Mostra"), m_databaseRow);
    show->setObjectName(QStringLiteral("Command8"));
    connect(show, &QPushButton::clicked, this, &Riepilogo::command8Click);
    dbRow->addWidget(show);
    dbRow->addStretch();
    // Enter in any of the boxes reads again.
    for (QLineEdit* edit : {m_className->lineEdit(), m_testName->lineEdit(), m_from, m_to})
        connect(edit, &QLineEdit::returnPressed, show, &QPushButton::animateClick);
    m_databaseRow->hide();
    top->addWidget(m_databaseRow);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    auto makeGrid = [this](const QString& name) {
        auto* grid = new QTableWidget(this);
        grid->setObjectName(name);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setWordWrap(false);
        grid->setTabKeyNavigation(false);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        grid->horizontalHeader()->setHighlightSections(false);
        grid->horizontalHeader()->setSortIndicatorShown(true);
        // Both tables pass their key presses through eventFilter(), which acts only on those of
        // the students' table.
        grid->installEventFilter(this);
        // A click on a column heading sorts the table by itself; this brings the box and the check
        // mark below the title into line with it.
        connect(grid->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                &Riepilogo::syncSortControls);
        return grid;
    };
    m_students = makeGrid(QStringLiteral("GridAllievi"));
    m_questions = makeGrid(QStringLiteral("GridDomande"));
    // On failure a label takes the chart's place, so m_chart is never null and the third tab is
    // there either way. fillChart() leaves that label alone, as fill is null whenever make is.
    if (gradeChart().make) {
        m_chart = gradeChart().make(this);
    } else {
        // A broken installation: the figures and tables work without it.
        auto* missing = new QLabel(
            QStringLiteral("Grafico non disponibile: manca il modulo verifex_chart."), this);
        missing->setAlignment(Qt::AlignCenter);
        m_chart = missing;
    }
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_tabs->addTab(m_students, QStringLiteral("&Allievi"));
    m_tabs->addTab(m_questions, QStringLiteral("&Domande"));
    m_tabs->addTab(m_chart, QStringLiteral("&Grafico dei voti"));
    top->addWidget(m_tabs, 1);
    connect(m_tabs, &QTabWidget::currentChanged, this, &Riepilogo::syncSortControls);
    // A tab picked by its accelerator leads straight into its table, where
    // the arrow keys and Enter work.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (QTableWidget* grid = tableInView())
            grid->setFocus(Qt::TabFocusReason);
    });
    connect(m_students, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openStudent(row); });
    // activated comes only from a choice by the user, so refilling the box does not sort. toggled
    // also comes from setChecked(), which is why syncSortControls() blocks the signals of the
    // check box.
    connect(m_sortColumn, &QComboBox::activated, this, &Riepilogo::sortFromControls);
    connect(m_descending, &QCheckBox::toggled, this, &Riepilogo::sortFromControls);

    auto* buttons = new QHBoxLayout;
    // Returns the button so that the four that need a report can be gathered in m_fileButtons,
    // which is switched off during a reading and after one that could not be read.
    auto button = [&](const char* name, const QString& caption, void (Riepilogo::*click)()) {
        auto* b = new CommandButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(layout::px(1200));
        connect(b, &QPushButton::clicked, this, click);
        buttons->addWidget(b);
        return b;
    };
    button("Command1", QStringLiteral("A&ltro file..."), &Riepilogo::command1Click);
    button("Command7", QStringLiteral("Data&base"), &Riepilogo::command7Click);
    buttons->addStretch();
    m_fileButtons << button("Command2", QStringLiteral("Ante&prima"), &Riepilogo::command2Click);
    m_fileButtons << button("Command3", QStringLiteral("&Stampa..."), &Riepilogo::command3Click);
    m_fileButtons << button("Command4", QStringLiteral("Salva &XLS..."), &Riepilogo::command4Click);
    m_fileButtons << button("Command5", QStringLiteral("Salva CS&V..."), &Riepilogo::command5Click);
    button("Command6", QStringLiteral("&Chiudi"), &Riepilogo::command6Click);
    top->addLayout(buttons);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &Riepilogo::showProgress);

    fillChart();
    syncSortControls();
    m_students->setFocus();
}

// The thread has to end before the members go: destroying a QThread that still runs ends the
// program.
Riepilogo::~Riepilogo() { stopReading(); }

// The window is shown before the reading starts, so the progress bar is in view from the
// beginning. load() comes last and also replaces whatever a window already open was showing or
// reading.
Riepilogo* Riepilogo::open(App& app, const QString& path) {
    auto* w = app.forms().form<Riepilogo>();
    w->show();
    w->raise();
    w->activateWindow();
    w->load(path);
    return w;
}

// Takes the results file named in the shared state or, if that is blank, the one named after the
// test. With neither name, or when no such file exists, the user is asked to pick one; the return
// value is null when nothing is picked.
Riepilogo* Riepilogo::openForResults(App& app) {
    const SharedState& s = app.state();
    const QString name = s.ResultsFile.toText().trimmed();
    const QString bank = name.isEmpty() ? s.TestName.trimmed() : name;
    if (!bank.isEmpty()) {
        const QString path = ResultsFile::pathOf(s.TestDir, bank);
        if (QFileInfo(path).isFile())
            return open(app, path);
        app.ui().message(QStringLiteral("File dei risultati non trovato:\n") + path +
                             QStringLiteral("\nScegliere il file da riassumere."),
                         QString(), Ui::Icon::Warning);
    }
    const std::optional<QString> picked = ScelRis::pick(app);
    if (!picked)
        return nullptr;
    return open(app, ResultsFile::pathOf(app.state().TestDir, *picked));
}

// Ends a running reading and throws its result away; without one it does nothing. m_thread and
// m_reading are set together in startReading() and cleared together, so a thread implies a reading
// here. The order matters: cancel first, or wait() would last for the whole reading, and delete
// only after wait(). The window does not respond until the worker has noticed the flag.
void Riepilogo::stopReading() {
    if (!m_thread)
        return;
    m_reading->cancel = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_reading.reset();
    m_progressTimer->stop();
}

// Leaves database mode and reads a results file. The job captures its own copy of the path, so the
// worker never looks at m_path, which a later load may change.
void Riepilogo::load(const QString& path) {
    m_path = path;
    m_database = false;
    m_databaseRow->hide();
    startReading(
        [path](Reading& reading) {
            reading.result = ClassReport::fromFile(
                path,
                [&](double done, int records) {
                    // A share done of 0.25 becomes 250 on the bar's scale of 1000.
                    reading.permille = int(done * 1000);
                    reading.records = records;
                },
                &reading.cancel);
        },
        QFileInfo(path).fileName());
}

// Switches to database mode and reads the attempts the filter selects. The boxes are rewritten
// from the filter, so a day typed as 5/3/24 comes back as 05/03/2024, and a day that is not set
// leaves its box empty. m_path is cleared because there is no file behind the overview; code that
// needs one must test m_database first.
void Riepilogo::loadDatabase(const ResultsDatabase::Filter& filter) {
    m_path.clear();
    m_database = true;
    m_className->setEditText(filter.className);
    m_testName->setEditText(filter.testName);
    const QString format = QStringLiteral("dd/MM/yyyy");
    m_from->setText(filter.from.isValid() ? filter.from.toString(format) : QString());
    m_to->setText(filter.to.isValid() ? filter.to.toString(format) : QString());
    m_databaseRow->show();
    // Fetched here, on the window's thread, so that the job needs only its copies of the folder
    // and the filter and does not reach into the application object.
    const QString home = m_app.home();
    startReading(
        [home, filter](Reading& reading) {
            // The connection is made, used and closed on this thread.
            ResultsDatabase db;
            QString why;
            // A failure to open travels back as a report like any other, with the reason in it;
            // fill() shows it in the notice line.
            if (!db.openForOverview(home, &why)) {
                reading.result = ClassReport::unreadable(filter, why);
                return;
            }
            reading.where = db.where();
            reading.result = ClassReport::fromDatabase(
                db, filter,
                [&](double done, int records) {
                    reading.permille = int(done * 1000);
                    reading.records = records;
                },
                &reading.cancel);
            reading.classes = db.classNames();
            reading.tests = db.testNames();
        },
        QStringLiteral("Database dei risultati"));
}

// Runs the job on a new thread, after ending the one before. The job gets only the Reading and
// must not touch widgets, which belong to the window's thread. The reading ends in readingDone(),
// or in stopReading() if another one starts or the window closes first.
void Riepilogo::startReading(const std::function<void(Reading&)>& work, const QString& what) {
    stopReading();
    // Counts up only on the window's thread, so it needs no lock.
    static int generations = 0;
    auto reading = std::make_shared<Reading>();
    reading->generation = ++generations;
    m_reading = reading;

    // Nothing of the file shown before stays in view under the new name.
    *m_report = ClassReport();
    fillTable(m_students, true);
    fillTable(m_questions, false);
    fillChart();
    m_title->setText(what);
    m_summary->setText(QString());
    m_notice->setText(QStringLiteral("Lettura..."));
    m_notice->setStyleSheet(QString());
    m_notice->show();
    m_progress->setValue(0);
    m_progress->show();
    for (CommandButton* b : m_fileButtons)
        b->setEnabled(false);
    m_progressTimer->start();

    // The thread's function holds its own share of the Reading, which therefore lives as long as
    // the worker may write to it.
    m_thread = QThread::create([reading, work] { work(*reading); });
    const int generation = reading->generation;
    // finished is delivered through the window's event queue and can still arrive after
    // stopReading() has dropped that thread. If reading 1 is replaced by reading 2, the late
    // signal carries 1, does not match and is ignored; otherwise readingDone() would take a result
    // still being written. Connected before start(), so a very short reading is not missed.
    connect(m_thread, &QThread::finished, this, [this, generation] {
        if (m_reading && m_reading->generation == generation)
            readingDone();
    });
    m_thread->start();
}

void Riepilogo::showProgress() {
    if (!m_reading)
        return;
    m_progress->setValue(m_reading->permille);
    m_notice->setText((m_database ? QStringLiteral("Lettura del database... %1 risultati")
                                  : QStringLiteral("Lettura del file... %1 record"))
                          .arg(QLocale::system().toString(int(m_reading->records))));
}

// Takes over the result on the window's thread. finished is emitted while the thread is still
// winding down, so wait() is needed before the delete; it also guarantees that what the worker
// wrote to the plain fields can be read here.
void Riepilogo::readingDone() {
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_progressTimer->stop();
    *m_report = std::move(m_reading->result);
    if (m_database) {
        m_databaseWhere = m_reading->where;
        // The lists follow the database; what the teacher typed stays.
        for (auto [combo, names] : {std::pair{m_className, &m_reading->classes},
                                    std::pair{m_testName, &m_reading->tests}}) {
            // clear() empties the edit line, and adding names to an empty box selects the first of
            // them. Without putting the text back, a box left blank for all classes would suddenly
            // name one.
            const QString typed = combo->currentText();
            combo->clear();
            combo->addItems(*names);
            combo->setEditText(typed);
        }
    }
    // Released only now, since the lists above are read straight from it, and before fill(), so
    // that the window no longer counts as reading.
    m_reading.reset();
    m_progress->hide();
    fill();
}

// Redraws the whole window from m_report. It changes no data, but it puts both tables back in
// their starting order.
void Riepilogo::fill() {
    const ClassReport& r = *m_report;
    const QString title = ClassReportTable::title(r);
    // The database's location is known only once a reading has opened it; readingDone() stores it
    // just before this runs.
    const QString file = m_database ? m_databaseWhere : QFileInfo(m_path).fileName();
    m_title->setText(title.isEmpty() ? file : title + QStringLiteral("   (") + file + u')');
    m_summary->setText(r.status == ClassReport::Status::Unreadable ? QString() : figures(r));
    QString text = notice(r, m_path);
    // The sentences of notice() speak of a file and its path, which is empty here. Three database
    // cases get their own wording; the others keep the one already in text.
    if (m_database && r.status == ClassReport::Status::Unreadable)
        text = r.problem;
    else if (m_database && r.status == ClassReport::Status::Damaged)
        text = QStringLiteral("Lettura interrotta dopo %1 risultati: %2")
                   .arg(r.students.size())
                   .arg(r.problem);
    else if (m_database && r.status == ClassReport::Status::Whole && r.students.isEmpty())
        text = QStringLiteral("Nessun risultato nel database per la scelta fatta.");
    m_notice->setText(text);
    m_notice->setStyleSheet(
        r.status == ClassReport::Status::Whole ? QString() : QStringLiteral("color: #a00000;"));
    m_notice->setVisible(!text.isEmpty());
    // A report cut short by damage can still be saved and printed with what it holds; only one
    // that could not be read at all leaves the buttons off.
    for (CommandButton* b : m_fileButtons)
        b->setEnabled(r.status != ClassReport::Status::Unreadable);

    fillTable(m_students, true);
    fillTable(m_questions, false);
    fillChart();
    syncSortControls();
}

// Rebuilds one table from m_report: the students' if the flag is true, else the questions'. Called
// with an empty report it clears the rows, which is how startReading() removes the previous
// results.
void Riepilogo::fillTable(QTableWidget* grid, bool students) {
    const ClassReportTable t =
        students ? ClassReportTable::students(*m_report) : ClassReportTable::questions(*m_report);
    const QLocale locale = QLocale::system();
    // Sorting has to be off while cells are set: with it on, a row moves as soon as its cell in
    // the sorted column is filled, and the cells after it land in another row.
    grid->setSortingEnabled(false);
    // Removes the headings along with the cells, so they are set again below.
    grid->clear();
    grid->setColumnCount(int(t.columns.size()));
    grid->setRowCount(int(t.rows.size()));
    grid->setHorizontalHeaderLabels(t.headings());
    for (int c = 0; c < t.columns.size(); ++c)
        grid->setColumnWidth(c, layout::px(t.columns[c].width));
    for (int r = 0; r < t.rows.size(); ++r) {
        for (int c = 0; c < t.columns.size(); ++c) {
            const NumText& v = t.rows[r][c];
            auto* item = new SortItem(ClassReportTable::text(v, locale));
            // An empty value gets no sort value at all; SortItem recognises it by that and places
            // it before the others.
            if (!v.isEmpty())
                item->setData(kSortRole,
                              v.isText() ? QVariant(v.toText()) : QVariant(v.toDouble()));
            item->setTextAlignment(t.columns[c].number ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
            if (!t.columns[c].number && !v.isEmpty())
                item->setToolTip(item->text());
            // The key goes with the first cell and so follows its row through every sort.
            // openStudent() and shownTable() depend on it, since a row's position on screen says
            // nothing about its place in the report.
            if (c == 0)
                item->setData(kKeyRole, t.keys[r]);
            grid->setItem(r, c, item);
        }
    }
    grid->setSortingEnabled(true);
    // The students in file order; the questions as the table gives them, the
    // most often not right first (a stable sort keeps that order on ties).
    grid->sortItems(students ? 0 : 6, Qt::AscendingOrder);
    // A current row from the start lets the arrow keys and Enter work without a click first.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 0);
}

// Hands the chart the number of students per grade and a title. With 25 students of whom 22 have a
// grade, the title ends in "(senza voto: 3)", as those 3 are missing from the graded count.
void Riepilogo::fillChart() {
    if (!gradeChart().fill)
        return;
    const ClassReport::Summary& s = m_report->summary;
    QString title = QStringLiteral("Allievi per voto");
    if (s.students > s.graded)
        title += QStringLiteral(" (senza voto: %1)").arg(s.students - s.graded);
    gradeChart().fill(m_chart, s.bins.data(), int(s.bins.size()), title);
}

// Null means that the chart is in front. The sort controls are then disabled, while saving and
// printing compare the result with m_questions and so fall back to the students.
QTableWidget* Riepilogo::tableInView() const {
    if (m_tabs->currentWidget() == m_students)
        return m_students;
    if (m_tabs->currentWidget() == m_questions)
        return m_questions;
    return nullptr;
}

// Copies the sort state of the table in view into the box and the check mark, never the other way
// round. The blockers keep these changes from being taken for the user's: setChecked() would
// otherwise call sortFromControls() and sort a table that was merely looked at.
void Riepilogo::syncSortControls() {
    QTableWidget* grid = tableInView();
    const QSignalBlocker blockCombo(m_sortColumn);
    const QSignalBlocker blockCheck(m_descending);
    m_sortColumn->clear();
    m_sortColumn->setEnabled(grid != nullptr);
    m_descending->setEnabled(grid != nullptr);
    if (!grid)
        return;
    for (int c = 0; c < grid->columnCount(); ++c)
        m_sortColumn->addItem(grid->horizontalHeaderItem(c)->text());
    m_sortColumn->setCurrentIndex(grid->horizontalHeader()->sortIndicatorSection());
    m_descending->setChecked(grid->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder);
}

// sortItems() also moves the heading's sort mark, which calls syncSortControls() again; with the
// signals blocked there, the round ends. An index below 0 means that the box is empty and there is
// no column to sort by.
void Riepilogo::sortFromControls() {
    QTableWidget* grid = tableInView();
    if (!grid || m_sortColumn->currentIndex() < 0)
        return;
    grid->sortItems(m_sortColumn->currentIndex(),
                    m_descending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Enter opens the current student just as a double click does; Key_Enter is the one on the number
// pad. Returning true keeps the key from the table; everything else goes on as usual.
bool Riepilogo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_students && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_students->currentRow() >= 0) {
            openStudent(m_students->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the results window on the student in this row of the screen. The row is turned into a
// record number through the key, so it works in whatever order the table is sorted. A database
// overview has no file to open, so there the user is only told which PC and file hold the answers.
void Riepilogo::openStudent(int row) {
    const QTableWidgetItem* first = m_students->item(row, 0);
    if (!first)
        return;
    // Counted from 1: record 1 is the student at index 0 of the report, hence the subtraction
    // below.
    const int record = first->data(kKeyRole).toInt();
    if (m_database) {
        // The database keeps the answers but not the file the results
        // window pages through.
        const ClassReport::Student& st = m_report->students.value(record - 1);
        m_app.ui().message(
            QStringLiteral("Il test di %1 è nel database (PC %2): le sue risposte si aprono dal "
                           "file dei risultati %3.RST di quel PC.")
                .arg(st.name, st.host.isEmpty() ? QStringLiteral("non indicato") : st.host,
                     st.testName),
            QString(), Ui::Icon::Information);
        return;
    }
    SharedState& s = m_app.state();
    const QFileInfo file(m_path);
    // Records are read from the test folder, by bank name.
    if (QDir(s.TestDir).canonicalPath() != file.dir().canonicalPath()) {
        m_app.ui().message(QStringLiteral("Il file non è nella cartella dei test in uso (%1): "
                                          "il risultato non si può aprire.\n%2")
                               .arg(s.TestDir, m_path),
                           QString(), Ui::Icon::Warning);
        return;
    }
    // The record is chosen through the shared state, so both values must be in place before
    // LeggeAllievo(), which is given only the application.
    s.ResultsFile = NumText::text(file.completeBaseName());
    s.ResultIndex = NumText::int32(record);
    const ResultsFile::ReadOutcome outcome = ScelRis::LeggeAllievo(m_app);
    if (!outcome.recordRead())
        return;
    // The file may have become shorter since the overview was read. If record 30 was asked for and
    // 28 comes back, the user is told so, and the window opens on 28.
    if (outcome.record != record) {
        m_app.ui().message(QStringLiteral("Il file è cambiato: il record %1 non c'è più; si "
                                          "mostra l'ultimo, il n. %2.")
                               .arg(record)
                               .arg(outcome.record),
                           QString(), Ui::Icon::Warning);
    }
    Risultati* results = m_app.forms().find<Risultati>();
    if (results)
        results->CaricaRisultati();
    else
        results = m_app.forms().risultati();
    results->show();
    results->raise();
    results->activateWindow();
}

void Riepilogo::command1Click() {
    const std::optional<QString> picked = ScelRis::pick(m_app);
    if (!picked)
        return;
    load(ResultsFile::pathOf(m_app.state().TestDir, *picked));
}

// Gives the report's table with its rows in the order now on screen, for saving and printing. The
// values come from the report, not from the cells; only the order is taken from the grid. Keys 1,
// 2, 3 shown as 3, 1, 2 yield the report's rows 2, 0, 1, counted from 0. This relies on keys being
// distinct within a table. If grid and report do not match, in row count or in a key, the report's
// own order is returned.
ClassReportTable Riepilogo::shownTable(bool students) const {
    const ClassReportTable whole =
        students ? ClassReportTable::students(*m_report) : ClassReportTable::questions(*m_report);
    const QTableWidget* grid = students ? m_students : m_questions;
    if (grid->rowCount() != whole.rows.size())
        return whole;
    QHash<int, qsizetype> rowOfKey;
    for (qsizetype i = 0; i < whole.keys.size(); ++i)
        rowOfKey.insert(whole.keys[i], i);
    ClassReportTable t = whole;
    t.rows.clear();
    t.keys.clear();
    for (int r = 0; r < grid->rowCount(); ++r) {
        const qsizetype at = rowOfKey.value(grid->item(r, 0)->data(kKeyRole).toInt(), -1);
        if (at < 0)
            return whole;
        t.rows.append(whole.rows[at]);
        t.keys.append(whole.keys[at]);
    }
    return t;
}

namespace {

// The path picked in the save dialog, with the suffix added when none was typed.
QString savePath(Ui& ui, const QString& title, const QString& suggested, const QString& filter,
                 const QString& suffix) {
    QString path = ui.saveFileDialog(title, suggested, filter);
    // A cancelled dialog gives an empty path, which must stay empty: the callers take it as the
    // sign to stop.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    return path;
}

// A class's or test's name as part of a file name: letters, digits, "-"
// and "_" only.
QString namePart(const QString& text) {
    QString part;
    // "3 B" becomes "3_B". Accented letters count as letters and stay; blanks at the ends are
    // dropped, not turned into underscores.
    for (QChar c : text.trimmed())
        part += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : QChar(u'_');
    return part;
}

} // namespace

// Where a saved overview is offered to go: RIS/ beside the results file,
// with the students' workbooks. An ".xls" in the test folder itself would
// be listed as a bank.
QString Riepilogo::saveFolder() const {
    const QDir dir = m_database ? QDir(m_app.state().TestDir) : QFileInfo(m_path).dir();
    const QString ris = dir.filePath(QStringLiteral("RIS"));
    // mkpath() also succeeds when the folder is already there. If it cannot be made, the folder
    // above is offered instead, so the dialog still opens somewhere that fits.
    return QDir().mkpath(ris) ? ris : dir.path();
}

// The stem of the suggested file names. A results file gives its own name without the last suffix;
// the database gives "database" plus the class and test that are known, so class "3 B" and test
// "Storia" make "database_3_B_Storia". A missing part leaves no stray underscore.
QString Riepilogo::baseName() const {
    if (!m_database)
        return QFileInfo(m_path).completeBaseName();
    QString name = QStringLiteral("database");
    for (const QString& part : {m_report->header.className, m_report->header.testName})
        if (!namePart(part).isEmpty())
            name += u'_' + namePart(part);
    return name;
}

void Riepilogo::command4Click() {
    // Checked before the dialog, so nobody picks a name for a file that cannot be written.
    if (!ClassReportWorkbook::fits(*m_report)) {
        m_app.ui().message(QStringLiteral("Il riepilogo ha troppe righe per un foglio .xls "
                                          "(al massimo 65.536): salvarlo in CSV."),
                           QString(), Ui::Icon::Warning);
        return;
    }
    const QString path =
        savePath(m_app.ui(), QStringLiteral("Salva il riepilogo come cartella di lavoro"),
                 QDir(saveFolder()).filePath(baseName() + QStringLiteral("_riepilogo.xls")),
                 QStringLiteral("Cartella di lavoro Excel (*.xls)"), QStringLiteral("xls"));
    if (path.isEmpty())
        return;
    // The workbook takes both tables, in their order on screen, whichever tab is in front; the CSV
    // below holds only one.
    const Workbook book =
        ClassReportWorkbook::build(*m_report, shownTable(true), shownTable(false));
    QString error;
    if (!XlsWriter(book).write(path, &error))
        m_app.ui().message(QStringLiteral("Impossibile salvare il file:\n") + path +
                               (error.isEmpty() ? QString() : u'\n' + error),
                           QString(), Ui::Icon::Warning);
}

// Saves the table in view, or the students when the chart is in front. The flag is turned round
// for shownTable(), whose true stands for students.
void Riepilogo::command5Click() {
    const bool questions = tableInView() == m_questions;
    const QString path =
        savePath(m_app.ui(),
                 questions ? QStringLiteral("Salva le domande in CSV")
                           : QStringLiteral("Salva gli allievi in CSV"),
                 QDir(saveFolder())
                     .filePath(baseName() + (questions ? QStringLiteral("_domande.csv")
                                                       : QStringLiteral("_allievi.csv"))),
                 QStringLiteral("File CSV (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    if (!textfile::writeBytes(path, shownTable(!questions).csv().toUtf8()))
        m_app.ui().message(QStringLiteral("Impossibile salvare il file:\n") + path, QString(),
                           Ui::Icon::Warning);
}

void Riepilogo::command6Click() { close(); }

void Riepilogo::command7Click() {
    // Opened on the class and test of the file shown, if any.
    ResultsDatabase::Filter filter;
    // From a file, the days stay open: the database is searched for the same class and test over
    // its whole span.
    if (!m_database && m_report->status != ClassReport::Status::Unreadable) {
        filter.className = m_report->header.className;
        filter.testName = m_report->header.testName;
    } else if (m_database) {
        if (const auto chosen = chosenFilter())
            filter = *chosen;
    }
    loadDatabase(filter);
    m_className->setFocus();
}

// With a day that cannot be read, chosenFilter() has already told the user, and the overview on
// screen stays as it is.
void Riepilogo::command8Click() {
    if (const auto filter = chosenFilter())
        loadDatabase(*filter);
}

// Reads the four boxes into a filter. A blank day stays an invalid QDate, which means no limit on
// that side. On a mistake it shows the message itself and puts the focus on the box concerned, so
// callers only test for nullopt.
std::optional<ResultsDatabase::Filter> Riepilogo::chosenFilter() {
    ResultsDatabase::Filter f;
    f.className = m_className->currentText().trimmed();
    f.testName = m_testName->currentText().trimmed();
    for (auto [edit, day] : {std::pair{m_from, &f.from}, std::pair{m_to, &f.to}}) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            continue;
        // Tried in order until one fits; day is a pointer into the filter, so the date lands there
        // directly. "5/3/24" fails the first format, which wants four digits of year; the second
        // reads it as 1924, and the step below makes that 2024. "2024-3-5" is taken only by the
        // last.
        for (const char* format : {"d/M/yyyy", "d/M/yy", "d.M.yyyy", "d-M-yyyy", "yyyy-M-d"}) {
            *day = QDate::fromString(text, QString::fromLatin1(format));
            if (day->isValid()) {
                // Two digits are a year of this century, not of the last.
                if (QByteArrayView(format).endsWith("/yy"))
                    *day = day->addYears(100);
                break;
            }
        }
        if (!day->isValid()) {
            m_app.ui().message(
                QStringLiteral("\"%1\" non è un giorno: scriverlo come gg/mm/aaaa.").arg(text),
                QString(), Ui::Icon::Warning);
            edit->setFocus();
            edit->selectAll();
            return std::nullopt;
        }
    }
    // The same day in both boxes is allowed and selects that one day; a blank box on either side
    // skips the check.
    if (f.from.isValid() && f.to.isValid() && f.from > f.to) {
        m_app.ui().message(QStringLiteral("Il primo giorno viene dopo l'ultimo."), QString(),
                           Ui::Icon::Warning);
        m_from->setFocus();
        return std::nullopt;
    }
    return f;
}

// Builds the page to print from the table in view, the students standing in for the chart. The
// title says where the data come from and which table it is, and the line of figures goes under
// it.
GridTable Riepilogo::printGrid() const {
    const bool questions = tableInView() == m_questions;
    QString title = ClassReportTable::title(*m_report);
    if (title.isEmpty())
        title = QFileInfo(m_path).fileName();
    if (m_database && !m_databaseWhere.isEmpty())
        title += QStringLiteral(" (") + m_databaseWhere + u')';
    title += questions ? QStringLiteral(" - Domande") : QStringLiteral(" - Allievi");
    return shownTable(!questions)
        .printGrid({title, figures(*m_report)}, QLocale::system(), ResultsPrint::gridFont());
}

QString Riepilogo::printName() const {
    return baseName() +
           (tableInView() == m_questions ? QStringLiteral("_domande") : QStringLiteral("_allievi"));
}

// Made on first use and then kept; as a child of this window it is deleted along with it. The
// table is set again on every call, so a new reading, another tab or a changed sort order shows in
// the next preview or print.
TablePreview* Riepilogo::preview() {
    if (!m_preview)
        m_preview = new TablePreview(m_app.ui(), this);
    m_preview->setTable(printGrid(), printName(),
                        QDir(saveFolder()).filePath(printName() + QStringLiteral(".pdf")));
    return m_preview;
}

void Riepilogo::command2Click() {
    TablePreview* w = preview();
    w->show();
    w->raise();
    w->activateWindow();
}

// Goes through the same preview object, so what is printed has the rows, title and name that the
// preview would show.
void Riepilogo::command3Click() { preview()->cmdPrintClick(); }
