/*
 * Checks the conversion of old test files into question banks, first through the reader and writer
 * alone, then through the window a teacher uses. The OldTest cases pass generated or sample bytes
 * to OldTest::read, write the questions with BankWriter, and compare the result with a bank built
 * by hand or read it back through BankLoader and BankCheck. The Converte cases drive the widgets
 * by object name: choosing a test loads it and puts its question count in Text3, and Command2 then
 * writes the bank into EXCEL. Each test makes its own TestHome or ConvertRoom, so one test's files
 * and shared state don't reach the next.
 */
#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "app/ui/master.h"
#include "bank/bankcheck.h"
#include "bank/bankloader.h"
#include "bank/bankwriter.h"
#include "bank/oldtest.h"
#include "bank/ui/classe.h"
#include "bank/ui/converte.h"
#include "core/randomsource.h"
#include "core/textfile.h"
#include "testhome.h"
#include "testrun/resultsstream.h"
#include "textfit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One question of an old test, written as the old program wrote it.
QByteArray oldQuestion(int k, int answers = 3, const char* correct = "2",
                       const char* weight = "1") {
    QByteArray out = QStringLiteral("Domanda %1\r\n%2\r\n").arg(k).arg(answers).toLatin1();
    for (int i = 1; i <= answers; ++i)
        out += QStringLiteral("Risposta %1.%2\r\n").arg(k).arg(i).toLatin1();
    return out + correct + "\r\n" + weight + "\r\n";
}

// The number of questions tells the generated files apart: a test that sees 3 in Text3 knows which
// file was read.
QByteArray oldTest(int n) {
    QByteArray out;
    for (int k = 1; k <= n; ++k)
        out += oldQuestion(k);
    return out + "FINE\r\n";
}

// Fifteen columns, in the order in which record takes its cells: text, answer count, five answers,
// correct answer, weight, five cells a converted question leaves empty, and the question number.
const QByteArray kTitle = "|\tDOMANDA\t|\tNUM.RSP\t|\tRSP1\t|\tRSP2\t|\tRSP3\t|\tRSP4\t|\tRSP5\t|"
                          "\tRSP GIUSTA\t|\tPESO\t|\tIMG\t|\tWAV\t|\tVAR\t|\tSUG\t|\tCAT\t|\tPRG\t|"
                          "\r\n";
// Fourteen blank cells. The heading and FINE rows write their first cell themselves, so each row
// comes to fifteen columns like the title.
const QByteArray kBlanks = "\t \t|\t \t|\t \t|\t \t|\t \t|\t \t|\t \t|\t \t|\t \t|\t \t|\t \t|"
                           "\t \t|\t \t|\t \t|\r\n";

// The bank line of a question, cells given in order (fifteen of them).
QByteArray record(const QList<QByteArray>& cells) {
    // A record ends with one more tab after its last bar, unlike the title, heading and FINE rows.
    // The byte comparisons depend on that difference.
    QByteArray out = "|";
    for (const QByteArray& c : cells)
        out += "\t" + c + "\t|";
    return out + "\t\r\n";
}

// A bank is the title row, a heading row with the test's name, the records and the FINE row, so n
// questions give n + 3 lines.
QByteArray bankOf(const char* name, const QList<QByteArray>& records) {
    QByteArray out = kTitle + "|\t* TEST " + name + " CONVERTITO\t|" + kBlanks;
    for (const QByteArray& r : records)
        out += r;
    return out + "|\t FINE\t|" + kBlanks;
}

// The questions the bank loader reads from a file (weights on, no shuffle).
struct Loaded {
    // The loader fills the tables of this state and returns its own findings separately, so both
    // are kept together for the caller.
    SharedState state;
    BankLoadResult result;
};
// Weights are switched on before the load so that the weight cells can be compared, and the fixed
// random sequence makes each run give the same result.
std::unique_ptr<Loaded> loadBank(const QString& path) {
    auto out = std::make_unique<Loaded>();
    out->state.UseWeights = 1;
    SequenceRandom random({0.0});
    out->result = BankLoader::loadFile(path, out->state, random);
    return out;
}

// Returns the checker's status. When a report is wanted, it is the normal output followed by the
// error output, for use in a failure message.
int checkBank(const QString& path, QString* report = nullptr) {
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const int status = BankCheck::run(path, BankCheck::Format::Text, out, err);
    // The streams are still alive when their strings are read below, so both are flushed first.
    out.flush();
    err.flush();
    if (report)
        *report = outText + errText;
    return status;
}

// Converts an old test file's bytes, as the window does: read, then write.
QByteArray convert(TestHome& t, const QByteArray& old, OldTest::Load* load = nullptr) {
    // The same file name is used on each call, so a second conversion in one TestHome overwrites
    // the first source file.
    t.write("old.tst", old);
    const OldTest::Load l = OldTest::read(t.path("old.tst"));
    if (load)
        *load = l;
    // An EXPECT, because the ASSERT macros need a function that returns void. After a failed read
    // the function still goes on and returns a bank of whatever questions the load holds.
    EXPECT_TRUE(l.ok) << l.message.toStdString();
    return BankWriter::bytes("PROVA", l.questions);
}

// A program folder with old tests in TEST/tst, master password 1234.
struct ConvertRoom {
    // The three files differ in question count (2, 3 and 1), in the case of their names and in the
    // case of the suffix, so the tests can tell which was read and how names are listed.
    TestHome t;
    ConvertRoom() {
        t.write("TEST/tst/zoologia.tst", oldTest(2));
        t.write("TEST/tst/Botanica.tst", oldTest(3));
        t.write("TEST/tst/ASTRONOMIA.TST", oldTest(1));
    }
    App& app() { return t.app(); }
    Converte* open() { return Converte::open(app()); }
    void pick(Converte* c, const QString& name) {
        auto* combo = child<QComboBox>(c, "Combo1");
        // Setting the index from code doesn't emit activated, which Qt keeps for a choice made by
        // the user, so the signal is emitted by hand below. The search is exact and
        // case-sensitive.
        combo->setCurrentIndex(combo->findText(name));
        // An unknown name gives index -1 and stops here, before the signal. This leaves pick
        // alone: the calling test carries on.
        ASSERT_GE(combo->currentIndex(), 0) << name.toStdString();
        emit combo->activated(combo->currentIndex());
    }
    void salva(Converte* c) { child<QPushButton>(c, "Command2")->click(); }
};

} // namespace

// Covers the two kinds of question. With answers, the correct cell holds the number of the right
// one; with a count of 0 the five answer cells stay empty and the correct cell holds the expected
// text, "Tevere".
TEST(OldTest, WellFormedTestWritesTheBankByteForByte) {
    TestHome t;
    const QByteArray old = "Qual \xe8 la capitale d'Italia?\r\n"
                           "3\r\n"
                           "  Roma  \r\n"
                           "Milano\r\n"
                           "Napoli\r\n"
                           "1\r\n"
                           "2\r\n"
                           "Scrivi il fiume di Roma.\r\n"
                           "0\r\n"
                           "Tevere\r\n"
                           "1\r\n"
                           "FINE\r\n";
    // The single byte e8 becomes the UTF-8 pair c3 a8, the spaces around "Roma" are gone, and the
    // last cell numbers the questions from 1.
    const QByteArray expected =
        bankOf("PROVA", {record({"Qual \xc3\xa8 la capitale d'Italia?", "3", "Roma", "Milano",
                                 "Napoli", "", "", "1", "2", "", "", "", "", "", "1"}),
                         record({"Scrivi il fiume di Roma.", "0", "", "", "", "", "", "Tevere", "1",
                                 "", "", "", "", "", "2"})});
    EXPECT_EQ(convert(t, old), expected);
    // Title, heading, two records and FINE make five lines. This guards the expected bytes
    // themselves, which would otherwise be compared only with the writer's.
    EXPECT_EQ(textfile::splitLines(QString::fromUtf8(expected)).size(), 5);
}

// Goes all the way round: old bytes to questions, questions to a bank file, and the bank file into
// the tables a running test uses.
TEST(OldTest, TableOfOldFilesReadsBackThroughTheBankLoader) {
    // What the loader should hold for one question. The answers list has exactly count entries, so
    // a count of 0 goes with an empty list.
    struct Expect {
        QString text;
        int count;
        QStringList answers;
        QString correct;
        int weight;
    };
    // Blank lines and lines starting with * are skipped between questions but kept as answers
    // within one: "*b" and an empty answer both survive. Number and correct-answer lines end at
    // the first comma unless quoted, so "7 , x" gives 7 while the quoted "Roma, caput mundi" stays
    // whole. FINE ends the file in either case and without a line end, but "Fine del mondo?" is a
    // question. Bars become broken bars, tabs become spaces, and quotes around a whole text become
    // curly, while quotes inside it stay.
    const struct {
        const char* name;
        QByteArray old;
        QList<Expect> questions;
    } cases[] = {
        {"comments and blank lines",
         "* commento\r\n\r\n   \r\n  * altro commento\r\nPrima\r\n2\r\na\r\n*b\r\n2\r\n1\r\n\r\n"
         "*\r\n\tSeconda\t\r\n1\r\n\r\n1\r\n1\r\n  fine  \r\nnon letta\r\n",
         {{"Prima", 2, {"a", "*b"}, "2", 1}, {"Seconda", 1, {""}, "1", 1}}},
        {"quoted values and commas",
         "Capitale?\r\n \"2\" , ignorato\r\nParigi\r\nRoma\r\n\"Roma, caput mundi\"\r\n  7 , x\r\n"
         "Aperta\r\n0\r\n Tevere, fiume\r\n\"-3\"\r\nFINE\r\n",
         {{"Capitale?", 2, {"Parigi", "Roma"}, "Roma, caput mundi", 7},
          {"Aperta", 0, {}, "Tevere", -3}}},
        {"answer counts 0 to 5",
         oldQuestion(1, 0, "zero") + oldQuestion(2, 1, "1") + oldQuestion(3, 2, "2") +
             oldQuestion(4, 3, "3") + oldQuestion(5, 4, "4") + oldQuestion(6, 5, "5") + "FINE\r\n",
         {{"Domanda 1", 0, {}, "zero", 1},
          {"Domanda 2", 1, {"Risposta 2.1"}, "1", 1},
          {"Domanda 3", 2, {"Risposta 3.1", "Risposta 3.2"}, "2", 1},
          {"Domanda 4", 3, {"Risposta 4.1", "Risposta 4.2", "Risposta 4.3"}, "3", 1},
          {"Domanda 5",
           4,
           {"Risposta 5.1", "Risposta 5.2", "Risposta 5.3", "Risposta 5.4"},
           "4",
           1},
          {"Domanda 6",
           5,
           {"Risposta 6.1", "Risposta 6.2", "Risposta 6.3", "Risposta 6.4", "Risposta 6.5"},
           "5",
           1}}},
        {"Windows-1252 texts, weights as given",
         "Perch\xe9 l'\x80uro?\r\n2\r\n\x93S\xec\x94\r\nNo\r\n1\r\n32767\r\n"
         "Citt\xe0\r\n1\r\n\xe0\r\n1\r\n-32768\r\nFINE",
         {{"Perché l'€uro?", 2, {"“Sì”", "No"}, "1", 32767}, {"Città", 1, {"à"}, "1", -32768}}},
        {"texts that would break a bank",
         "Fine del mondo?\r\n2\r\nS\xec | forse\r\nNo\r\n1\r\n1\r\n"
         "FINEstra o porta?\r\n1\r\nfinestra\r\n1\r\n1\r\n"
         "\"Amleto\"\r\n2\r\n\"Essere\"\r\nnon \"essere\"\r\n2\r\n1\r\n"
         "Tab\tdentro\r\n1\r\nuno\tdue\r\n\"a|b\"\r\n1\r\nFINE\r\n",
         {{"Fine del mondo?", 2, {"Sì ¦ forse", "No"}, "1", 1},
          {"FINEstra o porta?", 1, {"finestra"}, "1", 1},
          {"“Amleto”", 2, {"“Essere”", "non \"essere\""}, "2", 1},
          {"Tab dentro", 1, {"uno due"}, "a¦b", 1}}},
    };
    for (const auto& c : cases) {
        // A new home for each case, since each one writes the same PROVA.XLS.
        TestHome t;
        t.write("TEST/PROVA.XLS", convert(t, c.old));
        const auto loaded = loadBank(t.path("TEST/PROVA.XLS"));
        const SharedState& s = loaded->state;
        // Must stop the test on a mismatch, because the loop below uses the loaded count to index
        // the expected list.
        ASSERT_EQ(s.QuestionCount, c.questions.size()) << c.name;
        EXPECT_TRUE(loaded->result.endSeen) << c.name;
        for (int q = 1; q <= s.QuestionCount; ++q) {
            // The shared tables count questions and answers from 1, the expected lists from 0.
            const Expect& e = c.questions[q - 1];
            EXPECT_EQ(s.QuestionText[q], e.text) << c.name << " " << q;
            EXPECT_TRUE(s.AnswerCount[q].equals(e.count)) << c.name << " " << q;
            for (int i = 1; i <= e.count; ++i)
                EXPECT_EQ(s.AnswerText[q][i], e.answers[i - 1]) << c.name << " " << q;
            EXPECT_EQ(s.CorrectAnswer[q].toText(), e.correct) << c.name << " " << q;
            EXPECT_EQ(s.QuestionWeight[q], e.weight) << c.name << " " << q;
            // The last cell of a record comes back as the question's own position, so the numbers
            // run 1, 2, 3 in file order.
            EXPECT_TRUE(s.QuestionNumber[q].equals(q)) << c.name << " " << q;
            // Cells written empty must load as empty text, not as leftover blanks.
            EXPECT_EQ(s.ImageFile[q], "") << c.name;
            EXPECT_EQ(s.HintText[q], "") << c.name;
        }
    }
}

// A failed read gives no questions at all, even when earlier ones were sound, so a damaged file
// can't turn into a shortened bank.
TEST(OldTest, DamagedFilesNameTheFileAndTheLine) {
    QByteArray many;
    for (int k = 1; k <= 501; ++k)
        many += oldQuestion(k);
    many += "FINE\r\n";
    const struct {
        const char* name;
        QByteArray old;
        int line;
        const char* says;
    } cases[] = {
        {"no FINE", oldTest(2).replace("FINE\r\n", ""), 14, "senza la riga FINE"},
        {"empty file", "", 0, "senza la riga FINE"},
        {"ends among the answers", "Domanda\r\n3\r\na\r\n", 3, "durante la domanda 1"},
        {"ends before the weight", "Domanda\r\n1\r\na\r\n1\r\n", 4, "durante la domanda 1"},
        {"501 questions", many, 500 * 7 + 1, "più di 500 domande"},
        {"six answers", oldQuestion(1) + oldQuestion(2, 6), 9, "«6» non è un numero intero da 0"},
        {"negative count", oldQuestion(1, -1), 2, "«-1»"},
        {"count in words", "D\r\ntre\r\n", 2, "«tre»"},
        {"count not whole", "D\r\n2.5\r\n", 2, "«2.5»"},
        {"weight beyond 16 bits", oldQuestion(1, 3, "1", "32768"), 7, "il peso «32768»"},
        {"weight below 16 bits", oldQuestion(1, 3, "1", "-40000"), 7, "il peso «-40000»"},
        {"weight in words", oldQuestion(1, 3, "1", "due"), 7, "il peso «due»"},
        {"nothing to answer", oldQuestion(1) + "Vuota\r\n0\r\n\r\n1\r\nFINE\r\n", 8,
         "«Vuota» non ha né risposte né risposta giusta"},
    };
    for (const auto& c : cases) {
        TestHome t;
        t.write("old.tst", c.old);
        int counted = 0;
        // The callback counts progress reports; the number passed to it isn't used.
        const OldTest::Load l = OldTest::read(t.path("old.tst"), [&](int) { ++counted; });
        EXPECT_FALSE(l.ok) << c.name;
        EXPECT_TRUE(l.questions.isEmpty()) << c.name;
        EXPECT_EQ(l.line, c.line) << c.name;
        EXPECT_TRUE(l.message.contains(t.path("old.tst"))) << l.message.toStdString();
        EXPECT_TRUE(l.message.contains(QStringLiteral("riga %1").arg(c.line)))
            << l.message.toStdString();
        EXPECT_TRUE(l.message.contains(QString::fromUtf8(c.says))) << l.message.toStdString();
        // Holds for the file of 501 questions too: no report comes for the one beyond the limit.
        EXPECT_LE(counted, 500) << c.name;
    }
    TestHome t;
    // A file that can't be opened has no line to point to, so only its path is looked for in the
    // message.
    const OldTest::Load missing = OldTest::read(t.path("nessuno.tst"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.contains(t.path("nessuno.tst")));
}

// The highest count accepted, next to the 501 refused above. The loader must take all 500 without
// cutting the bank short.
TEST(OldTest, FiveHundredQuestionsFillTheBank) {
    TestHome t;
    QByteArray old;
    for (int k = 1; k <= 500; ++k)
        old += oldQuestion(k);
    t.write("TEST/PROVA.XLS", convert(t, old + "FINE\r\n"));
    const auto loaded = loadBank(t.path("TEST/PROVA.XLS"));
    EXPECT_EQ(loaded->state.QuestionCount, 500);
    EXPECT_FALSE(loaded->result.truncated);
    EXPECT_EQ(checkBank(t.path("TEST/PROVA.XLS")), BankCheck::kClean);
}

TEST(OldTest, SampleTestsConvertToBanksWithoutWarnings) {
    const QDir samples(QStringLiteral(VERIFEX_EXAMPLES "/classroom/TEST/tst"));
    const QStringList files = samples.entryList({"*.tst"}, QDir::Files);
    // Without this, a wrong or empty samples folder would let the loop below pass without checking
    // anything.
    EXPECT_GE(files.size(), 2);
    for (const QString& file : files) {
        TestHome t;
        QFile f(samples.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The samples must keep the CR LF line ends of old files. A blank line in such a file
        // reads \n\r\n, so two line feeds in a row mean the line ends were changed.
        EXPECT_TRUE(bytes.contains("\r\n")) << file.toStdString();
        EXPECT_FALSE(bytes.contains("\n\n")) << file.toStdString();
        OldTest::Load load;
        t.write("TEST/SAMPLE.XLS", convert(t, bytes, &load));
        QString report;
        EXPECT_EQ(checkBank(t.path("TEST/SAMPLE.XLS"), &report), BankCheck::kClean)
            << file.toStdString() << "\n"
            << report.toStdString();
        // Compared with the count from the reader, so the samples can gain questions without a
        // change here.
        EXPECT_EQ(loadBank(t.path("TEST/SAMPLE.XLS"))->state.QuestionCount, load.questions.size());
    }
}

TEST(Converte, MasterModeOpensTheWindowOnTheOldTests) {
    ConvertRoom r;
    QString error;
    // The password has to exist before the Master window checks the one typed into it below.
    ASSERT_TRUE(r.app().secrets().setMasterPassword("1234", &error));
    MainForm* m = r.app().forms().mainForm();
    m->showMasterButton(true);
    m->show();
    auto* converti = child<QPushButton>(m, "Converti");
    // isVisibleTo asks whether the button would show with its parent shown, so the answer doesn't
    // depend on what the window system does with the main form.
    EXPECT_FALSE(converti->isVisibleTo(m));
    child<QPushButton>(m, "Mastercmd")->click();
    Master* master = r.app().forms().master();
    child<QLineEdit>(master, "Pwd")->setText("1234");
    child<QPushButton>(master, "Command1")->click();
    // Clicking a hidden button from code would still work, so its visibility is asserted before
    // the click.
    ASSERT_TRUE(converti->isVisibleTo(m));
    converti->click();

    auto* c = r.app().forms().find<Converte>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->windowTitle(), "Dati Classe");
    EXPECT_EQ(c->size(), QSize(433, 247));
    // Where it is laid out, as wide as the longest name needs (never narrower).
    const QRect frame = child<QWidget>(c, "Frame2")->geometry();
    EXPECT_EQ(frame.topLeft(), QPoint(160, 16));
    EXPECT_EQ(frame.height(), 153);
    // The frame may grow with the font to fit the names, so its width has a lower limit and its
    // right edge must stay inside the window, while position and height are exact.
    EXPECT_GE(frame.width(), 129);
    EXPECT_LE(frame.right(), c->width());
    // Every name shows whole in the box (the program's fonts are checked
    // whole window by window in the app's tests).
    const QStringList cut = cutTexts(c).filter(QStringLiteral("QComboBox"));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    auto* combo = child<QComboBox>(c, "Combo1");
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    // Names lose their suffix, whether .tst or .TST, and keep the case they have on disk.
    EXPECT_EQ(names, (QStringList{"ASTRONOMIA", "Botanica", "zoologia"}));
    // No test is chosen at first, which is why "&SALVA" starts disabled.
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(child<QPushButton>(c, "Command1")->text(), "&Chiudi");
    EXPECT_EQ(child<QPushButton>(c, "Command2")->text(), "&SALVA");
    EXPECT_FALSE(child<QPushButton>(c, "Command2")->isEnabled());
    EXPECT_EQ(c->folder(), r.t.path("TEST/tst/"));

    // "&Chiudi" destroys it: the next one lists afresh.
    QPointer<Converte> gone = c;
    child<QPushButton>(c, "Command1")->click();
    EXPECT_EQ(r.app().forms().find<Converte>(), nullptr);
}

TEST(Converte, ReadsTheTestFromTheFolderItListed) {
    ConvertRoom r;
    // Not a valid old test. Reading it in place of the listed file would give an error message and
    // no count of 2.
    r.t.write("tst/zoologia.tst", "altro\r\n"); // a folder of the same name elsewhere
    Converte* c = r.open();
    ASSERT_NE(c, nullptr);
    r.pick(c, "Botanica");
    EXPECT_EQ(child<QLineEdit>(c, "Text3")->text(), "3");
    EXPECT_TRUE(child<QPushButton>(c, "Command2")->isEnabled());
    EXPECT_TRUE(r.t.ui().messages().isEmpty());

    // Typed in another case and confirmed with Enter.
    auto* combo = child<QComboBox>(c, "Combo1");
    combo->setEditText("ZOOLOGIA");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(c, "Text3")->text(), "2");
    r.salva(c);
    // The bank takes the listed spelling, not the typed ZOOLOGIA.
    EXPECT_TRUE(r.t.exists("EXCEL/zoologia.XLS"));

    // A typed name that is no test of the folder, or tries to leave it.
    for (const char* typed : {"nessuno", "../../TEST/tst/zoologia", "../zoologia"}) {
        // Cleared on each round so that exactly one message belongs to each name. A refused name
        // also disables "&SALVA", which the earlier load had enabled.
        r.t.ui().calls.clear();
        combo->setEditText(typed);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(r.t.ui().messages().size(), 1) << typed;
        EXPECT_FALSE(child<QPushButton>(c, "Command2")->isEnabled()) << typed;
    }
}

TEST(Converte, ClosingTheChooserGivesUpAndOkTakesItsFolder) {
    TestHome t;
    t.app().state().TestDir = t.path("TEST/");
    // No old test: the chooser comes up; closing it gives up.
    int choosers = 0;
    // Set up before open, because the chooser is modal and open doesn't return until it is closed.
    whenModal([&](QWidget* w) {
        ++choosers;
        EXPECT_EQ(w->objectName(), "DriveDir");
        w->close();
    });
    EXPECT_EQ(Converte::open(t.app()), nullptr);
    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(t.app().state().TestDir, t.path("TEST/"));
    EXPECT_EQ(t.app().forms().find<Converte>(), nullptr);

    // A folder with no old test first, then one with.
    t.write("vuota/.keep", "");
    t.write("vecchi/Storia antica.tst", oldTest(4));
    const QStringList folders{t.path("vuota"), t.path("vecchi")};
    // A named std::function, so that it can pass itself to whenModal again for the second chooser.
    std::function<void(QWidget*)> choose = [&](QWidget* w) {
        auto* chooser = qobject_cast<DriveDir*>(w);
        ASSERT_NE(chooser, nullptr);
        // The counter is 1 from the first half of the test. The first call opens folders[0] and
        // leaves 2, so the handler is set again; the second opens folders[1] and leaves 3, and no
        // more choosers are expected. Setting the handler comes before command1Click, which may
        // bring up the next chooser.
        chooser->openFolder(folders[choosers++ - 1]);
        if (choosers <= folders.size())
            whenModal(choose);
        chooser->command1Click();
    };
    whenModal(choose);
    Converte* c = Converte::open(t.app());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(choosers, 3);
    EXPECT_EQ(c->folder(), t.path("vecchi/"));
    // The chosen folder belongs to the window alone: the folder of the running tests stays as it
    // was.
    EXPECT_EQ(t.app().state().TestDir, t.path("TEST/"));
    auto* combo = child<QComboBox>(c, "Combo1");
    ASSERT_EQ(combo->count(), 1);
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(child<QLineEdit>(c, "Text3")->text(), "4");
}

// The window must work on its own copy of the questions. A conversion that went through the shared
// tables would disturb a class already set up.
TEST(Converte, LeavesTheLoadedTestTestDirAndResultsFileAlone) {
    ConvertRoom r;
    SharedState& s = r.app().state();
    s.TestDir = r.t.path("TEST/");
    s.TestName = "GENERAL";
    s.QuestionCount = 1;
    s.QuestionText[1] = "Domanda della classe";
    s.UseWeights = 0;
    // An earlier bank left pictures, hints and answers in the tables.
    for (int q = 1; q <= 3; ++q) {
        s.ImageFile[q] = "VECCHIA.PNG";
        s.SoundFile[q] = "V.WAV";
        s.QuestionVar[q] = "var";
        s.HintText[q] = "vecchio suggerimento";
        s.Category[q] = "vecchia";
        s.AnswerText[q][4] = "vecchia risposta";
        s.AnswerText[q][5] = "vecchia risposta";
    }
    ASSERT_TRUE(r.app().results().open(r.t.path("TEST/GENERAL.RST")));

    Converte* c = r.open();
    ASSERT_NE(c, nullptr);
    // Written after the window has made its list, so PESI isn't among the names offered; typing it
    // must still find the file in the folder.
    r.t.write("TEST/tst/PESI.tst",
              oldQuestion(1, 3, "1", "5") + oldQuestion(2, 2, "2", "0") + "FINE\r\n");
    auto* combo = child<QComboBox>(c, "Combo1");
    combo->setEditText("PESI");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    r.salva(c);

    EXPECT_EQ(s.TestDir, r.t.path("TEST/"));
    EXPECT_EQ(s.TestName, "GENERAL");
    EXPECT_EQ(s.QuestionCount, 1);
    EXPECT_EQ(s.QuestionText[1], "Domanda della classe");
    // The converted file has a second question, which would show here if it had been loaded into
    // the shared tables.
    EXPECT_EQ(s.QuestionText[2], "");
    EXPECT_TRUE(r.app().results().isOpen());

    // Empty cells, and the weights of the old file whatever UseWeights says.
    EXPECT_EQ(r.t.read("EXCEL/PESI.XLS"),
              bankOf("PESI", {record({"Domanda 1", "3", "Risposta 1.1", "Risposta 1.2",
                                      "Risposta 1.3", "", "", "1", "5", "", "", "", "", "", "1"}),
                              record({"Domanda 2", "2", "Risposta 2.1", "Risposta 2.2", "", "", "",
                                      "2", "0", "", "", "", "", "", "2"})}));
}

TEST(Converte, SalvaOnlyAfterALoadAndReportsAFileItCannotWrite) {
    ConvertRoom r;
    Converte* c = r.open();
    ASSERT_NE(c, nullptr);
    auto* salva = child<QPushButton>(c, "Command2");
    EXPECT_FALSE(salva->isEnabled());
    // Clicking a disabled button does nothing in Qt, so not even the EXCEL folder is created.
    r.salva(c);
    EXPECT_FALSE(r.t.exists("EXCEL"));

    r.pick(c, "zoologia");
    ASSERT_TRUE(salva->isEnabled());
    r.salva(c); // creates the missing EXCEL folder
    EXPECT_TRUE(r.t.exists("EXCEL/zoologia.XLS"));
    // The single message is the one for the save, naming the file written; the load before it is
    // silent.
    ASSERT_EQ(r.t.ui().messages().size(), 1);
    EXPECT_TRUE(r.t.ui().messages()[0].contains(r.t.path("EXCEL/zoologia.XLS")));

    // A failed load takes "&SALVA" away again.
    r.t.write("TEST/tst/rotto.tst", oldQuestion(1, 7));
    r.t.ui().calls.clear();
    child<QComboBox>(c, "Combo1")->setEditText("rotto");
    QTest::keyClick(child<QComboBox>(c, "Combo1")->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(r.t.ui().messages().size(), 1);
    EXPECT_TRUE(r.t.ui().messages()[0].contains("rotto.tst"));
    EXPECT_TRUE(r.t.ui().messages()[0].contains("riga 2"));
    EXPECT_FALSE(salva->isEnabled());
    // The count of the previous test must go too, or the window would show 2 for a file it
    // couldn't load.
    EXPECT_EQ(child<QLineEdit>(c, "Text3")->text(), "");

    // EXCEL is a file here: the bank cannot be written, and the teacher is told.
    ConvertRoom blocked;
    // A plain file with this name prevents the folder from being created, whatever rights the user
    // running the tests has.
    blocked.t.write("EXCEL", "un file, non una cartella");
    Converte* b = blocked.open();
    blocked.pick(b, "Botanica");
    blocked.salva(b);
    ASSERT_EQ(blocked.t.ui().messages().size(), 1);
    EXPECT_TRUE(blocked.t.ui().messages()[0].startsWith("Impossibile scrivere il file " +
                                                        blocked.t.path("EXCEL/Botanica.XLS")));
}

TEST(Converte, TheSavedBankLoadsInTheSetUpWindow) {
    ConvertRoom r;
    r.t.copy(QStringLiteral(VERIFEX_EXAMPLES "/classroom/TEST/tst/SCIENZE.tst"),
             "TEST/tst/SCIENZE.tst");
    Converte* c = r.open();
    r.pick(c, "SCIENZE");
    r.salva(c);
    // The teacher moves the bank into TEST.
    ASSERT_TRUE(QFile::rename(r.t.path("EXCEL/SCIENZE.XLS"), r.t.path("TEST/SCIENZE.XLS")));
    EXPECT_EQ(checkBank(r.t.path("TEST/SCIENZE.XLS")), BankCheck::kClean);

    // Set before the bank is loaded, so that the weight of 2 checked at the end is the one from
    // the file.
    r.app().state().UseWeights = 1;
    Classe* classe = Classe::open(r.app());
    ASSERT_NE(classe, nullptr);
    auto* combo = child<QComboBox>(classe, "Combo1");
    const int i = combo->findText("SCIENZE");
    ASSERT_GE(i, 0);
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    // Unlike the conversion window, this one does load into the shared state, so the questions are
    // read from there.
    const SharedState& s = r.app().state();
    EXPECT_EQ(s.QuestionCount, 5);
    EXPECT_EQ(s.QuestionText[4], "Come si chiama il pigmento verde delle piante?");
    // An open question keeps its meaning all the way through: no answers, and the expected text as
    // the correct answer.
    EXPECT_TRUE(s.AnswerCount[4].equals(0));
    EXPECT_EQ(s.CorrectAnswer[4].toText(), "Clorofilla");
    EXPECT_EQ(s.QuestionWeight[5], 2);
}
