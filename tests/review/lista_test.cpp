/*
 * Opens the question list over tests set up in the shared state and compares its grid with the
 * rows, texts and column widths expected. The state has to be filled before the window opens,
 * since the grid is built from it at that moment and an open window keeps its rows. The cases run
 * from an empty test to one larger than the grid's first size, then cover the button that opens
 * the window and the headings, which are measured together with those of the results window.
 */
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "review/ui/flexgrid.h"
#include "review/ui/lista.h"
#include "review/ui/risultati.h"
#include "reviewfixture.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>

// The row count is 1 + questions * (answers + 2): each question takes its own row, one per answer
// and an empty one. Ten questions of three answers give 1 + 10 * 5 = 51, three hundred of five
// give 1 + 300 * 7 = 2101.
TEST(Lista, ListsEveryQuestionWithItsAnswersAndAnEmptyRow) {
    const struct {
        int questions;
        int answers;
        int listCorrect;
        int rows; // heading row and the last empty row included
    } cases[] = {
        {10, 3, 1, 51},    // blocks of five
        {1, 4, 1, 7},      // question, four answers, empty row
        {2, 0, 0, 5},      // open questions: question and empty row
        {300, 5, 1, 2101}, // more than the 1,500 rows the grid starts with
        {0, 0, 1, 1},      // the headings alone
    };
    for (const auto& c : cases) {
        // A new home for each case, because a list still open would be shown again with the rows
        // of the case before.
        TestHome t;
        SharedState& s = t.app().state();
        s.ListCorrectAnswer = NumText::int16(qint16(c.listCorrect));
        setUniformTest(s, c.questions, c.answers);
        FlexGrid* g = Lista::open(t.app())->grid();
        ASSERT_EQ(g->rowCount(), c.rows) << c.questions << "x" << c.answers;
        EXPECT_EQ(g->columnCount(), 500);
        const int block = c.answers + 2;
        for (int q = 1; q <= c.questions; ++q) {
            // Row 0 holds the headings. With three answers a block is five rows, so question 2
            // starts at row 6, has its last answer at row 9 and its empty row at row 10.
            const int row = 1 + (q - 1) * block;
            ASSERT_EQ(g->text(row, 0), QString::number(q));
            ASSERT_EQ(g->text(row, 1), QString::number(c.answers));
            ASSERT_EQ(g->text(row, 2), c.listCorrect ? "1" : "");
            if (c.answers > 0) {
                ASSERT_EQ(g->text(row + c.answers, 4), QString("risposta %1").arg(c.answers));
            }
            ASSERT_TRUE(g->text(row + block - 1, 4).isEmpty());
        }
    }
}

TEST(Lista, ShowsTheValuesAsHeld) {
    TestHome t;
    SharedState& s = t.app().state();
    s.ListCorrectAnswer = NumText::int16(1);
    // An open question has no answers to number, so its right answer is a text, "Roma", and must
    // reach the R.G column unchanged. A question with a single answer still gets an answer row,
    // numbered in N.R.
    setTest(s, {
                   {"Capitale?", NumText::int16(0), {}, NumText::text("Roma"), 0, 2, 0},
                   {"Una sola", NumText::int16(1), {"questa"}, NumText::text("1"), 0, 3, 0},
               });
    FlexGrid* g = Lista::open(t.app())->grid();
    const QList<QStringList> expected = {
        {"N.D", "N.R", "R.G", "P", "TESTO DELLA DOMANDA E RISPOSTE", "NOTE"},
        {"1", "0", "Roma", "2", "Capitale?", ""},
        {"", "", "", "", "", ""},
        {"2", "1", "1", "3", "Una sola", ""},
        {"", "1", "", "", "questa", ""},
        {"", "", "", "", "", ""},
    };
    ASSERT_EQ(g->rowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(g->text(r, c), expected[r][c]) << r << "," << c;
    // The widths given, widened where a heading would not fit them.
    const int widths[] = {20, 20, 20, 13, 467};
    // Measured in the header's own font, as the heading widths differ from one system to another.
    const QFontMetrics m(g->horizontalHeader()->font());
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g->columnWidth(c), std::max(widths[c], m.horizontalAdvance(expected[0][c]) +
                                                             2 * FlexGrid::kHeadingRoom))
            << c;
}

TEST(Lista, IsBuiltAnewOnlyAfterItsWindowWasClosed) {
    TestHome t;
    App& app = t.app();
    setUniformTest(app.state(), 2, 2);
    QPushButton* lista = app.forms().mainForm()->listButton();
    // click() does nothing on a disabled button.
    lista->setEnabled(true);
    lista->click();
    Lista* l = app.forms().find<Lista>();
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->isVisible());
    EXPECT_FALSE(l->isModal());
    EXPECT_EQ(l->grid()->rowCount(), 9);

    // The test now has three questions, but the second click finds the same window with its 2 * 4
    // + 1 = 9 rows. Only the window opened after closing shows 3 * 4 + 1 = 13.
    setUniformTest(app.state(), 3, 2);
    lista->click();
    EXPECT_EQ(app.forms().find<Lista>(), l);
    EXPECT_EQ(l->grid()->rowCount(), 9);

    l->close();
    // A deletion put off with deleteLater waits for an event loop, and none runs here. Carrying it
    // out now keeps the next click from finding the closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    lista->click();
    EXPECT_EQ(app.forms().find<Lista>()->grid()->rowCount(), 13);
}

TEST(Lista, EveryHeadingReadsWholeInTheWindow) {
    TestHome t;
    SharedState& s = t.app().state();
    setUniformTest(s, 3, 3);
    s.StudentName = "Rossi";
    Lista* l = Lista::open(t.app());
    Risultati* r = Risultati::open(t.app());
    // Lets the pending show and layout events run, so that the section positions and viewport
    // widths read below are those of the opened windows.
    QCoreApplication::processEvents();
    for (FlexGrid* g : {l->grid(), r->findChild<FlexGrid*>("Grid1")}) {
        ASSERT_TRUE(g);
        QHeaderView* h = g->horizontalHeader();
        // The list's six headings fit its grid; the results' number columns do.
        const int shown = g->objectName() == "Grid" ? 6 : 4;
        for (int c = 0; c < shown; ++c) {
            const QString heading = g->horizontalHeaderItem(c)->text();
            EXPECT_GE(h->sectionSize(c),
                      h->fontMetrics().horizontalAdvance(heading) + 2 * FlexGrid::kHeadingRoom)
                << heading.toStdString();
            // Within the grid as it opens, with no scrolling.
            EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), g->viewport()->width())
                << heading.toStdString();
        }
    }
    // The results keep the widths they are given: 400 twips are 27 pixels.
    EXPECT_EQ(r->findChild<FlexGrid*>("Grid1")->columnWidth(0), 27);
}
