/*
 * Plays whole tests on the question form with a scripted student, and checks what is shown,
 * scored, sounded and written to the results file. A case builds a Classroom, gives it a bank and
 * options, queues replies to the dialogs in room.ui() and the student's steps with then(), and
 * lets sit() play them; the counts in the shared state are checked afterwards. Feedback and a
 * refused number take a step of their own, besides the one that answers the question. Replies and
 * steps have to be queued before sit(). The state's arrays number questions from 1, while the
 * form's rows count from 0.
 */
#include "classroom.h"

#include "app/ui/commandbutton.h"
#include "app/ui/mainform.h"
#include "core/filelookup.h"
#include "core/numrules.h"
#include "review/ui/flexgrid.h"
#include "review/ui/risultati.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>

namespace {

// The right answer is a position counted from 1, kept as text: "2" is Roma, which on the form is
// row 1.
const Question kChoice{QStringLiteral("Capitale d'Italia?"),
                       {QStringLiteral("Milano"), QStringLiteral("Roma"), QStringLiteral("Napoli")},
                       QStringLiteral("2")};
// An empty answer list makes the question open, to be typed. The spaces around Roma are
// deliberate: judging has to ignore them ("ROMA" earns full marks), while the feedback and the
// results file give the bank text with its spaces.
const Question kOpen{QStringLiteral("Capitale d'Italia? (scrivere)"), {}, QStringLiteral(" Roma ")};

// Works on its own copy, so the shared constants keep their weight from one case to the next.
Question weighted(Question q, qint16 weight) {
    q.weight = weight;
    return q;
}

// Reads the verdict colour from the label's palette, so it sees what the form has set and not the
// pixels drawn.
QColor background(QLabel* l) { return l->palette().color(QPalette::Window); }

// The text of the unlock prompt that ends a test; cases look for it among the recorded dialog
// calls.
const QString kPrompt = QStringLiteral("Attenzione! FINE TEST! Attendere il Professore");

} // namespace

// One question, answered one way: the points shown, the score, the right
// count and the right answer left in the state.
TEST(RunTest, ScoresEachWayOfAnswering) {
    // The points follow from the table. A right answer earns its weight, or 1 with weights off; a
    // partial match earns half. A hint takes 1 off, except that a full answer worth 1 loses half:
    // weight 3 gives 3 - 1 = 2, a partial one 1.5 - 1 = 0.5, weight 0 gives -1. With penalties on,
    // a wrong answer costs half its weight, 3 giving -1.5, yet the points box shows 0.
    const struct {
        const char* what;
        bool open;
        qint16 weight;
        bool weights, penalize, hint;
        const char* answer; // nullptr: OK with nothing given
        const char* shown;  // Text5 afterwards; "" when the question was not scored
        double score;
        // A partial match counts as right, even when the hint brings its points below zero.
        int right;
        // Scoring an open question replaces its right answer in the state by a code: 1 when the
        // text matched fully or in part, 5 when it was wrong or missing. A choice question keeps
        // the bank's number.
        const char* correctAfter;
    } cases[] = {
        {"correct", false, 1, false, false, false, "2", "1", 1, 1, "2"},
        {"correct after a hint", false, 1, false, false, true, "2", "0.5", 0.5, 1, "2"},
        {"wrong", false, 1, false, false, false, "3", "0", 0, 0, "2"},
        {"wrong, penalized", false, 1, false, true, false, "1", "0", -0.5, 0, "2"},
        {"none, penalized", false, 1, false, true, false, nullptr, "", 0, 0, "2"},
        {"ROMA", true, 1, false, false, false, "ROMA", "1", 1, 1, "1"},
        {"roma", true, 1, false, false, false, "roma", "1", 1, 1, "1"},
        {"ROM", true, 1, false, false, false, "ROM", "0.5", 0.5, 1, "1"},
        {"ROMA CAPITALE", true, 1, false, false, false, "ROMA CAPITALE", "0.5", 0.5, 1, "1"},
        {"partial after a hint", true, 1, false, false, true, "rom", "-0.5", -0.5, 1, "1"},
        {"MILANO", true, 1, false, false, false, "MILANO", "0", 0, 0, "5"},
        {"MILANO, penalized", true, 1, false, true, false, "MILANO", "0", -0.5, 0, "5"},
        {"empty", true, 1, false, true, false, "", "", 0, 0, "5"},
        {"w3 correct", false, 3, true, false, false, "2", "3", 3, 1, "2"},
        {"w3 after a hint", false, 3, true, false, true, "2", "2", 2, 1, "2"},
        {"w3 partial", true, 3, true, false, false, "ROM", "1.5", 1.5, 1, "1"},
        {"w3 partial after a hint", true, 3, true, false, true, "ROMA CAPITALE", "0.5", 0.5, 1,
         "1"},
        {"w3 wrong, penalized", false, 3, true, true, false, "3", "0", -1.5, 0, "2"},
        {"w3 correct, weights off", false, 3, false, false, false, "2", "1", 1, 1, "2"},
        {"hint on weight 1", false, 1, true, false, true, "2", "0.5", 0.5, 1, "2"},
        {"hint on weight 0", false, 0, true, false, true, "2", "-1", -1, 1, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Classroom room;
        room.bank({weighted(c.open ? kOpen : kChoice, c.weight)});
        std::vector<int> boxes;
        if (c.weights)
            boxes.push_back(kUseWeights);
        if (c.penalize)
            boxes.push_back(kPenalize);
        room.options(boxes);
        // Put straight into the state, since neither sample question has a hint. It is there in
        // all the cases; those with the hint flag are the ones that open it.
        room.state().HintText[1] = QStringLiteral("Pensa al Colosseo");

        Student student(room);
        // Asking for a hint first raises a yes/no question, so the Yes must be waiting before
        // sit(). The hint's window is then a step of its own, to be closed before the question can
        // be answered.
        if (c.hint) {
            room.ui().answers.push_back(true);
            student.then(act::hint()).then(act::closeWindow());
        }
        // A null answer is tested first because it means OK alone; an empty string still goes
        // through the text box, to show that typing nothing also leaves the question unscored.
        if (!c.answer)
            student.then(act::ok());
        else if (c.open)
            student.then(act::type(c.answer));
        else
            student.then(act::number(c.answer));
        student.sit();

        const SharedState& s = room.state();
        // Points shown take the system's decimal separator ("0,5" in Italian).
        EXPECT_EQ(room.form()->text5()->text(),
                  QString(c.shown).replace(u'.', QLocale::system().decimalPoint()));
        EXPECT_DOUBLE_EQ(s.Score.toDouble(), c.score);
        EXPECT_EQ(s.CorrectCount, c.right);
        EXPECT_EQ(s.CorrectAnswer[1].toText(), c.correctAfter);
        // The expected value works for both kinds: "2" converts to 2 for a choice, while a typed
        // word converts to 0 and the added 1 gives the code of an open answer. A null or empty
        // answer expects 0.
        EXPECT_EQ(s.GivenAnswer[1],
                  c.answer && *c.answer ? QString(c.answer).toShort() + (c.open ? 1 : 0) : 0);
    }
}

// Two equal questions, one answered right and one wrong, so that both verdicts appear and the
// second shows that nothing of the first remains.
TEST(RunTest, VerdictSoundsAndALockedFeedbackDisplay) {
    Classroom room;
    room.sounds();
    room.bank({kChoice, kChoice});
    room.options({kShowCorrect, kSounds});
    TestForm* f = room.form();
    // The verdict label returns to this colour between questions, so it is the value that tells
    // "no verdict".
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);

    Student student(room);
    student.then(act::choose(2))
        .then(act::check(
            [&](TestForm* f) {
                EXPECT_EQ(f->label14()->text(), "BRAVO!");
                EXPECT_EQ(background(f->label14()), QColor(0, 0xC0, 0));
                EXPECT_EQ(f->label6()->text(), "2");
                EXPECT_EQ(f->label15()->text(), "Roma");
                EXPECT_EQ(f->text5()->text(), "1");
                EXPECT_FALSE(f->text1()->isVisible());
                // The answer has been scored: nothing may change it now.
                f->option1(0)->click();
                // The click goes to the viewport because that is the widget of a QTextEdit that
                // receives mouse events. Together with the option button, the digit key and the
                // change handler called directly, it tries four ways of altering an answer already
                // scored.
                QTest::mouseClick(f->textDom(2)->viewport(), Qt::LeftButton);
                QTest::keyClick(f->ok(), Qt::Key_1);
                f->text1Change();
                // Both the state and the option on screen must still hold answer 2, or the record
                // and the display would disagree.
                EXPECT_EQ(room.state().GivenAnswer[1], 2);
                EXPECT_TRUE(f->option1(1)->isChecked());
            },
            act::ok()))
        .then(act::check(
            [&](TestForm* f) {
                EXPECT_EQ(background(f->label14()), buttonFace);
                EXPECT_TRUE(f->label14()->text().isEmpty());
                // The lock set for the feedback has to be lifted for the next question; otherwise
                // the choose(3) that follows would have no effect.
                EXPECT_FALSE(f->answersLocked());
            },
            act::choose(3)))
        .then(act::check(
            [&](TestForm* f) {
                EXPECT_EQ(f->label14()->text(), "ERRORE!");
                EXPECT_EQ(background(f->label14()), QColor(0xC0, 0, 0));
                EXPECT_EQ(f->label6()->text(), "2");
                EXPECT_EQ(f->label15()->text(), "Roma");
                EXPECT_EQ(f->text5()->text(), "0");
            },
            act::ok()));
    student.sit();

    // One sound for each verdict, in the order of the questions: applause for the right answer,
    // the alert for the wrong one.
    EXPECT_EQ(room.ui().sounds,
              QStringList({room.home.path("APPLAUSI.WAV"), room.home.path("alert.wav")}));
    EXPECT_EQ(room.ui().beeps, 2); // the wrong answer, the end
    EXPECT_EQ(background(f->label14()), buttonFace);
    EXPECT_EQ(room.state().GivenAnswer[1], 2);
    EXPECT_EQ(room.state().CorrectCount, 1);
}

// Scoring overwrites the open question's right answer with the code 5, so the feedback has to take
// its text from the bank. The number box stays empty because an open question has no answer
// number.
TEST(RunTest, AWrongOpenAnswerShowsTheExpectedTextNotItsCode) {
    Classroom room;
    room.bank({kOpen});
    room.options({kShowCorrect, kSounds}); // no sound files: silence, and the test goes on
    Student student(room);
    student.then(act::type("milano"))
        .then(act::check(
            [](TestForm* f) {
                EXPECT_EQ(f->label14()->text(), "ERRORE!");
                EXPECT_EQ(f->label15()->text(), " Roma ");
                EXPECT_TRUE(f->label6()->text().isEmpty());
                // During feedback the typed text stays readable but cannot be edited, the open
                // question's counterpart of the lock on the options.
                EXPECT_TRUE(f->text4()->isReadOnly());
            },
            act::ok()));
    student.sit();
    // The code is stored as a 16-bit number, not as text; the difference shows in the results
    // file, where numbers are padded with spaces.
    EXPECT_EQ(room.state().CorrectAnswer[1], NumText::int16(5));
    EXPECT_TRUE(room.ui().sounds.isEmpty());
}

TEST(RunTest, TheSampleFolderShipsItsThreeSounds) {
    for (const char* name : {"APPLAUSI.WAV", "ALERT.WAV", "REMINDER.WAV"}) {
        // VERIFEX_EXAMPLES must be defined as a string literal, since it is joined to the path at
        // compile time. The lookup ignores case, so the files are found on a case-sensitive file
        // system whichever way their names are written.
        QFile f(filelookup::findNoCase(QStringLiteral(VERIFEX_EXAMPLES "/classroom/"), name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // Bytes 4 to 7 of a WAV file hold a length that differs from file to file, so the check
        // takes the first four bytes and then the eight from offset 8.
        const QByteArray head = f.read(44);
        EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ") << name;
        EXPECT_LT(f.size(), 200000) << name; // a short sound
    }
}

// Takes five steps for three questions: the two left unanswered each stop for feedback, and the
// third, answered wrong, does not. A reminder sound goes with each of the two stops.
TEST(RunTest, SelfLearningShowsTheRightAnswerOfAQuestionLeftUnanswered) {
    Classroom room;
    room.sounds();
    // The file exists but cannot be decoded, which separates the two widgets: imm is shown because
    // the question names an image, while image1 stays hidden because there is nothing to draw.
    room.home.write("TEST/IMG/colosseo.png", "not a picture");
    Question withHelp = kChoice;
    withHelp.image = QStringLiteral("colosseo.png");
    withHelp.hint = QStringLiteral("Pensa al Colosseo");
    room.bank({withHelp, kOpen, kChoice});
    room.options({kSelfLearning, kSounds, kPenalize});

    Student student(room);
    student
        .then(act::check(
            [](TestForm* f) {
                EXPECT_TRUE(f->imm()->isVisible());
                EXPECT_TRUE(f->sug()->isVisible());
                EXPECT_FALSE(f->image1()->isVisible()); // unreadable: no picture
            },
            act::ok()))
        .then(act::check(
            [](TestForm* f) {
                EXPECT_EQ(f->label6()->text(), "2");
                EXPECT_EQ(f->label15()->text(), "Roma");
                // Self-learning puts 0 in the points box for a missing answer; without it the box
                // stays empty, as in the "none, penalized" case of the scoring table.
                EXPECT_EQ(f->text5()->text(), "0");
                EXPECT_TRUE(f->label14()->text().isEmpty()); // no verdict without its option
            },
            act::ok()))
        .then(act::check(
            [](TestForm* f) {
                // The second question has neither image nor hint, so what the first one showed
                // must be hidden again.
                EXPECT_FALSE(f->imm()->isVisible());
                EXPECT_FALSE(f->sug()->isVisible());
                EXPECT_TRUE(f->text4()->isVisible());
            },
            act::type("   ")))
        .then(act::check(
            [](TestForm* f) {
                EXPECT_EQ(f->label15()->text(), " Roma ");
                EXPECT_TRUE(f->label6()->text().isEmpty());
            },
            act::ok()))
        .then(act::choose(1)); // answered: no feedback without the verdict option
    student.sit();

    const SharedState& s = room.state();
    EXPECT_EQ(room.ui().sounds.size(), 2);
    EXPECT_TRUE(room.ui().sounds.at(0).endsWith("Reminder.Wav"));
    // The two unanswered questions cost nothing even with penalties on; the wrong choice of weight
    // 1 costs half a point.
    EXPECT_DOUBLE_EQ(s.Score.toDouble(), -0.5); // only the answer given costs
    EXPECT_EQ(s.CorrectCount, 0);
    // Three spaces count as no answer: nothing is recorded as given, and the right answer becomes
    // 5, the code used for a wrong or missing text.
    EXPECT_EQ(s.GivenAnswer[2], 0);
    EXPECT_EQ(s.CorrectAnswer[2], NumText::int16(5));
}

// Two questions take exactly two steps, one wrong and one right, with no stop between them. The
// sounds option is on and the sound files exist, yet without a verdict or a reminder there is
// nothing to play. The hint button stays hidden too, although the question has a hint, as
// self-learning is off.
TEST(RunTest, WithoutVerdictOrSelfLearningTheNextQuestionComesAtOnce) {
    Classroom room;
    room.sounds();
    Question withHint = kChoice;
    withHint.hint = QStringLiteral("Pensa al Colosseo");
    room.bank({withHint, kChoice});
    room.options({kSounds});
    Student student(room);
    student
        .then(act::check([](TestForm* f) { EXPECT_FALSE(f->sug()->isVisible()); }, act::choose(1)))
        .then(act::choose(2));
    student.sit();
    EXPECT_TRUE(room.ui().sounds.isEmpty());
    EXPECT_EQ(room.ui().beeps, 1); // the end of the test only
    EXPECT_EQ(room.state().CorrectCount, 1);
}

TEST(RunTest, ANumberNoAnswerHasBeepsAndAsksAgain) {
    Classroom room;
    // The first question has four answers and the second three, so 4 would be valid on the first
    // but must be refused on the second, where the fourth row is hidden as well. This shows that
    // the range follows the question on screen.
    Question four = kChoice;
    four.answers << QStringLiteral("Torino");
    room.bank({four, kChoice, kChoice});
    room.options({});
    Student student(room);
    student.then(act::number("7"))
        .then(act::check(
            [&](TestForm* f) {
                EXPECT_EQ(room.ui().beeps, 1);
                // The refused number stays in the box for the student to see, while the state
                // still holds no answer.
                EXPECT_EQ(f->text1()->text(), "7");
                EXPECT_EQ(room.state().GivenAnswer[1], 0);
            },
            act::ok())) // nothing chosen: passed unscored
        .then(act::number("4"))
        .then(act::check(
            [&](TestForm* f) {
                EXPECT_EQ(room.ui().beeps, 2);
                EXPECT_FALSE(f->option1(3)->isVisible());
            },
            act::choose(2)))
        .then(act::number("99999"))
        .then(act::number("-99999"))
        .then(act::number("0"));
    student.sit();
    // 99999 and -99999 do not fit in 16 bits and must be refused like any other number out of
    // range, not wrapped into a valid one. 0 gives no beep: it means no answer and passes the
    // question, which is why it can end the script.
    EXPECT_EQ(room.ui().beeps, 5); // 7, 4, 99999, -99999, the end
    EXPECT_EQ(room.state().CorrectCount, 1);
    EXPECT_EQ(room.state().GivenAnswer[1], 0);
    EXPECT_EQ(room.state().GivenAnswer[3], 0);
}

// Self-learning is on, yet the three steps are three questions: one ended by the clock goes
// straight to the next without stopping for feedback.
TEST(RunTest, QuestionTimeUpPassesAnUnansweredQuestionAndScoresAnAnsweredOne) {
    Classroom room;
    room.bank({kChoice, kChoice, kChoice});
    room.options({kTimeControl, kSelfLearning});
    room.state().MaxQuestionSeconds = NumText::number(3);
    room.state().MaxTestMinutes = NumText::number(15);
    QStringList shown;
    // Plays one question's whole time by hand. With a limit of 3 the counter goes from 0 through 1
    // and 2 to 3, and the third tick closes the form. The first checks also prove that each
    // question starts again from 0 with both timers running.
    auto tickOut = [&](TestForm* f) {
        EXPECT_TRUE(f->timer1()->isActive());
        EXPECT_TRUE(f->timer2()->isActive());
        EXPECT_EQ(f->progressBar1()->maximum(), 3);
        EXPECT_EQ(f->progressBar2()->maximum(), 15);
        EXPECT_EQ(f->progressBar1()->value(), 0);
        EXPECT_EQ(f->text2()->text(), "0");
        f->timer1()->stop(); // the test plays the clock
        for (int i = 0; i < 3; ++i) {
            f->timer1Timer();
            shown << f->text2()->text();
        }
        EXPECT_FALSE(f->isVisible());
        // The timer was stopped above, so this checks that the ticks, and the time running out, do
        // not start it again.
        EXPECT_FALSE(f->timer1()->isActive());
    };
    Student student(room);
    student.then([&](QWidget* w) { tickOut(asForm(w)); })
        .then([&](QWidget* w) {
            TestForm* f = asForm(w);
            // The right option is selected but OK is not pressed; the time running out has to
            // score it, which gives the single point checked at the end.
            f->option1(1)->click();
            tickOut(f);
        })
        .then([&](QWidget* w) {
            // An out-of-range number when the time runs out counts as none.
            TestForm* f = asForm(w);
            f->text1()->setText(QStringLiteral("9"));
            tickOut(f);
        });
    student.sit();
    // Nine values, three for each question: the count starts afresh each time and stops at the
    // limit.
    EXPECT_EQ(shown, QStringList({"1", "2", "3", "1", "2", "3", "1", "2", "3"}));
    const SharedState& s = room.state();
    EXPECT_EQ(s.CorrectCount, 1);
    EXPECT_DOUBLE_EQ(s.Score.toDouble(), 1);
    EXPECT_EQ(s.GivenAnswer[3], 0);
    // The test timer runs across the questions, so it is the end of the test that has to stop it.
    EXPECT_FALSE(room.form()->timer2()->isActive());
}

TEST(RunTest, TheTestTimerAnsweredNoEndsTheTestAtTheNextOk) {
    Classroom room;
    room.bank({kChoice, kChoice, kChoice});
    room.options({kTimeControl});
    room.state().MaxQuestionSeconds = NumText::number(120);
    room.state().MaxTestMinutes = NumText::number(2);
    // The reply must be queued before sit(), because the question comes up inside the timer's
    // tick.
    room.ui().answers.push_back(false); // "Confermi uscita dal test?" No
    Student student(room);
    student.then(act::choose(2)).then([&](QWidget* w) {
        TestForm* f = asForm(w);
        // Both timers are stopped so that a real tick cannot slip in between the ones made by hand
        // and change the counts.
        f->timer1()->stop();
        f->timer2()->stop();
        f->timer2Timer();
        EXPECT_EQ(f->text3()->text(), "1");
        // One minute of two has passed, so nothing may be asked yet; the second tick reaches the
        // limit and asks.
        EXPECT_TRUE(room.ui().calls.isEmpty());
        f->timer2Timer();
        EXPECT_EQ(f->text3()->text(), "2");
        ASSERT_EQ(room.ui().calls.size(), 1);
        EXPECT_EQ(room.ui().calls.at(0).text, "Confermi uscita dal test?");
        EXPECT_TRUE(f->isVisible());
        // After the No the form stays open, but the request to end is already set. The OK that
        // follows therefore closes the test instead of scoring the question and going on to the
        // third.
        EXPECT_EQ(room.state().EndTestRequested, 1);
        act::choose(2)(w);
    });
    student.sit();
    const SharedState& s = room.state();
    EXPECT_EQ(s.CorrectCount, 1); // the question on screen is not scored
    // The request is cleared at the end, so it does not carry over into the next student's test.
    EXPECT_EQ(s.EndTestRequested, 0);
    EXPECT_EQ(s.GivenAnswer[3], 0); // never asked
}

TEST(RunTest, FineAsksAndEndsTheTestWithoutScoringTheQuestion) {
    Classroom room;
    room.bank({kChoice, kChoice});
    room.options({kShowCorrect});
    // The replies are used in order: No for the first press of the button, Yes for the second.
    room.ui().answers = {false, true};
    Student student(room);
    student.then([&](QWidget* w) {
        TestForm* f = asForm(w);
        f->option1(1)->click();
        f->fine()->click(); // No: nothing happens
        EXPECT_TRUE(f->isVisible());
        // A No here leaves no request behind, unlike the No given to the test timer, which still
        // ends the test at the next OK.
        EXPECT_EQ(room.state().EndTestRequested, 0);
        f->fine()->click(); // Yes
    });
    student.sit();
    // The right option was selected, but without OK it is not scored, so leaving this way earns
    // nothing.
    EXPECT_EQ(room.state().CorrectCount, 0);
    EXPECT_EQ(room.ui().calls.at(1).text, "Confermi uscita dal test?");
    // Call 0 is the refused confirmation, call 1 the accepted one and call 2 the unlock prompt,
    // which shows that the test ended right after the Yes.
    EXPECT_EQ(room.ui().calls.at(2).text, kPrompt);
}

// Here the button is pressed while the verdict is on screen, so the answer already counts; the
// second question is not asked, which is why two steps are enough.
TEST(RunTest, FineDuringTheFeedbackEndsTheTestAtOnce) {
    Classroom room;
    room.bank({kChoice, kChoice});
    room.options({kShowCorrect});
    room.ui().answers = {true};
    Student student(room);
    student.then(act::choose(2)).then([](QWidget* w) { asForm(w)->fine()->click(); });
    student.sit();
    EXPECT_EQ(room.state().CorrectCount, 1); // scored before the end was asked for
}

TEST(RunTest, ACancelledHintCostsNothing) {
    Classroom room;
    Question withHint = kChoice;
    withHint.hint = QStringLiteral("Pensa al Colosseo");
    room.bank({withHint});
    room.options({kSelfLearning});
    room.ui().answers = {false};
    Student student(room);
    student.then([&](QWidget* w) {
        TestForm* f = asForm(w);
        f->sug()->click();
        EXPECT_FALSE(room.state().HintUsed.toBool());
        // With the question form still the active modal window, no hint window has opened over it.
        EXPECT_EQ(QApplication::activeModalWidget(), f);
        f->option1(1)->click();
        f->ok()->click();
    });
    student.sit();
    // The full point: a hint that was accepted would have left 0.5.
    EXPECT_DOUBLE_EQ(room.state().Score.toDouble(), 1);
}

TEST(RunTest, NothingLeftByAnEarlierTestEndsOrFillsTheNextOne) {
    Classroom room;
    room.bank({kChoice, kChoice, kChoice, kChoice});
    room.options({kSelfLearning});
    SharedState& s = room.state();
    // Each of these leftovers would spoil the new test if kept: the request would end it early,
    // the elapsed time would pass a question, and the old answers, all 3, would make an unanswered
    // question look answered wrong.
    s.EndTestRequested = 1; // left by a test timer
    s.QuestionTimeUp = NumText::boolean(true);
    for (int q = 1; q <= 4; ++q)
        s.GivenAnswer[q] = 3;
    // The Yes is for the exit confirmation on the third question.
    room.ui().answers = {true};
    Student student(room);
    student
        .then(act::ok()) // unanswered: self-learning shows the right answer
        .then(act::check([](TestForm* f) { EXPECT_EQ(f->label6()->text(), "2"); }, act::ok()))
        .then(act::choose(2))
        .then([](QWidget* w) { asForm(w)->fine()->click(); });
    student.sit();
    // The point comes from the second question; the first was passed with nothing given, and the
    // third was on screen when the test ended.
    EXPECT_EQ(s.CorrectCount, 1);
    EXPECT_EQ(s.GivenAnswer[3], 0);
    EXPECT_EQ(s.GivenAnswer[4], 0); // never reached
}

TEST(RunTest, AnUnansweredQuestionIsNeverRight) {
    Classroom room;
    Question noKey = kChoice;
    // An unanswered question is recorded as 0 too, so simply comparing given with right would find
    // 0 equal to 0 and award the point.
    noKey.correct = QStringLiteral("0"); // a bank line without a usable right answer
    room.bank({noKey});
    room.options({kSelfLearning});
    Student student(room);
    // The first OK passes the question unanswered, the second leaves the self-learning feedback.
    student.then(act::ok()).then(act::ok());
    student.sit();
    EXPECT_EQ(room.state().CorrectCount, 0);
    EXPECT_DOUBLE_EQ(room.state().Score.toDouble(), 0);
}

// One bank load serves three tests in a row. The first leaves the code 5 in place of the right
// answer, so the second can be judged right only if its text comes from the bank again; "roma"
// then repeats this after the code 1.
TEST(RunTest, EveryTestJudgesOpenAnswersAgainstTheBankText) {
    Classroom room;
    room.bank({kOpen});
    room.options({});
    const char* typed[] = {"MILANO", "ROMA", "roma"};
    const char* code[] = {"5", "1", "1"};
    for (int i = 0; i < 3; ++i) {
        Student student(room);
        student.then(act::type(typed[i]));
        student.sit();
        EXPECT_EQ(room.state().CorrectCount, i == 0 ? 0 : 1) << typed[i];
        EXPECT_EQ(room.state().CorrectAnswer[1].toText(), code[i]) << typed[i];
    }
}

TEST(RunTest, GradesAndShowsTheResultLine) {
    // The grade is the score over the total weight, times 10: 2 of 3 shows 6.7, and 1.5 of 4,
    // which is 3.75, shows 3.7. "ROM" on weight 7 gives 3.5, plus 3 for the other question, so 6.5
    // of 10. A wrong answer of weight 4 gives -2. The extra space before a positive grade is the
    // place of the minus sign.
    const struct {
        const char* what;
        std::vector<Question> bank;
        // "0" leaves a choice question unanswered, so it adds to the total weight without changing
        // the score.
        std::vector<const char*> answers; // per question: a number, or a typed text
        const char* line;
    } cases[] = {
        {"7 of 10",
         {weighted(kChoice, 7), weighted(kChoice, 3)},
         {"2", "0"},
         "Risposte Esatte   1/ 2 --->   Voto =  7"},
        {"2 of 3",
         {weighted(kChoice, 2), weighted(kChoice, 1)},
         {"2", "0"},
         "Risposte Esatte   1/ 2 --->   Voto =  6.7"},
        {"6.5 of 10",
         {weighted(kOpen, 7), weighted(kChoice, 3)},
         {"ROM", "2"},
         "Risposte Esatte   2/ 2 --->   Voto =  6.5"},
        {"1.5 of 4",
         {weighted(kOpen, 3), weighted(kChoice, 1)},
         {"ROMA CAPITALE", "0"},
         "Risposte Esatte   1/ 2 --->   Voto =  3.7"},
        {"-2 of 10",
         {weighted(kChoice, 4), weighted(kChoice, 6)},
         {"3", "0"},
         "Risposte Esatte   0/ 2 --->   Voto = -2"},
        {"1 of 1", {weighted(kChoice, 1)}, {"2"}, "Risposte Esatte   1/ 1 --->   Voto =  10"},
        {"nothing to score",
         {weighted(kChoice, 0), weighted(kChoice, 0)},
         {"2", "2"},
         "Risposte Esatte   2/ 2 --->   Voto = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Classroom room;
        room.bank(c.bank);
        room.options({kUseWeights, kPenalize});
        // The old grade must not survive, above all in the last case, where the weights add up to
        // 0 and no grade can be worked out.
        room.state().Grade = NumText::number(9); // an earlier student's grade
        Student student(room);
        for (size_t i = 0; i < c.answers.size(); ++i)
            student.then(c.bank[i].answers.isEmpty() ? act::type(c.answers[i])
                                                     : act::number(c.answers[i]));
        student.sit();
        Allievo* a = room.allievo();
        EXPECT_EQ(a->label4()->text(), c.line);
        // Asks whether the label would show if its window did, because the window itself is hidden
        // again once the test is over.
        EXPECT_TRUE(a->label4()->isVisibleTo(a));
        EXPECT_TRUE(a->label3()->isVisibleTo(a));
        // The grade is empty exactly when the line ends with nothing after the equals sign: a
        // total weight of 0 gives no grade rather than 0, though both answers still count as
        // right.
        EXPECT_EQ(room.state().Grade.isEmpty(), QString(c.line).endsWith("= "));
    }
}

TEST(RunTest, RecordsTheResultByteForByte) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice, kOpen, kChoice});
    room.student(QStringLiteral("Rossi Mario"));
    SharedState& s = room.state();
    // The open question is recorded with given code 1, so looking up answer text 1 would find this
    // "7". The record must have an empty line there instead.
    s.AnswerText[2][1] = QStringLiteral("7"); // left there by another bank
    // Writes the heading of the file before the test, so that the record made at the end is
    // appended to it.
    ASSERT_TRUE(ResultsFile::start(room.app().results(), s));
    room.app().results().close(); // as a bank load or a record read leaves it

    room.ui().answers = {true};
    Student student(room);
    student.then(act::number("2")).then(act::type("milano")).then([](QWidget* w) {
        asForm(w)->fine()->click();
    });
    student.sit();

    // Each question takes five lines: text, answer text, weight, given and right answer. Numbers
    // have a space on each side and texts do not, so the bank's "2" stands bare while the code 5
    // set by scoring is " 5 ". One right of three gives the grade 3.3; the third question, on
    // screen at the end, is recorded as given 0.
    EXPECT_EQ(room.home.read("TEST/STORIA.RST"), QByteArray("3B\r\n"
                                                            "\r\n"
                                                            "141203\r\n"
                                                            "STORIA\r\n"
                                                            "Rossi Mario\r\n"
                                                            " 3 \r\n"
                                                            " 1 \r\n"
                                                            "1\r\n"
                                                            "3.3\r\n"
                                                            " 3 \r\n"
                                                            "Capitale d'Italia?\r\n"
                                                            "Roma\r\n"
                                                            " 1 \r\n"
                                                            " 2 \r\n"
                                                            "2\r\n"
                                                            "Capitale d'Italia? (scrivere)\r\n"
                                                            "\r\n"
                                                            " 1 \r\n"
                                                            " 1 \r\n"
                                                            " 5 \r\n"
                                                            "Capitale d'Italia?\r\n"
                                                            "\r\n"
                                                            " 1 \r\n"
                                                            " 0 \r\n"
                                                            "2\r\n"));
    EXPECT_TRUE(room.ui().messages().isEmpty());
    EXPECT_EQ(room.allievo()->label4()->text(), "Risposte Esatte   1/ 3 --->   Voto =  3.3");
}

// A right answer is given, so there is a result that could be recorded; with the option off, the
// file is neither created nor left open.
TEST(RunTest, WithoutResultsToFileNothingIsWritten) {
    Classroom room;
    room.options({});
    room.bank({kChoice});
    Student student(room);
    student.then(act::number("2"));
    student.sit();
    EXPECT_FALSE(room.home.exists("TEST/STORIA.RST"));
    EXPECT_FALSE(room.app().results().isOpen());
}

TEST(RunTest, TheUnlockPromptAsksUntilTheWordInAnyCase) {
    Classroom room;
    room.bank({kChoice});
    room.options({});
    MainForm* main = room.app().forms().mainForm();
    main->show();
    // Disabled beforehand so that the check at the end proves the test itself enables the button.
    main->resultsButton()->setEnabled(false);
    // The four replies are a cancelled prompt, an empty one, a wrong word and the right word in
    // mixed case. The first three must each bring the prompt back, as nothing but the word may
    // release the screen.
    room.ui().inputs = {std::nullopt, QString(), QStringLiteral("xy"), QStringLiteral("aB")};
    Student student(room);
    student.then(act::check([main](TestForm*) { EXPECT_FALSE(main->isVisible()); }, act::ok()));
    student.sit();
    int prompts = 0;
    for (const FakeUi::Call& c : room.ui().calls)
        prompts += c.kind == "input" && c.text == kPrompt && c.hidden;
    EXPECT_EQ(prompts, 4); // each one hiding what the teacher types
    // No reply left over means that the prompt stopped at the right word, not before it.
    EXPECT_TRUE(room.ui().inputs.empty());
    // Only the word typed wrong is told so.
    EXPECT_EQ(room.ui().messages().count(QStringLiteral("Parola di sblocco errata")), 1);
    // The main window, hidden while the student worked, comes back after the word is given, and
    // both the question form and the result window are gone.
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->resultsButton()->isEnabled());
    EXPECT_FALSE(room.form()->isVisible());
    EXPECT_FALSE(room.allievo()->isVisible());
}

TEST(RunTest, UnusableTimeLimitsStopTheTestBeforeItStarts) {
    Classroom room;
    room.bank({kChoice});
    room.options({kTimeControl});
    // The limit in seconds has to be a whole number; 2.5 makes the settings unusable although the
    // minutes are fine.
    room.state().MaxQuestionSeconds = NumText::number(2.5);
    room.state().MaxTestMinutes = NumText::number(15);
    // Called directly, without a scripted student: the form is not shown, so there would be
    // nothing for one to answer.
    Modulo::RunTest(room.app());
    ASSERT_EQ(room.ui().messages().size(), 1);
    EXPECT_TRUE(room.ui().messages().at(0).contains("Parametri"));
    EXPECT_FALSE(room.form()->isVisible());
}

TEST(RunTest, TheQuestionOnScreen) {
    Classroom room;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Saved with capitals, while the bank names it in lower case with a space at the end, so
    // finding it takes both trimming and a lookup that ignores case.
    ASSERT_TRUE(picture.save(room.home.path("TEST/IMG/Colosseo.PNG")));
    Question q3 = weighted(kChoice, 2);
    q3.image = QStringLiteral("colosseo.png ");
    room.bank({kOpen, kChoice, q3});
    room.state().MaxScore = NumText::number(30);
    // The third question is given number 12, so that its place in the test (3 of 3) and its own
    // number (12) can be told apart on the label.
    room.state().QuestionNumber[3] = NumText::number(12);
    room.options({kShowWeight});
    Student student(room);
    student
        .then(act::check(
            [](TestForm* f) {
                EXPECT_TRUE(f->text4()->isVisible());
                // The text box for an open answer takes the place of the first answer row, so the
                // two must not be visible together.
                EXPECT_EQ(f->text4()->geometry(), f->textDom(0)->geometry());
                EXPECT_EQ(f->focusWidget(), f->text4());
                for (int i = 0; i < TestForm::kRows; ++i)
                    EXPECT_FALSE(f->option1(i)->isVisible());
                EXPECT_FALSE(f->image1()->isVisible());
            },
            act::type("Roma")))
        .then(act::check(
            [](TestForm* f) {
                EXPECT_FALSE(f->text4()->isVisible());
                // The focus moves with the kind of question: to the text box for an open one, to
                // OK for a choice.
                EXPECT_EQ(f->focusWidget(), f->ok());
                for (int i = 0; i < TestForm::kRows; ++i) {
                    // Three answers fill rows 0 to 2; the rest, up to kRows, must be hidden, and
                    // no option may start out selected.
                    EXPECT_EQ(f->option1(i)->isVisible(), i < 3);
                    EXPECT_EQ(f->textDom(i)->isVisible(), i < 3);
                    EXPECT_EQ(f->label4(i)->isVisible(), i < 3);
                    EXPECT_FALSE(f->option1(i)->isChecked());
                }
                EXPECT_EQ(f->textDom(1)->toPlainText(), "Roma");
                EXPECT_TRUE(f->text1()->text().isEmpty());
            },
            act::choose(1)))
        .then(act::check(
            [](TestForm* f) {
                EXPECT_EQ(f->label16()->text(), "N. 3/ 3 - (12)");
                EXPECT_EQ(f->label8()->text(), "Peso: 2/ 30");
                EXPECT_EQ(f->label2()->text(), "Capitale d'Italia?");
                EXPECT_TRUE(f->image1()->isVisible());
                EXPECT_FALSE(f->image1()->pixmap().isNull());
                // Without feedback, neither the text nor the number of the right answer may appear
                // at any time.
                EXPECT_TRUE(f->label15()->text().isEmpty());
                EXPECT_TRUE(f->label6()->text().isEmpty());
            },
            act::choose(2)));
    student.sit();
    EXPECT_EQ(room.state().CorrectCount, 2);
}

// The options are read from the parameters window; closed with its close box,
// it comes back for the test showing the values in use, not every box clear.
TEST(RunTest, AParametersWindowClosedByItsCloseBoxTurnsNoOptionOff) {
    Classroom room;
    room.options({kWriteResults, kShowCorrect});
    room.bank({kChoice});
    room.student(QStringLiteral("Rossi Mario"));
    ASSERT_TRUE(ResultsFile::start(room.app().results(), room.state()));
    room.app().forms().parametri()->close();
    // deleteLater() takes effect when control returns to the event loop, which does not happen
    // here, so the pending deletion is carried out by hand. Without it the closed window would
    // still be found by the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(room.app().forms().find<Parametri>(), nullptr);

    Student student(room);
    student.then(act::choose(2))
        .then(
            act::check([](TestForm* f) { EXPECT_EQ(f->label14()->text(), "BRAVO!"); }, act::ok()));
    student.sit();
    // The record written and the verdict shown prove between them that both ticked options
    // outlived the window they were read from.
    EXPECT_EQ(room.state().WriteResults, 1);
    EXPECT_TRUE(room.home.read("TEST/STORIA.RST").contains("Rossi Mario\r\n"));
}

// The question on screen when the test ends was never scored: it is recorded
// as not answered, like the questions after it, and the results agree with
// the counts.
TEST(RunTest, ATestEndedEarlyRecordsTheQuestionOnScreenAsNotAnswered) {
    const struct {
        const char* what;
        Question second;
        // What the student does on the second question before leaving it with the exit button; OK
        // is not pressed.
        Student::Action onSecond;
        QByteArray secondLines; // answer text, weight, given, correct
    } cases[] = {
        {"open answer typed", kOpen,
         [](QWidget* w) {
             TestForm* f = asForm(w);
             // The open case expects " Roma " as the right answer: the bank text with its own
             // spaces, as the question was not scored and no code has replaced it.
             f->text4()->setText("Roma");
             f->fine()->click();
         },
         "\r\n 1 \r\n 0 \r\n Roma \r\n"},
        {"a number above the answers", kChoice,
         [](QWidget* w) {
             TestForm* f = asForm(w);
             // One more than the three answers, which would point at the leftover fourth text set
             // below.
             f->text1()->setText("4");
             f->fine()->click();
         },
         "\r\n 1 \r\n 0 \r\n2\r\n"},
        {"an answer chosen", kChoice,
         [](QWidget* w) {
             TestForm* f = asForm(w);
             f->option1(1)->click();
             f->fine()->click();
         },
         "\r\n 1 \r\n 0 \r\n2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Classroom room;
        room.options({kWriteResults});
        room.bank({kChoice, c.second});
        room.student(QStringLiteral("Rossi"));
        SharedState& s = room.state();
        // Two leftovers for two mistakes: text 4 would be picked by the number above the answers,
        // text 1 by the code of an open answer. Neither may reach the file.
        s.AnswerText[2][4] = QStringLiteral("Torino"); // left there by an earlier bank
        s.AnswerText[2][1] = QStringLiteral("Torino");
        if (c.second.answers.isEmpty())
            s.AnswerCount[2] = NumText::int16(0);
        room.ui().answers = {true};
        Student student(room);
        student.then(act::choose(2)).then(c.onSecond);
        student.sit();

        EXPECT_EQ(s.CorrectCount, 1);
        EXPECT_EQ(s.GivenAnswer[2], 0);
        const QByteArray file = room.home.read("TEST/STORIA.RST");
        // The record ends with the second question, so comparing the end of the file checks all of
        // its lines without repeating the heading.
        EXPECT_TRUE(file.endsWith(c.second.text.toUtf8() + "\r\n" + c.secondLines))
            << file.toStdString();
        EXPECT_FALSE(file.contains("Torino"));

        // "&Risultati": one right of two, grade 5, the second question not right.
        Risultati* r = room.app().forms().risultati();
        EXPECT_EQ(child<QLineEdit>(r, "Text6")->text(), "1");
        EXPECT_EQ(child<QLineEdit>(r, "Text8")->text(), "2");
        EXPECT_EQ(child<QLineEdit>(r, "Text7")->text(), "5");
        auto* grid = child<FlexGrid>(r, "Grid1");
        // The first question's figures stand in row 2 and the second's in row 5; the row count
        // makes sure both exist before their cells are read.
        ASSERT_EQ(grid->rowCount(), 1 + 3 + 2);
        EXPECT_EQ(grid->text(2, 3), "1"); // the first question's points
        EXPECT_EQ(grid->text(5, 2), "");  // no given answer
        EXPECT_EQ(grid->text(5, 3), "");  // no points
        EXPECT_EQ(grid->text(5, 4), "");  // no answer text
    }
}

// An open question keeps its bank text from one test to the next: the second
// student is judged against it, and a test ended early records it for the
// questions it never reached, not the code the first student left.
TEST(RunTest, TheSecondTestOnALoadedBankStartsWithTheBankTexts) {
    Classroom room;
    room.options({kWriteResults});
    const Question paris{QStringLiteral("Capitale di Francia?"), {}, QStringLiteral("Parigi")};
    room.bank({kOpen, paris, paris});
    SharedState& s = room.state();
    ASSERT_TRUE(ResultsFile::start(room.app().results(), s));

    room.student(QStringLiteral("Primo"));
    {
        Student first(room);
        first.then(act::type("roma")).then(act::type("londra")).then(act::type("parigi"));
        first.sit();
    }
    ASSERT_EQ(s.CorrectCount, 2);
    // Confirms that the first student really left a code in place of the bank text; without it the
    // second half would prove nothing.
    ASSERT_EQ(s.CorrectAnswer[3].toText(), "1");
    // The length of the file after the first record lets the second be compared alone. It begins
    // with the student's name, so it also shows that the heading is not written again.
    const qsizetype firstEnd = room.home.read("TEST/STORIA.RST").size();

    room.student(QStringLiteral("Secondo"));
    room.ui().answers = {true};
    {
        Student second(room);
        second.then(act::type("Roma")).then([](QWidget* w) { asForm(w)->fine()->click(); });
        second.sit();
    }
    EXPECT_EQ(s.CorrectCount, 1);
    // The first question, judged again, is recorded with the code 1, while the second, left on
    // screen, and the third, not reached, have the bank's "Parigi" and given 0. One right of three
    // gives 3.3.
    EXPECT_EQ(room.home.read("TEST/STORIA.RST").mid(firstEnd),
              QByteArray("Secondo\r\n"
                         " 3 \r\n"
                         " 1 \r\n"
                         "1\r\n"
                         "3.3\r\n"
                         " 3 \r\n"
                         "Capitale d'Italia? (scrivere)\r\n"
                         "\r\n"
                         " 1 \r\n"
                         " 1 \r\n"
                         " 1 \r\n"
                         "Capitale di Francia?\r\n"
                         "\r\n"
                         " 1 \r\n"
                         " 0 \r\n"
                         "Parigi\r\n"
                         "Capitale di Francia?\r\n"
                         "\r\n"
                         " 1 \r\n"
                         " 0 \r\n"
                         "Parigi\r\n"));
}

// A record of another bank read back for review leaves the set-up's test in
// charge: "&Test" asks the set-up's bank again and records in its results
// file; the file the record came from is left as it was.
TEST(RunTest, ATestAfterAnotherBanksRecordWasReadGoesToTheSetUpsBank) {
    Classroom room;
    room.options({kWriteResults});
    SharedState& s = room.state();
    s.WriteResults = 1;
    room.home.write("TEST/STORIA.XLS", bankFile(2));
    setUp(room, QStringLiteral("STORIA"), QString());
    // A complete results file of another bank, with one student's record of two questions, written
    // by hand so that it can be compared byte for byte at the end.
    const QByteArray earlier = "2A\r\n\r\n101226\r\nGEOGRAFIA\r\n"
                               "Bianchi\r\n 2 \r\n 1 \r\n1\r\n5\r\n 2 \r\n"
                               "Fiume piu lungo?\r\nPo\r\n 1 \r\n 1 \r\n 1 \r\n"
                               "Monte piu alto?\r\nCervino\r\n 1 \r\n 2 \r\n 3 \r\n";
    room.home.write("TEST/GEOGRAFIA.RST", earlier);
    // The name of the file and the position of the record, counted from 1, tell the read below
    // what to load.
    s.ResultsFile = NumText::text(QStringLiteral("GEOGRAFIA"));
    s.ResultIndex = NumText::int16(1);
    ASSERT_EQ(ResultsFile::LeggeAllievo(room.app().results(), s).record, 1);
    // Reading the record has replaced the test's name in the state. This is the condition the case
    // needs: from here the state speaks of one bank and the set-up of another.
    ASSERT_EQ(s.TestName, "GEOGRAFIA");

    room.student(QStringLiteral("Verdi"));
    Student student(room);
    // Both questions have 2 as the right answer, so the first is right and the second wrong, which
    // gives the 2 questions and 1 right expected in the record.
    student.then(act::number("2")).then(act::number("1"));
    student.sit();

    // A record added to the wrong file, or a heading written again, would show here as a
    // difference.
    EXPECT_EQ(room.home.read("TEST/GEOGRAFIA.RST"), earlier);
    const QByteArray storia = room.home.read("TEST/STORIA.RST");
    EXPECT_TRUE(storia.startsWith("3B\r\n\r\n")) << storia.constData();
    EXPECT_TRUE(storia.contains("\r\nSTORIA\r\nVerdi\r\n 2 \r\n 1 \r\n")) << storia.constData();
    // The text of the answer given, "b 1" for 2 and "a 2" for 1, comes from the set-up's bank, so
    // the questions themselves were loaded again and not just the name.
    EXPECT_TRUE(storia.contains("Domanda 1\r\nb 1\r\n 1 \r\n 2 \r\n2\r\n")) << storia.constData();
    EXPECT_TRUE(storia.contains("Domanda 2\r\na 2\r\n 1 \r\n 1 \r\n2\r\n")) << storia.constData();
    EXPECT_EQ(s.TestName, "STORIA");
}
