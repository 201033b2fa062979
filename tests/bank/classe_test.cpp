/*
 * Drives the Classe set-up window as a user would and checks what it leaves behind: the shared
 * state, the buttons of the main form, the messages shown and the .RST results files. Most tests
 * build a Classroom, open the window, fill in or pick fields, click Command1 and then read the
 * outcome. Picking a bank loads it at once, while a name that is only typed is loaded by Return or
 * by the OK button. The window is reused: after an OK hides it, a further open shows it again, so
 * pointers to it and its fields taken earlier stay in use. The last test goes on to the draw made
 * for each student from the bank the OK confirmed.
 */
#include "app/configfile.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "bank/bankloader.h"
#include "bank/testsetup.h"
#include "bank/ui/classe.h"
#include "core/numrules.h"
#include "testhome.h"
#include "testrun/resultsstream.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

namespace {

// A bank of n questions "Domanda k" with three answers, the right one 2,
// weight k.
QByteArray bank(int n) {
    // The weight and the number of question k are both k, so a question can be recognised by
    // either, and the maximum score of the first n questions is n(n+1)/2: 15 for 5 questions, 210
    // for 20.
    QByteArray out = "DOMANDA\tNUM.RSP\tRSP1\n";
    // QString::arg replaces every %1 in the row, so one call fills the question text, the weight
    // and the number together.
    for (int k = 1; k <= n; ++k)
        out += QStringLiteral(
                   "|\tDomanda %1\t|\t3\t|\ta\t|\tb\t|\tc\t|\t\t|\t\t|\t2\t|\t%1\t|\t\t|\t\t|"
                   "\t\t|\t\t|\t\t|\t%1\t|\r\n")
                   .arg(k)
                   .toUtf8();
    return out + "|\tFINE\t|\r\n";
}

// A program folder with its TEST banks and the parameters in use.
struct Classroom {
    TestHome t;
    // Prepares the folder and the state but opens no window, so a test can still add files or fix
    // the random numbers before calling open(). The banks differ in size (5, 20 and 3), so the
    // question count alone tells which one was loaded.
    Classroom(bool randomOrder = false, bool writeResults = true) {
        t.write("TEST/GENERAL.XLS", bank(5));
        t.write("TEST/storia.xls", bank(20));
        t.write("TEST/Geografia.XLS", bank(3));
        SharedState& s = t.app().state();
        // The defaults go in first; applied after the two switches below they could overwrite what
        // the test asked for.
        ConfigFile::applyDefaults(s);
        s.RandomOrder = randomOrder ? 1 : 0;
        s.WriteResults = writeResults ? 1 : 0;
        MainForm* m = t.app().forms().mainForm();
        // Both buttons start disabled, so finding them enabled later shows that a set-up was
        // completed.
        m->testButton()->setEnabled(false);
        m->listButton()->setEnabled(false);
    }
    Classe* open() { return Classe::open(t.app()); }
};

} // namespace

// Opening lists the banks without their extension, whichever case it is written in, and selects
// GENERAL, but loads nothing.
TEST(Classe, OpensWithTheBanksTodayAndGeneral) {
    Classroom c;
    Classe* w = c.open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Dati Classe");
    auto* combo = child<QComboBox>(w, "Combo1");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{"GENERAL", "Geografia", "storia"}));
    EXPECT_EQ(combo->currentText(), "GENERAL");
    EXPECT_EQ(child<QLineEdit>(w, "Text2")->text(), numrules::dateText(QDate::currentDate()));
    EXPECT_TRUE(child<QLineEdit>(w, "Text3")->text().isEmpty());
    const SharedState& s = c.t.app().state();
    EXPECT_EQ(s.TestName, "GENERAL");
    EXPECT_EQ(s.TestDir, c.t.home() + "TEST/");
    EXPECT_EQ(s.QuestionCount, 0); // nothing loaded yet

    // The class name reaches the shared state as the field changes, without waiting for the OK.
    child<QLineEdit>(w, "Text1")->setText("3B");
    EXPECT_EQ(s.ClassName, "3B");
}

// With the number field left empty the whole bank is used, hence 5 questions and a maximum of
// 1+2+3+4+5 = 15.
TEST(Classe, OkLoadsTheNamedBankStartsTheResultsAndOpensTheTest) {
    Classroom c;
    Classe* w = c.open();
    child<QLineEdit>(w, "Text1")->setText("3B");
    child<QLineEdit>(w, "Text2")->setText("011226");
    child<QPushButton>(w, "Command1")->click();

    const SharedState& s = c.t.app().state();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(s.QuestionCount, 5);
    EXPECT_TRUE(s.MaxScore.equals(15));
    EXPECT_TRUE(s.TestLoaded.equals(1));
    EXPECT_EQ(s.ClassName, "3B");
    EXPECT_EQ(s.ExerciseDate, "011226");
    MainForm* m = c.t.app().forms().mainForm();
    EXPECT_TRUE(m->testButton()->isEnabled());
    EXPECT_TRUE(m->listButton()->isEnabled());
    // The results file starts with four lines: class, an empty line, the date as typed, and the
    // bank name. Later tests rely on this exact header to tell a file without records from one
    // with them.
    EXPECT_EQ(c.t.read("TEST/GENERAL.RST"), "3B\r\n\r\n011226\r\nGENERAL\r\n");
    EXPECT_TRUE(c.t.app().results().isOpen());
}

TEST(Classe, PickingABankWithTheKeyboardLoadsIt) {
    Classroom c;
    Classe* w = c.open();
    w->activateWindow();
    // Keyboard focus only takes effect in an active window, so the key press below has to wait for
    // the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* combo = child<QComboBox>(w, "Combo1");
    combo->setFocus();
    // Setting the text alone is not a pick; it is the Return key that makes the window load the
    // bank and write its size, 20, into Text3.
    combo->setEditText("storia");
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(c.t.app().state().QuestionCount, 20);
    EXPECT_EQ(c.t.app().state().TestName, "storia");
    EXPECT_EQ(child<QLineEdit>(w, "Text3")->text(), "20");
}

// The typed text is read as a leading number, rounded, and used only if it falls between 1 and the
// size of the bank; anything else means the whole bank.
TEST(Classe, TheNumberOfQuestionsCutsTheTest) {
    const struct {
        // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 0.4 rounds to 0 and so
        // counts as no limit, like 21, which is more than the 20 questions of storia.
        const char* typed;
        int count;
    } cases[] = {{"", 20},   {"0", 20},  {"-3", 20}, {"21", 20},        {"abc", 20},
                 {"2.5", 2}, {"3.5", 4}, {"5", 5},   {" 7 domande", 7}, {"0.4", 20}};
    for (const auto& k : cases) {
        // Each case gets a new folder and state, so a count cut by one case cannot carry over to
        // the next.
        Classroom c;
        Classe* w = c.open();
        auto* combo = child<QComboBox>(w, "Combo1");
        combo->setCurrentIndex(combo->findText("storia"));
        // The handler is called directly to stand for the user's pick. It loads the bank before
        // the number is entered, so the OK then cuts a bank already loaded.
        w->combo1Click();
        child<QLineEdit>(w, "Text3")->setText(k.typed);
        child<QPushButton>(w, "Command1")->click();
        const SharedState& s = c.t.app().state();
        ASSERT_EQ(s.QuestionCount, k.count) << k.typed;
        // Random order off: the first questions of the bank, in order.
        int weights = 0;
        for (int q = 1; q <= k.count; ++q) {
            EXPECT_EQ(s.QuestionText[q], QStringLiteral("Domanda %1").arg(q)) << k.typed;
            weights += q;
        }
        // The maximum score covers only the questions kept: for a typed 5 it is 15, not the 210 of
        // the full bank.
        EXPECT_TRUE(s.MaxScore.equals(weights)) << k.typed;
    }
}

TEST(Classe, RandomOrderDrawsEachQuestionOnce) {
    Classroom c(true);
    // A fixed list of random numbers makes the draw repeatable; it must be in place before the
    // window draws anything.
    c.t.setRandom({0.97, 0.5,  0.97, 0.02, 0.33, 0.7,  0.15, 0.88, 0.41, 0.6,  0.25, 0.79, 0.08,
                   0.52, 0.93, 0.37, 0.66, 0.11, 0.47, 0.84, 0.29, 0.74, 0.19, 0.57, 0.03});
    Classe* w = c.open();
    auto* combo = child<QComboBox>(w, "Combo1");
    combo->setCurrentIndex(combo->findText("storia"));
    w->combo1Click();
    child<QLineEdit>(w, "Text3")->setText("5");
    child<QPushButton>(w, "Command1")->click();
    const SharedState& s = c.t.app().state();
    ASSERT_EQ(s.QuestionCount, 5);
    QSet<int> order;
    // The order table spans the whole bank even though only 5 questions are used. Twenty different
    // values with minimum 1 and maximum 20 can only be the numbers 1 to 20, each once.
    for (int k = 1; k <= 20; ++k)
        order.insert(s.QuestionOrder[k]);
    EXPECT_EQ(order.size(), 20);
    EXPECT_EQ(*std::min_element(order.begin(), order.end()), 1);
    EXPECT_EQ(*std::max_element(order.begin(), order.end()), 20);
    for (int k = 1; k <= 5; ++k) {
        // QuestionOrder[k] is the place in the bank that question k came from. As text, weight and
        // number all derive from that place, a mismatch would show that the columns of a row were
        // moved separately.
        const int from = s.QuestionOrder[k];
        EXPECT_EQ(s.QuestionText[k], QStringLiteral("Domanda %1").arg(from));
        EXPECT_EQ(s.QuestionWeight[k], from);
        EXPECT_TRUE(s.QuestionNumber[k].equals(from));
        EXPECT_EQ(s.QuestionNumber[k].kind(), NumText::Kind::Int16);
    }
}

// A failed load leaves the window open for another try, enables nothing and creates no results
// file.
TEST(Classe, ABankThatDoesNotExistIsReportedAndNothingStarts) {
    Classroom c;
    Classe* w = c.open();
    child<QComboBox>(w, "Combo1")->setEditText("MATEMATICA");
    child<QPushButton>(w, "Command1")->click();
    ASSERT_EQ(c.t.ui().messages().size(), 1);
    EXPECT_TRUE(c.t.ui().messages().first().contains("MATEMATICA"))
        << c.t.ui().messages().first().toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(c.t.app().forms().mainForm()->testButton()->isEnabled());
    EXPECT_FALSE(c.t.exists("TEST/MATEMATICA.RST"));
    EXPECT_TRUE(c.t.app().state().TestLoaded.isEmpty());
}

TEST(Classe, WithoutResultsAnEarlierFileIsLeftAlone) {
    // With results switched off the set-up still completes and enables the test, but neither opens
    // the stream nor touches a file already there.
    Classroom c(false, false);
    c.t.write("TEST/GENERAL.RST", "vecchio\r\n");
    Classe* w = c.open();
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(c.t.read("TEST/GENERAL.RST"), "vecchio\r\n");
    EXPECT_FALSE(c.t.app().results().isOpen());
    EXPECT_TRUE(c.t.app().forms().mainForm()->testButton()->isEnabled());
}

TEST(Classe, WithNoBankTheChooserComesFirstAndCanBeLeft) {
    // Built on a bare TestHome, since Classroom would put banks into TEST and the folder chooser
    // would not appear.
    TestHome t;
    QDir().mkpath(t.path("TEST"));
    // A recognisable earlier folder, to check that leaving the chooser does not change the one in
    // use.
    t.app().state().TestDir = "/prima/";
    // The reaction is registered before open() because the chooser is modal: control does not come
    // back to the test until it has been closed.
    whenModal([](QWidget* w) {
        ASSERT_TRUE(qobject_cast<DriveDir*>(w));
        w->close();
    });
    EXPECT_EQ(Classe::open(t.app()), nullptr);
    EXPECT_EQ(t.app().state().TestDir, "/prima/");
    // Giving up must not leave a half-made window among the registered forms.
    EXPECT_EQ(t.app().forms().find<Classe>(), nullptr);

    // Choosing a folder with a bank shows the window on it.
    t.write("altrove/Fisica.xls", bank(2));
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<DriveDir*>(w);
        ASSERT_TRUE(d);
        d->openFolder(t.path("altrove"));
        d->command1Click();
    });
    Classe* c = Classe::open(t.app());
    ASSERT_TRUE(c);
    // The chosen folder is stored with a closing slash, since file names are appended to it
    // directly.
    EXPECT_EQ(t.app().state().TestDir, t.path("altrove/"));
    EXPECT_EQ(child<QComboBox>(c, "Combo1")->itemText(0), "Fisica");
}

TEST(Classe, AnEmptiedBankNameIsAMissingBankAndNothingStarts) {
    // Fresh, and with a bank loaded and its results file started before.
    for (bool loadedBefore : {false, true}) {
        Classroom c;
        Classe* w = c.open();
        auto* ok = child<QPushButton>(w, "Command1");
        const SharedState& s = c.t.app().state();
        if (loadedBefore) {
            ok->click();
            ASSERT_EQ(s.TestName, "GENERAL");
            // The OK hid the window, so it has to be shown again before a second set-up.
            c.open();
        }
        // The earlier OK may have enabled the button and the calls may hold older entries; both
        // are reset so that the checks below see only the effect of the empty name.
        c.t.app().forms().mainForm()->testButton()->setEnabled(false);
        c.t.ui().calls.clear();
        child<QComboBox>(w, "Combo1")->setEditText("");
        ok->click();
        ASSERT_EQ(c.t.ui().messages().size(), 1) << loadedBefore;
        // With an empty name only the extension follows the folder, so the message names a path
        // ending in "/.XLS".
        EXPECT_EQ(c.t.ui().messages().first(), BankLoader::unreadableMessage(s.TestDir + ".XLS"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(c.t.app().forms().mainForm()->testButton()->isEnabled());
        EXPECT_FALSE(c.t.exists("TEST/.RST"));
        // In both rounds the name stays GENERAL: the one given at opening, or the one of the bank
        // loaded before.
        EXPECT_EQ(s.TestName, "GENERAL") << loadedBefore;
    }
}

TEST(Classe, ATypedNameOtherThanTheLoadedBankLoadsIt) {
    Classroom c;
    Classe* w = c.open();
    auto* combo = child<QComboBox>(w, "Combo1");
    combo->setCurrentIndex(combo->findText("Geografia"));
    w->combo1Click();
    const SharedState& s = c.t.app().state();
    ASSERT_EQ(s.QuestionCount, 3);

    // Typed, not picked: the bank typed is the one set up.
    combo->setEditText("storia");
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(s.TestName, "storia");
    EXPECT_EQ(s.QuestionCount, 20);
    // All 20 questions of storia count, 20·21/2 = 210; the 3 that Geografia had put in the number
    // field does not limit them.
    EXPECT_TRUE(s.MaxScore.equals(210));

    // A typed name with no bank: the message, and the loaded bank stays the
    // one the test and its results belong to.
    c.open();
    c.t.ui().calls.clear();
    combo->setEditText("MATEMATICA");
    child<QPushButton>(w, "Command1")->click();
    ASSERT_EQ(c.t.ui().messages().size(), 1);
    EXPECT_TRUE(c.t.ui().messages().first().contains("MATEMATICA"));
    EXPECT_EQ(s.TestName, "storia");
    EXPECT_EQ(s.QuestionCount, 20);
    EXPECT_FALSE(c.t.exists("TEST/MATEMATICA.RST"));

    // The same bank in other letters is the same bank: not loaded again.
    combo->setEditText("STORIA");
    child<QLineEdit>(w, "Text3")->setText("4");
    child<QPushButton>(w, "Command1")->click();
    // The number is applied to the bank already in the tables, cutting its 20 questions to 4.
    EXPECT_EQ(s.QuestionCount, 4);
}

TEST(Classe, TheNumberTypedIsKeptWhenOkLoadsTheBank) {
    Classroom c;
    Classe* w = c.open();
    auto* text3 = child<QLineEdit>(w, "Text3");
    text3->setFocus();
    // Real key events mark the number as the user's own, which setText would not do in a
    // QLineEdit. It therefore survives the load made by the OK instead of being replaced by the
    // bank's size, 5.
    QTest::keyClicks(text3, "3");
    child<QPushButton>(w, "Command1")->click(); // GENERAL, loaded by the OK
    const SharedState& s = c.t.app().state();
    EXPECT_EQ(s.QuestionCount, 3);
    EXPECT_EQ(text3->text(), "3");
    // The first three questions weigh 1+2+3 = 6.
    EXPECT_TRUE(s.MaxScore.equals(6));

    // A count an earlier load wrote follows the bank loaded next.
    c.open();
    auto* combo = child<QComboBox>(w, "Combo1");
    combo->setCurrentIndex(combo->findText("Geografia"));
    w->combo1Click();
    // This 3 is the size of Geografia, written by the load, and no longer the 3 typed before. The
    // text is the same, but the 20 questions below show that it is not taken as a limit.
    EXPECT_EQ(text3->text(), "3");
    combo->setEditText("storia");
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(s.QuestionCount, 20);
    EXPECT_EQ(text3->text(), "20");
}

// When a new set-up finds records in the results file, that file is renamed after its modification
// time and a new one is started; a file holding only the header is simply begun again.
TEST(Classe, ASecondSetUpKeepsTheResultsAlreadyWritten) {
    Classroom c;
    Classe* w = c.open();
    child<QLineEdit>(w, "Text1")->setText("3B");
    child<QLineEdit>(w, "Text2")->setText("011226");
    auto* ok = child<QPushButton>(w, "Command1");
    ok->click();
    const QByteArray header = "3B\r\n\r\n011226\r\nGENERAL\r\n";
    ASSERT_EQ(c.t.read("TEST/GENERAL.RST"), header);

    // A header alone holds nothing to keep: started anew, no message.
    c.open();
    ok->click();
    EXPECT_TRUE(c.t.ui().messages().isEmpty());
    EXPECT_EQ(QDir(c.t.path("TEST")).entryList({"*.RST"}), QStringList{"GENERAL.RST"});

    // A record written: the next set-up (the same day or the next) keeps it.
    const QByteArray record = "Rossi\r\n 0 \r\n 0 \r\n0\r\n0\r\n 0 \r\n";
    // The set-up left the stream open on this file, so it is closed before the test writes other
    // contents to it.
    c.t.app().results().close();
    c.t.write("TEST/GENERAL.RST", header + record);
    // The time is fixed because it becomes part of the kept file's name: 10:40:12 turns into
    // 10-40-12.
    const QDateTime written(QDate(2026, 12, 14), QTime(10, 40, 12));
    {
        // QFile can set a file time only while the file is open; the block closes it again before
        // the next set-up handles it.
        QFile f(c.t.path("TEST/GENERAL.RST"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    c.open();
    ok->click();
    EXPECT_FALSE(w->isVisible());
    const QString kept = "TEST/GENERAL_2026-12-14_10-40-12.RST";
    EXPECT_EQ(c.t.read(kept), header + record);
    EXPECT_EQ(c.t.read("TEST/GENERAL.RST"), header);
    // Only the set-up that kept records reports anything; the one before, on a bare header, added
    // no message.
    ASSERT_EQ(c.t.ui().messages().size(), 1);
    EXPECT_EQ(c.t.ui().messages().first(),
              "I risultati già scritti in GENERAL.RST sono conservati in " + c.t.path(kept) + ".");

    // Kept again at the same time: a name of its own, nothing replaced.
    c.t.app().results().close();
    // Two records this time, so the contents tell this file from the one kept before, although
    // both carry the same time. The second gets the suffix _2.
    c.t.write("TEST/GENERAL.RST", header + record + record);
    {
        QFile f(c.t.path("TEST/GENERAL.RST"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    c.open();
    ok->click();
    EXPECT_EQ(c.t.read(kept), header + record);
    EXPECT_EQ(c.t.read("TEST/GENERAL_2026-12-14_10-40-12_2.RST"), header + record + record);
}

// A student's own draw starts from the confirmed bank as loaded, whatever an
// earlier test or review left in the tables: the number of questions the
// set-up was given, each question whole with its own weight and number, the
// answers shuffled with the right one followed (random order on), nothing
// judged before kept, the maximum score summed anew. A bank picked since and
// not confirmed is not drawn from.
TEST(Classe, EachStudentsDrawStartsFromTheConfirmedBank) {
    for (const bool randomOrder : {true, false}) {
        SCOPED_TRACE(randomOrder ? "random order" : "bank order");
        Classroom c(randomOrder);
        Classe* w = c.open();
        auto* combo = child<QComboBox>(w, "Combo1");
        combo->setCurrentIndex(combo->findText("storia"));
        w->combo1Click();
        child<QLineEdit>(w, "Text3")->setText("5");
        child<QPushButton>(w, "Command1")->click();
        SharedState& s = c.t.app().state();
        ASSERT_EQ(s.QuestionCount, 5);

        // What a test and a review leave behind.
        s.QuestionCount = 2;
        // These leftovers would show up in a draw that reused the tables: a right answer of 5 lies
        // outside the three answers, and "cambiata" is not among a, b and c.
        s.CorrectAnswer[1] = NumText::int16(5);
        s.AnswerText[1][2] = QStringLiteral("cambiata");
        s.ExpectedAnswer[1] = QStringLiteral("vecchia");
        s.ExpectedAnswerOf[1] = s.QuestionText[1];

        ASSERT_TRUE(TestSetup::drawForStudent(s, c.t.app().random()));
        ASSERT_EQ(s.QuestionCount, 5);
        QSet<int> drawn;
        int max = 0;
        for (int k = 1; k <= 5; ++k) {
            const int from = s.QuestionOrder[k];
            ASSERT_TRUE(from >= 1 && from <= 20) << from;
            drawn.insert(from);
            EXPECT_EQ(s.QuestionText[k], QStringLiteral("Domanda %1").arg(from));
            EXPECT_EQ(s.QuestionWeight[k], from);
            EXPECT_TRUE(s.QuestionNumber[k].equals(from));
            QStringList answers{s.AnswerText[k][1], s.AnswerText[k][2], s.AnswerText[k][3]};
            // CorrectAnswer counts from 1 and the list from 0. The bank marks answer 2, "b", so
            // after a shuffle to c, a, b the table has to hold 3.
            EXPECT_EQ(answers.at(s.CorrectAnswer[k].toInt16() - 1), "b");
            if (!randomOrder) {
                EXPECT_EQ(answers, (QStringList{"a", "b", "c"}));
            }
            // Sorting drops the shuffled order, leaving only the check that no answer was lost or
            // doubled. It has to follow the lookup above, which needs the order as drawn.
            answers.sort();
            EXPECT_EQ(answers, (QStringList{"a", "b", "c"}));
            EXPECT_TRUE(s.ExpectedAnswer[k].isEmpty());
            // Weight and bank place are equal, so the places add up to the expected maximum:
            // drawing 2, 4, 7, 11 and 20 gives 44.
            max += from;
        }
        EXPECT_EQ(drawn.size(), 5);
        EXPECT_TRUE(s.MaxScore.equals(max));

        // Another bank picked and not confirmed: nothing is drawn.
        combo->setCurrentIndex(combo->findText("Geografia"));
        w->combo1Click();
        ASSERT_EQ(s.QuestionCount, 3);
        // The pick has put Geografia in the tables, but storia is still the confirmed bank. The
        // draw returns false and leaves the tables as they are, with the 3 questions just loaded.
        EXPECT_FALSE(TestSetup::drawForStudent(s, c.t.app().random()));
        EXPECT_EQ(s.QuestionCount, 3);
        EXPECT_EQ(s.QuestionText[1], "Domanda 1");
    }
}
