/*
 * Drives the print preview window and the print job functions as a user would, then reads back the
 * recorded preview pages or the PDF written. The state fills the results window, Stampa copies
 * that window's grid, and the table made from it is drawn on a RecordingSurface for the preview or
 * on a printer for paper. TestHome gives each test its own application and folder, collects the
 * messages shown and answers the printer dialog through printerAccepted. The results window keeps
 * what it has loaded, so the state must be set before it is first asked for or be loaded again
 * with CaricaRisultati.
 */
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "fulldisk.h"
#include "pdfcheck.h"
#include "review/ui/flexgrid.h"
#include "review/ui/risultati.h"
#include "tableprint/clstableprint.h"
#include "tableprint/recordingsurface.h"
#include "tableprint/ui/printer.h"
#include "tableprint/ui/printjob.h"
#include "tableprint/ui/printpreview.h"
#include "tableprint/ui/stampa.h"
#include "testhome.h"
#include "testrun/ui/allievo.h"

#include "../review/reviewfixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A student's results in the state: questions of four answers, all listed.
void setStudent(TestHome& t, const QString& name, int questions) {
    // Changes the state only. A results window that is already there goes on showing the earlier
    // student until it loads the state again.
    SharedState& s = t.app().state();
    s.StudentName = name;
    s.ClassName = "3A";
    s.TestName = "STORIA";
    s.ExerciseDate = "150324";
    s.ListAllAnswers = NumText::int16(1);
    setUniformTest(s, questions, 4);
    s.CorrectCount = qint16(questions);
    s.Score = NumText::int16(qint16(questions));
    s.MaxScore = NumText::int16(qint16(questions));
    s.Grade = NumText::int16(10);
}

// Goes through the results window's own button, so the preview is filled the way the program fills
// it, and then looks up the form that the click brought up.
Stampa* previewOf(TestHome& t) {
    Risultati* r = t.app().forms().risultati();
    r->command5Click();
    return t.app().forms().find<Stampa>();
}

// Class, test, date and grade are the ones setStudent writes, so this line fits only while the
// boxes of the results window are left as loaded.
QString summaryOf(const QString& student) {
    return student + " - Classe 3A - STORIA - 150324 - Voto 10";
}

// Prints to PDF files whatever printers this machine has.
void printToPdf(Stampa* w) {
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_NE(w->printer(), nullptr);
    w->printer()->setPdfOutput();
}

TEST(StampaWindow, PreviewShowsTheCopiedGridAndItsPages) {
    TestHome t;
    setStudent(t, "Rossi Mario", 30); // 30 blocks of 7 rows
    Stampa* w = previewOf(t);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "STAMPA RISULTATI TEST");

    const FlexGrid* grid = t.app().forms().risultati()->grid();
    QTableWidget* src = w->sourceGrid();
    // The copy has one row more than the grid: an empty bold row on top. That moves the titles to
    // row 1 and the first question to row 2.
    EXPECT_EQ(src->rowCount(), grid->rowCount() + 1);
    EXPECT_EQ(src->columnCount(), 7);
    EXPECT_EQ(src->item(0, 0)->text(), QString());
    EXPECT_TRUE(src->item(0, 0)->font().bold());
    EXPECT_EQ(src->item(1, 4)->text(), "TESTO DELLA DOMANDA E RISPOSTA DATA");
    EXPECT_EQ(src->item(2, 4)->text(), "domanda 1");

    const RecordingSurface& pages = w->pages();
    ASSERT_GE(pages.pageCount(), 3);
    EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), QString::number(pages.pageCount()));
    for (int p = 0; p < pages.pageCount(); ++p)
        EXPECT_TRUE(pages.texts(p).contains(summaryOf("Rossi Mario"))) << "page " << p;
    EXPECT_EQ(pages.texts(0).at(0), "30"); // the question count heads column 0
    // A4 portrait, whatever printer there is.
    EXPECT_NEAR(pages.scaleWidth(), 11906, 2);
    // The sizes are in twips, 1440 to the inch: 297 mm / 25.4 * 1440 is about 16838, and 210 mm
    // gives about 11906. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(pages.scaleHeight(), 16838, 2);

    const QStringList captions = {"&Chiudi", "&Aggiorna", "&Stampa..."};
    const QStringList names = {"Command1", "cmdRefresh", "cmdPrint"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(child<QPushButton>(w, names[i])->text(), captions[i]);
    EXPECT_EQ(child<QCheckBox>(w, "chkColWidth")->text(), "Adatta &Colonne");
    w->close();
}

TEST(StampaWindow, FitsTheColumnsToThePaperWhenAsked) {
    TestHome t;
    setStudent(t, "Rossi Mario", 3);
    Stampa* w = previewOf(t);
    const double grid[] = {400, 400, 400, 450, 7500, 400, 450};
    // Until the box is ticked the columns keep the grid's widths, which add up to 10000.
    for (int c = 0; c < 7; ++c)
        EXPECT_DOUBLE_EQ(w->table().ColWidth(c), grid[c]);
    child<QCheckBox>(w, "chkColWidth")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(w, "cmdRefresh"), Qt::LeftButton);
    double sum = 0;
    for (int c = 0; c < 7; ++c) {
        sum += w->table().ColWidth(c);
        EXPECT_NEAR(w->table().ColWidth(c) / w->table().ColWidth(4), grid[c] / 7500, 1e-9);
    }
    // The fitted widths fill the paper less 1134 twips: 11906 - 1134 = 10772 against the grid's
    // 10000. Each column therefore grows by about 7.7 percent, the widest from 7500 to about 8079,
    // and the ratios checked above stay the same.
    EXPECT_NEAR(sum, w->pages().scaleWidth() - 1134, 1e-6);
    w->close();
}

TEST(StampaWindow, RedrawsFromPageOneEveryTime) {
    TestHome t;
    setStudent(t, "Rossi Mario", 30);
    Stampa* w = previewOf(t);
    const QStringList first = w->pages().texts();
    const int pages = w->pages().pageCount();
    PrintPreview* view = w->previewArea();
    // The view is moved to the bottom first, so finding it at 0 after the click shows that the
    // refresh took it back to the top.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // Pages added to the earlier ones instead of replacing them would raise the count with each
    // round.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(child<QPushButton>(w, "cmdRefresh"), Qt::LeftButton);
        EXPECT_EQ(w->pages().pageCount(), pages);
        EXPECT_EQ(w->pages().texts(), first);
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    }
    // "&Antepr" again refills from the results window as it is now.
    setStudent(t, "Bianchi Anna", 2);
    // setStudent has changed the state alone, so the results window must load it before the
    // preview is asked for again.
    t.app().forms().risultati()->CaricaRisultati();
    t.app().forms().risultati()->command5Click();
    // The pointer from the first preview still serves, because the second click refills the same
    // window. Two questions fit on one page, and none of the earlier pages may remain.
    EXPECT_EQ(w->pages().pageCount(), 1);
    EXPECT_TRUE(w->pages().texts(0).contains(summaryOf("Bianchi Anna")));
    w->close();
}

TEST(StampaWindow, ScrollsByStepsOfTheKeyboardAndBars) {
    TestHome t;
    setStudent(t, "Rossi Mario", 30);
    Stampa* w = previewOf(t);
    PrintPreview* view = w->previewArea();
    QScrollBar* bar = child<QScrollBar>(w, "vscScroll");
    // With nothing to scroll, the bar would stay at 0 and the key presses below would prove
    // nothing.
    ASSERT_GT(bar->maximum(), 0);
    const int range = bar->maximum();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(bar->value(), view->stepPixels());
    QTest::keyClick(view, Qt::Key_PageDown);
    // The arrow key made one step before this, so a page down is worth 15 steps: 1 + 15 = 16.
    EXPECT_EQ(bar->value(), view->stepPixels() * 16);
    // A scroll bar holds its value within its range, so a value past the end stops at the maximum.
    bar->setValue(300 * view->stepPixels());
    QTest::keyClick(view, Qt::Key_End);
    view->grab(); // paints at the bottom without failing
    // Scrolling never grows what there is to scroll.
    EXPECT_EQ(bar->maximum(), range);
    view->setZoom(PrintPreview::Zoom::Actual);
    // Actual size is larger than the zoom the window opens with, so there is more to scroll
    // downwards and now something to scroll sideways too.
    EXPECT_GT(bar->maximum(), range);
    EXPECT_GT(child<QScrollBar>(w, "hscScroll")->maximum(), 0);
    w->close();
}

TEST(StampaWindow, PrintsToAPdfNamedAfterTheStudent) {
    TestHome t;
    // The PDF goes into TEST/RIS when that folder exists. The tests that do not make it find their
    // file in the home folder itself.
    QDir(t.home()).mkpath("TEST/RIS");
    setStudent(t, "Rossi Mario", 30);
    Risultati* r = t.app().forms().risultati();
    // Asking for the form here brings it into being before the click, so its printer can be turned
    // to PDF first. The click then prints with that same form.
    printToPdf(t.app().forms().stampa());
    t.ui().printerAccepted = true;
    r->stampClick();
    Stampa* w = t.app().forms().find<Stampa>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible()); // printed without being shown
    EXPECT_EQ(w->printer()->docName(), "Rossi Mario - STORIA");
    const QString pdf = t.path("TEST/RIS/Rossi Mario.pdf");
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    // The page count is shown in the box after a direct printout as well, although no preview was
    // opened.
    EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), QString::number(pages.size()));
    for (const QString& page : pages)
        EXPECT_TRUE(page.contains(summaryOf("Rossi Mario")));
    EXPECT_TRUE(t.ui().messages().isEmpty());
}

TEST(StampaWindow, CancelStaysSilentAndFailureIsNamed) {
    TestHome t;
    setStudent(t, "Rossi Mario", 2);
    printToPdf(t.app().forms().stampa());
    // False stands for a dialog that was cancelled: no file may appear and no message may be
    // shown.
    t.ui().printerAccepted = false;
    t.app().forms().risultati()->stampClick();
    EXPECT_FALSE(QFileInfo::exists(t.path("Rossi Mario.pdf")));
    EXPECT_TRUE(t.ui().messages().isEmpty());

    // A folder where the file should go: the PDF cannot be written.
    QDir(t.home()).mkpath("Rossi Mario.pdf");
    t.ui().printerAccepted = true;
    t.app().forms().risultati()->stampClick();
    // The cancelled attempt added no message, so the single one here belongs to the failed
    // printout.
    ASSERT_EQ(t.ui().messages().size(), 1);
    EXPECT_TRUE(t.ui().messages().first().contains("Rossi Mario.pdf"));
}

TEST(StampaWindow, StudentWindowPrintsTheTestJustEnded) {
    TestHome t;
    Allievo* student = t.app().forms().allievo();
    setStudent(t, "Rossi Mario", 2);
    Risultati* r = t.app().forms().risultati(); // shows Rossi
    // A test of another student with results not written: the results
    // window was not refreshed.
    setStudent(t, "Bianchi Anna", 3);
    printToPdf(t.app().forms().stampa());
    t.ui().printerAccepted = true;
    // While results are not written, the click makes the results window load the state before
    // printing. That is why r, last filled with Rossi, heads the page with Bianchi.
    student->command2Click();
    EXPECT_EQ(r->printHeader().student, "Bianchi Anna");
    const QStringList pages = pdfPages(t.path("Bianchi Anna.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(summaryOf("Bianchi Anna")));
    // Rossi's test has only two questions, so a third one proves that the rows were loaded anew
    // and not the header alone.
    EXPECT_TRUE(pages[0].contains("domanda 3"));

    // With results written, the window shows what the teacher chose: a
    // record read keeps its student although the name box says otherwise.
    t.app().state().WriteResults = 1;
    setStudent(t, "Gialli Ugo", 2);
    r->CaricaRisultati();
    // Changed after the results window has loaded Gialli, so this name sits in the state only and
    // must not reach the printout.
    t.app().state().StudentName = "Allievo";
    student->command2Click();
    EXPECT_EQ(r->printHeader().student, "Gialli Ugo");
    EXPECT_FALSE(pdfPages(t.path("Gialli Ugo.pdf")).isEmpty());
}

// A printout that failed (the disk full) is told and leaves the earlier
// file as it was; every later printout, from the results window, the
// preview's button or the student window, comes out whole.
TEST(StampaWindow, PrintsAgainAfterAFailedPrintout) {
    TestHome t;
    Allievo* student = t.app().forms().allievo();
    setStudent(t, "Rossi Mario", 30);
    const QString pdf = t.path("Rossi Mario.pdf");
    t.write("Rossi Mario.pdf", "%PDF-1.4 la stampa di ieri");
    Risultati* r = t.app().forms().risultati();
    printToPdf(t.app().forms().stampa());
    t.ui().printerAccepted = true;
    {
        // The limit ends with the block, so the checks and the later printouts have room on the
        // disk again.
        FullDisk full(12 * 1024);
        r->stampClick();
    }
    ASSERT_EQ(t.ui().messages().size(), 1);
    EXPECT_TRUE(t.ui().messages().first().contains(pdf)) << t.ui().messages().first().toStdString();
    EXPECT_EQ(t.read("Rossi Mario.pdf"), QByteArray("%PDF-1.4 la stampa di ieri"));
    // A printout given up must not leave its temporary files in the folder, hidden ones included.
    EXPECT_EQ(QDir(t.home()).entryList({"*.tmp", ".verifex*"}, QDir::Files | QDir::Hidden),
              QStringList());

    // The three ways to start a printout, in the order the trace numbers them: 0 the results
    // window, 1 the button in the preview, 2 the student window.
    const std::function<void()> prints[] = {
        [&] { r->stampClick(); },
        [&] {
            Stampa* w = Stampa::preview(t.app());
            QTest::mouseClick(child<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
            w->hide();
        },
        [&] { student->command2Click(); },
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // With the earlier file gone, the pages read below can only come from the printout of this
        // round.
        QFile::remove(pdf);
        prints[i]();
        const QStringList pages = pdfPages(pdf);
        ASSERT_GE(pages.size(), 3);
        EXPECT_TRUE(pages.last().contains(summaryOf("Rossi Mario")));
    }
    // Still the one message from the failure: none of the three later printouts may add another.
    EXPECT_EQ(t.ui().messages().size(), 1);
}

// The header prints the student, class, test, date and grade as the results
// window's boxes show them: a name the teacher corrected there is printed.
TEST(StampaWindow, TheHeaderTakesTheResultsWindowsBoxes) {
    TestHome t;
    // The name is misspelt on purpose, so that the corrected one can only come from the box.
    setStudent(t, "Rosi Mario", 2);
    Risultati* r = t.app().forms().risultati();
    const struct {
        const char* box;
        const char* text;
    } corrected[] = {{"Text5", "Rossi Mario"},
                     {"Text2", "3B"},
                     {"Text1", "STORIA MODERNA"},
                     {"Text3", "160324"},
                     {"Text7", "9,5"}};
    for (const auto& c : corrected) {
        QLineEdit* box = child<QLineEdit>(r, c.box);
        // Selecting everything makes the typed text replace the contents; otherwise it would be
        // added to them.
        box->selectAll();
        // Typed as key presses rather than set with setText, so the box gives the signals of an
        // edit made by the user.
        QTest::keyClicks(box, c.text);
    }
    const QString header = "Rossi Mario - Classe 3B - STORIA MODERNA - 160324 - Voto 9,5";
    Stampa* w = previewOf(t);
    EXPECT_TRUE(w->pages().texts(0).contains(header))
        << w->pages().texts(0).join("|").toStdString();

    // Corrected again while the preview is open: "&Aggiorna" and the
    // printout take the boxes as they are now.
    QLineEdit* student = child<QLineEdit>(r, "Text5");
    student->selectAll();
    QTest::keyClicks(student, "Rossi Maria");
    QTest::mouseClick(child<QPushButton>(w, "cmdRefresh"), Qt::LeftButton);
    const QString again = "Rossi Maria - Classe 3B - STORIA MODERNA - 160324 - Voto 9,5";
    EXPECT_TRUE(w->pages().texts(0).contains(again));
    printToPdf(w);
    t.ui().printerAccepted = true;
    QTest::mouseClick(child<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
    // The file name follows the corrected student too, not the name held when the preview was
    // opened.
    const QStringList pages = pdfPages(t.path("Rossi Maria.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(again)) << pages[0].toStdString();
    w->close();
}

TEST(StampaWindow, AClosedResultsWindowIsNotRead) {
    TestHome t;
    setStudent(t, "Rossi Mario", 2);
    Stampa* w = previewOf(t);
    const QStringList before = w->pages().texts();
    t.app().forms().risultati()->close(); // PrintGrid still names its grid
    w->FillGrid();
    // In this first pass the results window is closed. Neither filling nor refreshing may change
    // the pages already laid out.
    QTest::mouseClick(child<QPushButton>(w, "cmdRefresh"), Qt::LeftButton);
    EXPECT_EQ(w->pages().texts(), before);
    // Deletions put off with deleteLater wait for the event loop, which does not run here. Sending
    // them now means the second pass meets a results window that is gone if its closing asked for
    // deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w->FillGrid();
    QTest::mouseClick(child<QPushButton>(w, "cmdRefresh"), Qt::LeftButton);
    EXPECT_EQ(w->pages().texts(), before);
    w->close();
}

} // namespace

// Where the print module is missing there is no printer: the previews still
// lay the pages out on A4 as a printer writing a PDF file does, and printing
// tells why nothing comes out instead of drawing.
TEST(PrintJob, WithoutAPrinterPreviewsOnA4AndPrintingSaysWhy) {
    std::unique_ptr<Printer> pdf = printjob::a4Printer();
    ASSERT_NE(pdf, nullptr);
    pdf->setPdfOutput();
    const QFont font(QStringLiteral("Liberation Sans"), 10);
    // Both previews get the same font, so the printer is the only difference between them. Equal
    // sizes and twips per pixel mean that the layout has the same paper and resolution to work
    // with.
    const auto withPrinter = printjob::previewPages(pdf.get(), font);
    const auto without = printjob::previewPages(nullptr, font);
    EXPECT_DOUBLE_EQ(without->scaleWidth(), withPrinter->scaleWidth());
    EXPECT_DOUBLE_EQ(without->scaleHeight(), withPrinter->scaleHeight());
    EXPECT_DOUBLE_EQ(without->twipsPerPixelX(), withPrinter->twipsPerPixelX());

    TestHome t;
    t.ui().printerAccepted = true;
    bool drawn = false;
    // The callback would return 1, so a result of 0 with drawn still false shows that it was never
    // called.
    EXPECT_EQ(printjob::print(t.ui(), nullptr,
                              [&](DrawSurface&) {
                                  drawn = true;
                                  return 1;
                              }),
              0);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(t.ui().messages(), QStringList{printer::missingText()});
}

// A job that failed leaves its printer aborted; made afresh, the printer
// keeps what the teacher chose and prints again.
TEST(PrintJob, APrinterMadeAfreshPrintsAfterAFailedJob) {
    QTemporaryDir dir;
    std::unique_ptr<Printer> printer = printjob::a4Printer();
    ASSERT_NE(printer, nullptr);
    printer->setPdfOutput();
    // PDF output, this file name and the landscape page are the choices that have to outlive the
    // reset below.
    printer->setOutputFileName(dir.filePath("prima.pdf"));
    printer->device().setPageOrientation(QPageLayout::Landscape);
    {
        // The disk fills up under the job, which is given up.
        FullDisk full(12 * 1024);
        QPainter painter(&printer->device());
        for (int page = 0; page < 20; ++page) {
            painter.drawText(100, 100, QStringLiteral("prima, pagina %1").arg(page));
            printer->device().newPage();
        }
        printer->abort();
    }
    // The block has ended the painter by now. A painter must not outlive the device it paints on,
    // so the printer is made afresh only after that.
    printer->reset();
    EXPECT_TRUE(printer->pdfOutput());
    EXPECT_EQ(printer->outputFileName(), dir.filePath("prima.pdf"));
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    // Another name than the failed job's, so the file read at the end can only come from the
    // second job.
    printer->setOutputFileName(dir.filePath("dopo.pdf"));
    {
        QPainter painter;
        // begin() tells whether the printer accepts a new job, which the constructor taking a
        // device does not return. A printer still aborted would stop the test here.
        ASSERT_TRUE(painter.begin(&printer->device()));
        painter.drawText(100, 100, QStringLiteral("dopo"));
        // end() finishes the document and reports whether that worked, so the file is complete
        // before its pages are read.
        EXPECT_TRUE(painter.end());
    }
    const QStringList pages = pdfPages(dir.filePath("dopo.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("dopo"));
}
