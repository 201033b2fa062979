/*
 * Drives the class summary window the way a teacher would: results files are written into a
 * temporary home, the window reads one, and its tables, chart, notices and saved or printed output
 * are compared with figures worked out by hand. Reading runs beside the window, so a test waits
 * for it to end before looking at the rows. Dialog answers are queued before the click that asks
 * for them, and messages are collected instead of shown. The last test feeds the same window from
 * the results database instead of a file.
 */
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "classreportfixture.h"
#include "pdfcheck.h"
#include "resultsdb/resultsdatabase.h"
#include "review/classreport.h"
#include "review/classreporttable.h"
#include "review/ui/riepilogo.h"
#include "review/ui/risultati.h"
#include "review/ui/scelris.h"
#include "tableprint/recordingsurface.h"
#include "tableprint/ui/printer.h"
#include "tableprint/ui/tablepreview.h"
#include "testhome.h"
#include "workbook/xls/xlsreader.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUuid>

using rst::Q;
using rst::R;

namespace {

// A class of four: a tie on 6, an empty grade, a test with no question.
const QList<R> kClass{
    {"Rossi", "8", {{"Capitale?", 1, " 1 ", "Roma"}, {"Anno?", 2, " 2 ", "1492"}}, "2", 2},
    {"Bianchi", "6", {{"Anno?", 1, " 2 ", "1789"}, {"Capitale?", 2, " 1 ", "Milano"}}, "1", 0},
    {"Verdi", "", {{"Capitale?", 0}, {"Anno?", 2, " 2 ", "1492"}}, "1", 1},
    {"Neri", "6", {}, "0", 0},
};

// May be called more than once in a test: each name gets its own file in the same folder, and the
// state stays pointed at that folder. WriteResults has to be on, because with it off the review
// refuses to read results back and gives a message instead.
void prepare(TestHome& t, const QList<R>& records = kClass, const QString& name = "STORIA") {
    SharedState& s = t.app().state();
    s.TestDir = t.path("TEST/");
    s.WriteResults = 1;
    QDir().mkpath(s.TestDir);
    t.write("TEST/" + name + ".RST", rst::file(records));
}

// Turns the event loop until the reading ends, for at most 20 seconds. The ASSERT leaves this
// helper and not the calling test, so after a timeout the failure is recorded and the test's later
// checks still run.
void waitRead(Riepilogo* w) {
    QElapsedTimer clock;
    clock.start();
    while (w->reading() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(w->reading());
}

// Reads top to bottom as the rows stand now, so the list also tells the sort order. A cell without
// an item counts as an empty text, the same as a cell holding one.
QStringList column(QTableWidget* g, int c) {
    QStringList cells;
    for (int r = 0; r < g->rowCount(); ++r)
        cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return cells;
}

// The bar heights of the first series, lowest grade first. A chart with no series or no bar set
// gives an empty list, which fails a comparison instead of crashing.
QList<qreal> bins(Riepilogo* w) {
    auto* view = w->findChild<QChartView*>("Chart1");
    auto* series = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
    QList<qreal> values;
    if (series && !series->barSets().isEmpty())
        for (int i = 0; i < series->barSets()[0]->count(); ++i)
            values << series->barSets()[0]->at(i);
    return values;
}

} // namespace

// Follows the path from the student's results to the class summary, then repeats it after a change
// of bank. Two files lie in the folder, so showing the right one is a real choice.
TEST(Riepilogo, OpensFromTheResultsWindowOnTheFileItShows) {
    TestHome t;
    prepare(t);
    prepare(t, {{"Altro", "9"}}, "ALTRO");
    App& app = t.app();
    SharedState& s = app.state();
    s.ResultsFile = NumText::text("STORIA");
    // With no student in the state, opening the results window would put up the file chooser
    // first, and no answer to it is queued here.
    s.StudentName = "Rossi";
    Risultati* results = Risultati::open(app);
    child<QPushButton>(results, "Command8")->click();
    auto* w = app.forms().find<Riepilogo>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Riepilogo Classe");
    waitRead(w);
    EXPECT_TRUE(w->path().endsWith("TEST/STORIA.RST"));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), "Classe 3B - 141203 - STORIA   (STORIA.RST)");
    EXPECT_TRUE(child<QLabel>(w, "Label2")->text().contains("Con voto: 3"));
    EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar1")->isVisible());

    auto* students = child<QTableWidget>(w, "GridAllievi");
    EXPECT_EQ(column(students, 1), QStringList({"Rossi", "Bianchi", "Verdi", "Neri"}));
    EXPECT_EQ(column(students, 2), QStringList({"2", "2", "2", "0"})); // no question: 0
    EXPECT_EQ(column(students, 6), QStringList({"8", "6", "", "6"}));  // empty grade: empty
    // Questions are gathered by their text, not their place: Bianchi met Anno? first and Rossi met
    // Capitale? first, yet there is one row for each.
    auto* questions = child<QTableWidget>(w, "GridDomande");
    // The most often not right first: Capitale? 1 of 3, Anno? 2 of 3.
    EXPECT_EQ(column(questions, 1), QStringList({"Capitale?", "Anno?"}));
    // Both are Bianchi's wrong answers. Verdi left Capitale? unanswered, which lowers its share of
    // right answers but adds no wrong text.
    EXPECT_EQ(column(questions, 8), QStringList({"Milano", "1789"}));
    // Eleven bars, for grades 0 to 10: the two 6s of Bianchi and Neri stand at index 6 and Rossi's
    // 8 at index 8. Verdi's empty grade is in no bar, not even the one for 0, and is counted in
    // the title.
    EXPECT_EQ(bins(w), QList<qreal>({0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0}));
    EXPECT_TRUE(w->findChild<QChartView*>("Chart1")->chart()->title().contains("senza voto: 1"));

    // After a test the window shows the current bank's file, not the one read before.
    s.TestName = "ALTRO";
    // ResultsFile was set to STORIA above and the test does not set it again, so it is this
    // refresh that has to turn the results window to the new TestName before the click.
    Risultati::refreshAfterTest(app);
    results->command8Click();
    waitRead(w);
    // The window is reused, not opened a second time, so the table pointer fetched before the
    // second reading is still good below.
    EXPECT_EQ(app.forms().find<Riepilogo>(), w);
    EXPECT_EQ(column(students, 1), QStringList({"Altro"}));
}

TEST(Riepilogo, TheNewButtonCoversNoOtherControl) {
    TestHome t;
    t.app().state().StudentName = "x";
    Risultati* r = Risultati::open(t.app());
    auto* button = child<QPushButton>(r, "Command8");
    EXPECT_EQ(button->text(), "&Riepilogo classe");
    EXPECT_TRUE(r->rect().contains(button->geometry()));
    // Direct children share the button's parent, so their geometries are in the same coordinates
    // and can be compared. Deeper ones are placed relative to another widget. Hidden controls are
    // included, since they may be shown later.
    for (QWidget* other : r->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != button) {
            EXPECT_FALSE(other->geometry().intersects(button->geometry()))
                << other->objectName().toStdString();
        }
    }
}

// The combo, the check box and the heading are three ways to one sort order, so a change made
// through one has to appear in the others.
TEST(Riepilogo, SortsByTheKeyboardAndByTheHeadingAlike) {
    TestHome t;
    prepare(t);
    auto* w = Riepilogo::open(t.app(), t.path("TEST/STORIA.RST"));
    waitRead(w);
    auto* students = child<QTableWidget>(w, "GridAllievi");
    auto* combo = child<QComboBox>(w, "Combo1");
    auto* descending = child<QCheckBox>(w, "Check1");
    EXPECT_EQ(combo->currentText(), "N.");

    // Grade, highest first: the tie keeps file order, the empty grade goes last.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_End); // "Voto", the last column
    EXPECT_EQ(combo->currentText(), "Voto");
    QTest::keyClick(descending, Qt::Key_Space);
    // Descending is not the ascending list turned over: Bianchi, record 2, still precedes Neri,
    // record 4, at grade 6, and Verdi's empty grade stays last instead of moving to the top.
    EXPECT_EQ(column(students, 1), QStringList({"Rossi", "Bianchi", "Neri", "Verdi"}));

    // A heading click sorts and the controls follow it.
    students->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_EQ(column(students, 1), QStringList({"Bianchi", "Neri", "Rossi", "Verdi"}));
    EXPECT_EQ(combo->currentText(), "Allievo");
    // The box was still ticked from the sort by grade, so it has to be cleared by the heading's
    // ascending order.
    EXPECT_FALSE(descending->isChecked());

    // The tabs by their accelerators; the controls follow the tab in view.
    auto* tabs = child<QTabWidget>(w, "TabStrip1");
    QTest::keyClick(w, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "GridDomande");
    // The combo read "Allievo" a moment ago. Each table has its own columns and its own current
    // order, and this is the one the questions start in, lowest share of right answers first.
    EXPECT_EQ(combo->currentText(), "% esatte");
    EXPECT_EQ(w->focusWidget(), tabs->currentWidget());
    QTest::keyClick(w, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "Chart1");
    // A chart has no rows to sort.
    EXPECT_FALSE(combo->isEnabled());
}

// Sorting comes first so that a row's place differs from its record's place in the file; a row
// number used as a record number would then open the wrong student.
TEST(Riepilogo, AStudentOpensInTheResultsWindowByDoubleClickOrEnter) {
    TestHome t;
    prepare(t);
    App& app = t.app();
    auto* w = Riepilogo::open(app, t.path("TEST/STORIA.RST"));
    waitRead(w);
    auto* students = child<QTableWidget>(w, "GridAllievi");
    students->sortItems(1, Qt::AscendingOrder); // Bianchi, Neri, Rossi, Verdi

    emit students->cellDoubleClicked(2, 1);
    Risultati* r = app.forms().find<Risultati>();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(child<QLineEdit>(r, "Text5")->text(), "Rossi");
    // Row 2 of the sorted table is Rossi, whose record is the first in the file; records are
    // counted from 1.
    EXPECT_EQ(app.state().ResultIndex.toDouble(), 1);

    // Row 0 is now Bianchi, the second record. The results window r is already open and is
    // expected to change its content, not to be replaced.
    students->setCurrentCell(0, 0);
    QTest::keyClick(students, Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(r, "Text5")->text(), "Bianchi");
    EXPECT_EQ(app.state().ResultsFile.toText(), "STORIA");
    EXPECT_TRUE(t.ui().messages().isEmpty());
}

// Two failures of different weight: a file cut short still gives the records that were whole,
// while a file that is not there gives none and must also clear what was shown.
TEST(Riepilogo, ADamagedRecordIsNamedAndTheRecordsBeforeItShown) {
    TestHome t;
    prepare(t);
    QByteArray bytes = t.read("TEST/STORIA.RST");
    bytes.chop(20); // into the last record's lines
    t.write("TEST/STORIA.RST", bytes);
    auto* w = Riepilogo::open(t.app(), t.path("TEST/STORIA.RST"));
    waitRead(w);
    auto* notice = child<QLabel>(w, "Label3");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith("Il record 4 non si può leggere"))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->text().endsWith("Il riepilogo comprende i 3 record precedenti."));
    EXPECT_EQ(child<QTableWidget>(w, "GridAllievi")->rowCount(), 3);

    w->load(t.path("TEST/NONE.RST"));
    waitRead(w);
    EXPECT_TRUE(notice->text().startsWith("Impossibile leggere il file dei risultati " +
                                          t.path("TEST/NONE.RST") + ": "));
    // The three students of the damaged file must not stay in view under a notice about another
    // file. With no rows there is nothing to save either, so the button goes off.
    EXPECT_EQ(child<QTableWidget>(w, "GridAllievi")->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(w, "Command5")->isEnabled());
}

TEST(Riepilogo, SavesTheTableInViewAsCsvInTheOrderShown) {
    TestHome t;
    prepare(t);
    auto* w = Riepilogo::open(t.app(), t.path("TEST/STORIA.RST"));
    waitRead(w);
    child<QTableWidget>(w, "GridAllievi")->sortItems(6, Qt::DescendingOrder);
    t.ui().files.push_back(t.path("classe")); // no suffix: ".csv" is added
    child<QPushButton>(w, "Command5")->click();
    // N. is the record's number in the file and travels with its row, hence 4 before 3. Verdi's
    // empty grade is an empty last field, so that row ends in a comma.
    EXPECT_EQ(t.read("classe.csv").toStdString(), "N.,Allievo,Domande,Esatte,Punti,Massimo,Voto\r\n"
                                                  "1,Rossi,2,2,2,2,8\r\n"
                                                  "2,Bianchi,2,0,1,2,6\r\n"
                                                  "4,Neri,0,0,0,0,6\r\n"
                                                  "3,Verdi,2,1,1,2,\r\n");

    child<QTabWidget>(w, "TabStrip1")->setCurrentIndex(1);
    t.ui().files.push_back(t.path("domande.csv"));
    child<QPushButton>(w, "Command5")->click();
    // This table is built afresh from the report, in its starting order. It matches the saved file
    // because the questions tab has not been sorted in this test.
    const ClassReportTable questions = ClassReportTable::questions(w->report());
    EXPECT_EQ(QString::fromUtf8(t.read("domande.csv")), questions.csv());

    // A folder that cannot be written: the teacher is told, nothing else happens.
    t.ui().files.push_back(t.path("nessuna/cartella/x.csv"));
    child<QPushButton>(w, "Command5")->click();
    // Exactly one message: the two saves that worked said nothing.
    ASSERT_EQ(t.ui().messages().size(), 1);
    EXPECT_TRUE(t.ui().messages()[0].startsWith("Impossibile salvare il file:"));
}

TEST(Riepilogo, AnotherFileThroughTheChooserLeavesTheResultsWindowAlone) {
    TestHome t;
    prepare(t);
    prepare(t, {{"Altro", "9"}}, "ALTRO");
    App& app = t.app();
    app.state().StudentName = "Rossi";
    app.state().ResultsFile = NumText::text("STORIA");
    auto* w = Riepilogo::open(app, t.path("TEST/STORIA.RST"));
    waitRead(w);
    // Set up before the click, because the chooser is modal and the click does not return until it
    // is closed.
    whenModal([](QWidget* m) {
        auto* chooser = qobject_cast<ScelRis*>(m);
        ASSERT_TRUE(chooser);
        chooser->combo()->setEditText("ALTRO");
        child<QPushButton>(chooser, "Command1")->click();
    });
    child<QPushButton>(w, "Command1")->click();
    waitRead(w);
    EXPECT_EQ(column(child<QTableWidget>(w, "GridAllievi"), 1), QStringList({"Altro"}));
    // The chooser is the one the results window uses too, but from here it changes just the
    // summary: file and student in the state stay as they were.
    EXPECT_EQ(app.state().ResultsFile.toText(), "STORIA");
    EXPECT_EQ(app.state().StudentName, "Rossi");
}

TEST(Riepilogo, ABigFileIsReadWhileTheWindowKeepsGoing) {
    TestHome t;
    QList<R> records;
    // Grades run through 0 to 10 in turn. 10000 is 909 rounds of 11 and one more, and that last
    // record, 9999, has grade 0, so bar 0 holds 910 and each other bar 909.
    for (int i = 0; i < 10000; ++i)
        records.append({QStringLiteral("Allievo %1").arg(i),
                        QString::number(i % 11),
                        {{"D1", i % 3}, {"D2", i % 2}, {"D3", 1}}});
    prepare(t, records);
    auto* w = Riepilogo::open(t.app(), t.path("TEST/STORIA.RST"));
    // Reading goes on off the window's thread: the window is back at once,
    // with its sign of progress.
    EXPECT_TRUE(w->reading());
    // The test turns no event loop between opening and waitRead, so these checks see the window as
    // open() left it, before the rows are filled in.
    EXPECT_TRUE(child<QProgressBar>(w, "ProgressBar1")->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "Command5")->isEnabled());
    // The file shown before leaves nothing in view meanwhile.
    EXPECT_EQ(child<QTableWidget>(w, "GridAllievi")->rowCount(), 0);
    waitRead(w);
    EXPECT_EQ(child<QTableWidget>(w, "GridAllievi")->rowCount(), 10000);
    EXPECT_EQ(bins(w).value(5), 909);
    // Closing while a reading is under way stops it.
    w->load(t.path("TEST/STORIA.RST"));
    w->close();
    // Closing leaves the window's deletion as a posted event. No outer event loop runs in a test
    // to carry it out, so it is delivered by hand before the window is looked up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(t.app().forms().find<Riepilogo>());
}

// One click writes both tables, whichever tab is in view, each in its own order. The file is read
// back with the program's own reader, so the test covers names and cells and not just that a file
// exists.
TEST(Riepilogo, SavesBothTablesAsAWorkbookInTheOrderShown) {
    TestHome t;
    prepare(t);
    auto* w = Riepilogo::open(t.app(), t.path("TEST/STORIA.RST"));
    waitRead(w);
    child<QTableWidget>(w, "GridAllievi")->sortItems(1, Qt::AscendingOrder);
    t.ui().files.push_back(t.path("riepilogo")); // no suffix: ".xls" is added
    child<QPushButton>(w, "Command4")->click();
    // Offered beside the students' workbooks: an ".xls" among the banks
    // would be listed as a bank.
    EXPECT_EQ(t.ui().calls.last().text, t.path("TEST/RIS/STORIA_riepilogo.xls"));
    QString error;
    const auto book = XlsReader::read(t.path("riepilogo.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheetCount(), 2);
    const Worksheet& students = book->sheet(0);
    EXPECT_EQ(students.name(), "Allievi");
    QStringList names;
    // The first three rows of the sheet stand above the data, so the four students are in rows 3
    // to 6 counted from 0. Column 1 is the name, as in the window's table.
    for (int r = 3; r < 7; ++r)
        names << students.cell(r, 1)->value.text;
    EXPECT_EQ(names, QStringList({"Bianchi", "Neri", "Rossi", "Verdi"}));
    EXPECT_EQ(book->sheet(1).name(), "Domande");
    // Sorting the students by name has not touched the questions, which keep Capitale? on top.
    EXPECT_EQ(book->sheet(1).cell(3, 1)->value.text, "Capitale?");

    // A file that cannot be written: the teacher is told why.
    t.ui().files.push_back(t.path("nessuna/cartella/x.xls"));
    child<QPushButton>(w, "Command4")->click();
    ASSERT_EQ(t.ui().messages().size(), 1);
    EXPECT_TRUE(t.ui().messages()[0].startsWith("Impossibile salvare il file:"));
}

TEST(Riepilogo, PreviewsAndPrintsTheTableInViewUnderTheClassFigures) {
    TestHome t;
    // Enough students for a second page: the title, the figures and the
    // headings head every page.
    QList<R> many = kClass;
    // With kClass this makes 124 students, the number looked for on every page below. All the
    // added ones have grade 7, between Rossi's 8 and the two 6s.
    for (int i = 0; i < 120; ++i)
        many.append({QString("Allievo %1").arg(i), "7", {{"Capitale?", 1, " 1 ", "Roma"}}, "1", 1});
    prepare(t, many);
    auto* w = Riepilogo::open(t.app(), t.path("TEST/STORIA.RST"));
    waitRead(w);
    child<QTableWidget>(w, "GridAllievi")->sortItems(6, Qt::DescendingOrder);

    child<QPushButton>(w, "Command2")->click();
    auto* preview = w->findChild<TablePreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    // The preview keeps its pages as recorded drawing, so the texts can be read page by page
    // without a printer.
    const RecordingSurface& pages = preview->pages();
    ASSERT_GE(pages.pageCount(), 2);
    EXPECT_EQ(child<QLineEdit>(preview, "Text1")->text(), QString::number(pages.pageCount()));
    for (int p = 0; p < pages.pageCount(); ++p) {
        const QStringList texts = pages.texts(p);
        EXPECT_TRUE(texts.contains("Classe 3B - 141203 - STORIA - Allievi")) << p;
        EXPECT_TRUE(texts.contains("Allievo")) << p;
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& s) {
            return s.startsWith("Allievi: 124");
        })) << p;
    }
    // In the order shown: the best grade first, the empty grade last.
    const QStringList all = pages.texts();
    EXPECT_LT(all.indexOf("Rossi"), all.indexOf("Allievo 0"));
    EXPECT_GT(all.indexOf("Verdi"), all.indexOf("Allievo 119"));

    // The questions' tab prints the questions, on the printer or in a PDF.
    child<QTabWidget>(w, "TabStrip1")->setCurrentIndex(1);
    ASSERT_NE(preview->printer(), nullptr);
    // The printer belongs to the preview and the window's print button uses it too. Turning it to
    // PDF here therefore makes the click below write a file.
    preview->printer()->setPdfOutput();
    t.ui().printerAccepted = true;
    child<QPushButton>(w, "Command3")->click();
    EXPECT_TRUE(t.ui().messages().isEmpty());
    // No path was queued: the name comes from the file shown and the tab in view, and the folder
    // is the one for the students' workbooks.
    const QStringList pdf = pdfPages(t.path("TEST/RIS/STORIA_domande.pdf"));
    ASSERT_EQ(pdf.size(), 1);
    EXPECT_TRUE(pdf[0].contains("Classe 3B - 141203 - STORIA - Domande"));
    EXPECT_TRUE(pdf[0].contains("Capitale?"));
    EXPECT_TRUE(pdf[0].contains("Anno?"));
}

// Walks the database view through its choices one after another, each step starting from what the
// last one left: class and test of the file, a first day, a day that does not exist, every test,
// then back to the file.
TEST(Riepilogo, TheDatabaseShowsEveryPcByClassTestAndDays) {
    TestHome t;
    prepare(t);
    {
        // The block closes this connection before the window opens the same database for itself.
        ResultsDatabase db;
        QString why;
        ASSERT_TRUE(db.openLocalOf(t.home(), &why)) << why.toStdString();
        // Dates are day, month, year: 1, 15 and 10 December 2026. One test differs and two
        // attempts share a PC, so each filter below leaves a different set of rows.
        const struct {
            const char* student;
            const char* test;
            const char* date;
            const char* host;
        } tests[] = {{"Rossi", "STORIA", "011226", "pc-01"},
                     {"Verdi", "STORIA", "151226", "pc-02"},
                     {"Neri", "GEO", "101226", "pc-02"}};
        int minute = 0;
        for (const auto& x : tests) {
            ResultsAttempt a;
            a.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            a.host = x.host;
            a.className = "3B";
            a.testName = x.test;
            a.exerciseDate = x.date;
            // Minutes 01, 02 and 03, padded to two digits, give each attempt its own time in the
            // order of insertion.
            a.recordedAt = QStringLiteral("2026-12-16T09:%1:00Z").arg(++minute, 2, 10, QChar('0'));
            a.student = x.student;
            a.questionCount = 1;
            a.correctCount = 1;
            a.score = 1;
            a.grade = 10;
            a.maxScore = 1;
            a.answers << ResultsAttempt::Answer{1, "Capitale?", "Roma", 1, 1, "1"};
            ASSERT_TRUE(db.insert(a, &why)) << why.toStdString();
        }
    }
    App& app = t.app();
    auto* w = Riepilogo::open(app, t.path("TEST/STORIA.RST"));
    waitRead(w);
    auto* row = child<QWidget>(w, "FrameDatabase");
    EXPECT_FALSE(row->isVisible());

    // Opened on the class and test of the file shown.
    child<QPushButton>(w, "Command7")->click();
    waitRead(w);
    EXPECT_TRUE(w->showsDatabase());
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(child<QComboBox>(w, "ComboClasse")->currentText(), "3B");
    EXPECT_EQ(child<QComboBox>(w, "ComboTest")->currentText(), "STORIA");
    // The list offers the tests found in the database, not just the one chosen, so GEO is there
    // although Neri's row is filtered out.
    EXPECT_EQ(child<QComboBox>(w, "ComboTest")->count(), 2); // GEO, STORIA
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(),
              "Classe 3B - STORIA   (" + ResultsDatabase::localPath(t.home()) + ")");
    auto* students = child<QTableWidget>(w, "GridAllievi");
    EXPECT_EQ(column(students, 1), QStringList({"Rossi", "Verdi"}));
    EXPECT_EQ(students->horizontalHeaderItem(3)->text(), "PC");
    EXPECT_EQ(column(students, 3), QStringList({"pc-01", "pc-02"}));

    // From a day on, by the keyboard: the day typed, Enter.
    auto* from = child<QLineEdit>(w, "TextDal");
    from->setFocus();
    QTest::keyClicks(from, "2/12/26");
    QTest::keyClick(from, Qt::Key_Return);
    // The click that Enter starts is finished by a timer. Without this pause reading() would still
    // be false, waitRead would return at once and the old rows would be compared.
    QTest::qWait(200); // animateClick
    waitRead(w);
    // The day typed is 2 December: Rossi's attempt of the 1st drops out and Verdi's of the 15th
    // stays.
    EXPECT_EQ(column(students, 1), QStringList({"Verdi"}));
    EXPECT_TRUE(
        child<QLabel>(w, "Label1")->text().startsWith("Classe 3B - STORIA - dal 02/12/2026"));

    // A day that is none is said, and nothing is read.
    from->setText("31/02/2026");
    child<QPushButton>(w, "Command8")->click();
    ASSERT_EQ(t.ui().messages().size(), 1);
    EXPECT_TRUE(t.ui().messages()[0].contains("non è un giorno"))
        << t.ui().messages()[0].toStdString();
    // The form of the day is right but February has no 31st, so the choice is refused before a
    // reading starts.
    EXPECT_FALSE(w->reading());

    // Every test: the class and test columns come in.
    from->clear();
    // An empty test box means every test; the class box still says 3B.
    child<QComboBox>(w, "ComboTest")->setEditText("");
    child<QPushButton>(w, "Command8")->click();
    waitRead(w);
    EXPECT_EQ(column(students, 1), QStringList({"Rossi", "Verdi", "Neri"}));
    // Test takes column 2 and pushes the date and the PC along, so PC, at column 3 before, is now
    // at column 4, as the heading of the saved file shows too.
    EXPECT_EQ(students->horizontalHeaderItem(2)->text(), "Test");

    // A row names its PC; the file of answers is on that PC.
    emit students->cellDoubleClicked(1, 1);
    // Row 1 is Verdi, recorded on pc-02. This is the second message, after the one about the day,
    // and the results window must stay unopened.
    ASSERT_EQ(t.ui().messages().size(), 2);
    EXPECT_TRUE(t.ui().messages()[1].contains("PC pc-02")) << t.ui().messages()[1].toStdString();
    EXPECT_FALSE(app.forms().find<Risultati>());

    // Saved beside the students' workbooks, named after the choice.
    t.ui().files.push_back(t.path("tutti.csv"));
    child<QPushButton>(w, "Command5")->click();
    ASSERT_EQ(t.ui().calls.last().kind, "savefile");
    // This is the path offered, not the one saved to, which is the queued tutti.csv. It carries
    // the class, and no test because none is chosen.
    EXPECT_EQ(t.ui().calls.last().text, t.path("TEST/RIS/database_3B_allievi.csv"));
    EXPECT_TRUE(t.read("tutti.csv").startsWith("N.,Allievo,Test,Data,PC,"));

    // Another file: the file again, without the database's choice.
    w->load(t.path("TEST/STORIA.RST"));
    waitRead(w);
    EXPECT_FALSE(w->showsDatabase());
    EXPECT_FALSE(row->isVisible());
    // Column 2 is back to the number of questions, so the file's own columns replace the
    // database's and not just the rows.
    EXPECT_EQ(students->horizontalHeaderItem(2)->text(), "Domande");
}
