#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "review/reviewtable.h"
#include "review/ui/flexgrid.h"
#include "review/ui/risultati.h"
#include "review/ui/scelris.h"
#include "reviewfixture.h"
#include "testhome.h"
#include "testrun/resultsstream.h"
#include "textfit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A grid row as text, a bold cell marked by a leading "*".
QStringList rowText(const FlexGrid* g, int row) {
    QStringList cells;
    for (int c = 0; c < g->columnCount(); ++c)
        cells << (g->isBold(row, c) ? "*" : "") + g->text(row, c);
    return cells;
}

const QStringList kEmptyRow(7);

Risultati* results(TestHome& t) { return t.app().forms().risultati(); }

// Closes w by its close box and lets it go at once, as the event loop would.
void closeNow(QWidget* w) {
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sample file: two records of a two-question test of "STORIA".
void copyStoria(TestHome& t, const QString& dir = "TEST/") {
    t.copy(VERIFEX_TEST_DATA "/STORIA.rst", dir + "STORIA.rst");
}

void prepareReading(TestHome& t) {
    SharedState& s = t.app().state();
    s.TestDir = t.path("TEST/");
    s.WriteResults = 1;
    QDir().mkpath(s.TestDir);
}

// Picks name in the chooser that is up and confirms it.
void pickInChooser(const QString& name) {
    whenModal([name](QWidget* w) {
        auto* chooser = qobject_cast<ScelRis*>(w);
        ASSERT_TRUE(chooser);
        chooser->combo()->setEditText(name);
        child<QPushButton>(chooser, "Command1")->click();
    });
}

} // namespace

TEST(Risultati, ShowsEachQuestionWithItsAnswersAndBoldExactlyWhereItMatters) {
    TestHome t;
    SharedState& s = t.app().state();
    s.ListAllAnswers = NumText::int16(1);
    s.ListCorrectAnswer = NumText::int16(1);
    setTest(s, {
                   // right
                   {"Q uno", NumText::int16(2), {"a1", "a2"}, NumText::int16(2), 2, 3, 7},
                   // wrong, the right answer held as text
                   {"Q due", NumText::int16(3), {"b1", "b2", "b3"}, NumText::text("3"), 1, 2, 5},
                   // unanswered
                   {"Q tre", NumText::int16(2), {"c1", "c2"}, NumText::int16(1), 0, 1, 0},
                   // an open question left with an answer number no slot holds
                   {"Q quattro", NumText::int16(0), {}, NumText::int16(5), 42, 1, 0},
               });
    const QList<QStringList> expected = {
        {"N.D", "Ris", "R.D", "P.ti", "TESTO DELLA DOMANDA E RISPOSTA DATA", "P.T", "NDO"},
        {"*1", "", "", "", "*Q uno", "*3", "7"},
        {"", "1", "", "", "a1", "", ""},
        {"", "2", "", "", "a2", "", ""},
        {"", "*2", "2", "*3", "*a2", "", ""},
        kEmptyRow,
        {"*2", "", "", "", "*Q due", "*2", "5"},
        {"", "1", "", "", "b1", "", ""},
        {"", "2", "", "", "b2", "", ""},
        {"", "3", "", "", "b3", "", ""},
        {"", "*3", "1", "", "*b1", "", ""},
        kEmptyRow,
        {"*3", "", "", "", "*Q tre", "*1", "0"},
        {"", "1", "", "", "c1", "", ""},
        {"", "2", "", "", "c2", "", ""},
        {"", "*1", "", "", "*", "", ""},
        kEmptyRow,
        {"*4", "", "", "", "*Q quattro", "*1", "0"},
        {"", "*5", "42", "", "*", "", ""},
    };
    FlexGrid* g = results(t)->grid();
    ASSERT_EQ(g->rowCount(), expected.size());
    ASSERT_EQ(g->columnCount(), 7);
    for (int r = 0; r < expected.size(); ++r)
        EXPECT_EQ(rowText(g, r), expected[r]) << "row " << r;

    // The headings stay in sight as the view's header; answers align left.
    EXPECT_EQ(g->horizontalHeaderItem(4)->text(), "TESTO DELLA DOMANDA E RISPOSTA DATA");
    EXPECT_TRUE(g->isRowHidden(0));
    EXPECT_TRUE(g->item(2, 4)->textAlignment() & Qt::AlignLeft);
    const int widths[] = {27, 27, 27, 30, 500, 27, 30};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(g->columnWidth(c), widths[c]) << c;
}

TEST(Risultati, BlocksAndRowCountFollowTheListingFlags) {
    const struct {
        int questions;
        int answers;
        int listAll;
        int rows; // heading row included, the last empty row dropped
        int block;
    } cases[] = {
        {3, 4, 0, 9, 3},     // question, given answer, empty
        {20, 4, 1, 140, 7},  // four answer rows besides
        {5, 1, 1, 15, 3},    // a single answer lists none
        {2, 0, 1, 6, 3},     // open questions
        {0, 4, 1, 1, 3},     // nothing asked: the headings stay
        {500, 5, 1, 4000, 8} // the largest test
    };
    for (const auto& c : cases) {
        TestHome t;
        SharedState& s = t.app().state();
        s.ListAllAnswers = NumText::int16(qint16(c.listAll));
        setUniformTest(s, c.questions, c.answers);
        FlexGrid* g = results(t)->grid();
        EXPECT_EQ(g->rowCount(), c.rows) << c.questions << "x" << c.answers;
        for (int q = 1; q <= c.questions; ++q)
            ASSERT_EQ(g->text(1 + (q - 1) * c.block, 0), QString::number(q)) << q;
    }
}

TEST(Risultati, TheFillLeavesTheStateAsItWas) {
    TestHome t;
    SharedState& s = t.app().state();
    s.ListAllAnswers = NumText::int16(1);
    s.ListCorrectAnswer = NumText::int16(1);
    s.CurrentQuestion = 2;
    setTest(s, {
                   {"singola", NumText::int16(1), {"sola"}, NumText::int16(1), 1, 2, 0},
                   {"aperta", NumText::int16(0), {}, NumText::text("Roma"), 1, 1, 0},
                   {"vuota", NumText::int16(2), {"x", "y"}, NumText(), 0, 1, 0},
               });
    FlexGrid* g = results(t)->grid();
    results(t)->CaricaRisultati();

    // The grid shows the adjusted values: no answer row for a single answer,
    // 1 for a right answer that does not read as a number, graded on it.
    EXPECT_EQ(g->rowCount(), 11);
    EXPECT_EQ(rowText(g, 2), QStringList({"", "*1", "1", "*2", "*sola", "", ""}));
    EXPECT_EQ(rowText(g, 5), QStringList({"", "*1", "1", "*1", "*", "", ""}));
    EXPECT_EQ(rowText(g, 10), QStringList({"", "*1", "", "", "*", "", ""}));

    // The state still asks the single-answer question as one and grades the
    // open one against its text.
    EXPECT_EQ(s.AnswerCount[1].kind(), NumText::Kind::Int16);
    EXPECT_TRUE(s.AnswerCount[1].equals(1));
    EXPECT_EQ(s.CorrectAnswer[2].kind(), NumText::Kind::Text);
    EXPECT_EQ(s.CorrectAnswer[2].toText(), "Roma");
    EXPECT_TRUE(s.CorrectAnswer[3].isEmpty());
    EXPECT_EQ(s.CurrentQuestion, 2);
}

TEST(Risultati, BoxesShowTheResultInTheSystemNumberFormat) {
    TestHome t;
    SharedState& s = t.app().state();
    s.TestName = "STORIA";
    s.ClassName = "3A";
    s.ExerciseDate = "150324";
    s.StudentName = "Rossi Mario";
    s.CorrectCount = 12;
    s.QuestionCount = 20;
    s.Score = NumText::number(12.5);
    s.MaxScore = NumText::int16(20);
    s.Grade = NumText::number(6.3);
    Risultati* r = results(t);
    const QLocale locale = QLocale::system();
    const std::pair<const char*, QString> boxes[] = {
        {"Text1", "STORIA"},
        {"Text2", "3A"},
        {"Text3", "150324"},
        {"Text4", locale.toString(12.5) + "/20"},
        {"Text5", "Rossi Mario"},
        {"Text6", "12"},
        {"Text7", locale.toString(6.3)},
        {"Text8", "20"},
    };
    for (const auto& [name, text] : boxes)
        EXPECT_EQ(child<QLineEdit>(r, name)->text(), text) << name;

    const QLocale italian(QLocale::Italian, QLocale::Italy);
    EXPECT_EQ(ReviewTable::scoreText(s, italian), "12,5/20");
    s.Score = NumText::number(-1.5);
    EXPECT_EQ(ReviewTable::scoreText(s, italian), "-1,5/20");
    EXPECT_EQ(ReviewTable::valueText(s.Grade, italian), "6,3");
    EXPECT_EQ(ReviewTable::valueText(NumText(), italian), "");
}

TEST(Risultati, EachCaptionShowsWholeBesideItsBox) {
    TestHome t;
    Risultati* r = results(t);
    const std::pair<const char*, const char*> pairs[] = {
        {"Label1", "Text1"}, {"Label2", "Text2"}, {"Label3", "Text3"}, {"Label7", "Text4"},
        {"Label4", "Text5"}, {"Label8", "Text8"}, {"Label6", "Text7"},
    };
    for (const auto& [labelName, boxName] : pairs) {
        auto* label = child<QLabel>(r, labelName);
        const int room = child<QLineEdit>(r, boxName)->x() - label->x();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), room)
            << labelName << " \"" << label->text().toStdString() << "\"";
    }
}

// Not only beside its box: within its own width and height ("Allievo" lost
// its last letter, "Risposte" its last and the second line its foot).
TEST(Risultati, NoCaptionIsCut) {
    TestHome t;
    Risultati* r = results(t);
    const QStringList cut = cutTexts(r);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

TEST(Risultati, RecordBrowsingAndExcelButtonsAreHidden) {
    TestHome t;
    Risultati* r = results(t);
    for (const char* name : {"Command2", "Command3", "Command4", "Command7"})
        EXPECT_TRUE(child<QPushButton>(r, name)->isHidden()) << name;
    EXPECT_FALSE(child<QPushButton>(r, "Command7")->isEnabled());
    for (const char* name : {"Command1", "Stamp", "Command5", "Command6"})
        EXPECT_FALSE(child<QPushButton>(r, name)->isHidden()) << name;
    closeNow(r);

    t.app().state().ExcelButtonSwitch = NumText::boolean(true);
    auto* excel = child<QPushButton>(results(t), "Command7");
    EXPECT_FALSE(excel->isHidden());
    EXPECT_TRUE(excel->isEnabled());
    // Taller than wide, it reads downwards: five letters one under another
    // fit where the caption on one line would be cut.
    const QFontMetrics fm(excel->font());
    EXPECT_GT(fm.horizontalAdvance("EXCEL"), excel->width());
    EXPECT_LE(5 * fm.height(), excel->height());
    EXPECT_LE(fm.horizontalAdvance("W"), excel->width());
    EXPECT_EQ(excel->shortcut(), QKeySequence(QStringLiteral("Alt+E")));
}

TEST(Risultati, WithNoStudentTheChooserComesFirstAndShowsTheRecordRead) {
    TestHome t;
    prepareReading(t);
    copyStoria(t);
    t.write("TEST/altro.RST", "4B\r\n\r\n010124\r\nALTRO\r\n");
    App& app = t.app();

    whenModal([](QWidget* w) {
        auto* chooser = qobject_cast<ScelRis*>(w);
        ASSERT_TRUE(chooser);
        QStringList names;
        for (int i = 0; i < chooser->combo()->count(); ++i)
            names << chooser->combo()->itemText(i);
        EXPECT_EQ(names, QStringList({"altro", "STORIA"}));
        EXPECT_EQ(chooser->combo()->currentText(), "GENERAL");
        chooser->combo()->setEditText("storia"); // case does not matter
        child<QPushButton>(chooser, "Command1")->click();
    });
    app.forms().mainForm()->resultsButton()->click();

    Risultati* r = app.forms().find<Risultati>();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(child<QLineEdit>(r, "Text5")->text(), "Rossi Mario");
    EXPECT_EQ(child<QLineEdit>(r, "Text2")->text(), "3A");
    FlexGrid* g = r->grid();
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_EQ(rowText(g, 1), QStringList({"*1", "", "", "", "*Chi scoprì l'America?", "*3", "0"}));
    EXPECT_EQ(rowText(g, 2), QStringList({"", "", "2", "*3", "*Colombo", "", ""}));
    EXPECT_EQ(rowText(g, 5), QStringList({"", "", "", "", "*", "", ""}));
    EXPECT_TRUE(t.ui().messages().isEmpty());

    // The window now exists: showing it again asks nothing.
    r->hide();
    app.forms().mainForm()->resultsButton()->click();
    EXPECT_TRUE(r->isVisible());
}

TEST(Risultati, TheChooserIsWorkedByTheKeyboard) {
    TestHome t;
    prepareReading(t);
    copyStoria(t); // the only results file: the arrow keys must still reach it
    App& app = t.app();

    whenModal([](QWidget* w) {
        auto* chooser = qobject_cast<ScelRis*>(w);
        ASSERT_TRUE(chooser);
        QComboBox* combo = chooser->combo();
        EXPECT_EQ(combo->currentText(), "GENERAL");
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), "STORIA");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    });
    EXPECT_TRUE(ScelRis::choose(app));
    EXPECT_EQ(app.state().StudentName, "Rossi Mario");
    EXPECT_TRUE(t.ui().messages().isEmpty());
}

TEST(Risultati, WithoutResultsFilesTheFolderChooserIsOfferedAndMayBeClosed) {
    TestHome t;
    prepareReading(t);
    copyStoria(t, "ALTROVE/");
    App& app = t.app();
    SharedState& s = app.state();

    // Closing the folder chooser gives up: no results-file chooser, no change.
    whenModal([](QWidget* w) {
        ASSERT_TRUE(qobject_cast<DriveDir*>(w));
        w->close();
    });
    Risultati::open(app);
    EXPECT_FALSE(app.forms().find<ScelRis>());
    EXPECT_EQ(s.TestDir, t.path("TEST/"));
    EXPECT_TRUE(s.StudentName.isEmpty());
    ASSERT_TRUE(app.forms().find<Risultati>());
    closeNow(app.forms().find<Risultati>());

    // A folder with results files chosen there leads to the file chooser.
    whenModal([&t](QWidget* w) {
        auto* dirs = qobject_cast<DriveDir*>(w);
        ASSERT_TRUE(dirs);
        dirs->openFolder(t.path("ALTROVE"));
        pickInChooser("STORIA");
        dirs->command1Click();
    });
    Risultati* r = Risultati::open(app);
    EXPECT_EQ(s.TestDir, t.path("ALTROVE/"));
    EXPECT_EQ(child<QLineEdit>(r, "Text5")->text(), "Rossi Mario");
}

TEST(Risultati, FileRisReopensTheWindowOnTheRecordChosenAndCancelChangesNothing) {
    TestHome t;
    prepareReading(t);
    copyStoria(t);
    App& app = t.app();
    SharedState& s = app.state();
    s.StudentName = "Verdi Luca";
    setUniformTest(s, 3, 2);
    Risultati* r = Risultati::open(app);
    auto* fileRis = child<QPushButton>(r, "Command1");

    whenModal([](QWidget* w) { w->close(); });
    fileRis->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app.forms().find<ScelRis>());
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(s.StudentName, "Verdi Luca");
    EXPECT_EQ(r->grid()->rowCount(), 9);

    pickInChooser("STORIA");
    fileRis->click();
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(s.StudentName, "Rossi Mario");
    EXPECT_EQ(child<QLineEdit>(r, "Text5")->text(), "Rossi Mario");
    EXPECT_EQ(r->grid()->rowCount(), 6);
    EXPECT_FALSE(app.results().isOpen());

    // The hidden record buttons step through the file.
    r->command2Click();
    EXPECT_EQ(child<QLineEdit>(r, "Text5")->text(), "Bianchi Anna");
    EXPECT_EQ(rowText(r->grid(), 5), QStringList({"", "", "3", "", "*Milano", "", ""}));
    r->command4Click();
    EXPECT_EQ(child<QLineEdit>(r, "Text5")->text(), "Rossi Mario");
}

TEST(Risultati, ARecordReadBackShowsOnlyWhatTheRecordHoldsInAnyRun) {
    // The grid and the workbook of the first record of the sample file, with
    // every answer listed: in a program just started, and after a bank of
    // four answers a question had been drawn into the tables.
    auto shown = [](bool bankLoaded) {
        TestHome t;
        prepareReading(t);
        copyStoria(t);
        SharedState& s = t.app().state();
        s.ListAllAnswers = NumText::int16(1);
        s.ListCorrectAnswer = NumText::int16(1);
        if (bankLoaded) {
            setUniformTest(s, 20, 4);
            for (int q = 1; q <= 20; ++q) {
                s.QuestionOrder[q] = qint16(21 - q);
                s.ImageFile[q] = QStringLiteral("mappa.bmp");
            }
        }
        s.ResultsFile = NumText::text("STORIA");
        EXPECT_TRUE(ScelRis::LeggeAllievo(t.app()).recordRead());
        QList<QStringList> rows;
        for (const ReviewTable::Row& row : ReviewTable::results(s).rows) {
            QStringList cells;
            for (const ReviewTable::Cell& c : row)
                cells << c.text;
            rows << cells;
        }
        return rows;
    };
    const QList<QStringList> fresh = shown(false);
    ASSERT_EQ(fresh.size(), 5); // two blocks of question and given answer, no answer rows
    EXPECT_EQ(fresh.at(0).at(4), "Chi scoprì l'America?");
    EXPECT_EQ(fresh.at(1).at(4), "Colombo");
    EXPECT_EQ(shown(true), fresh);
}

TEST(Risultati, ReadingProblemsAreToldAndLeaveTheState) {
    const struct {
        const char* name;
        qint16 writeResults;
        const char* message;
    } cases[] = {
        {"NESSUNO", 1, "File dei risultati non trovato:"},
        {"VUOTO", 1, "Il file non contiene ancora risultati:"},
        {"STORIA", 0, "La scrittura dei risultati su file è disattivata"},
    };
    for (const auto& c : cases) {
        TestHome t;
        prepareReading(t);
        copyStoria(t);
        t.write("TEST/VUOTO.RST", "4B\r\n\r\n010124\r\nVUOTO\r\n");
        App& app = t.app();
        app.state().WriteResults = c.writeResults;
        app.state().StudentName = "Verdi Luca";
        pickInChooser(c.name);
        EXPECT_TRUE(ScelRis::choose(app)) << c.name;
        ASSERT_EQ(t.ui().messages().size(), 1) << c.name;
        EXPECT_TRUE(t.ui().messages()[0].startsWith(QString::fromUtf8(c.message)))
            << t.ui().messages()[0].toStdString();
        EXPECT_EQ(app.state().StudentName, "Verdi Luca");
    }
}

TEST(Risultati, TheRefreshAfterATestFillsTheWindowHiddenOrShown) {
    TestHome t;
    App& app = t.app();
    SharedState& s = app.state();
    s.StudentName = "Verdi Luca";
    setUniformTest(s, 2, 3);

    Risultati::refreshAfterTest(app); // no window yet: made hidden, asking nothing
    Risultati* r = app.forms().find<Risultati>();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(r->grid()->rowCount(), 6);

    r->show();
    s.StudentName = "Neri Sara";
    setUniformTest(s, 4, 3);
    Risultati::refreshAfterTest(app);
    EXPECT_EQ(app.forms().find<Risultati>(), r);
    EXPECT_EQ(child<QLineEdit>(r, "Text5")->text(), "Neri Sara");
    EXPECT_EQ(r->grid()->rowCount(), 12);
}
