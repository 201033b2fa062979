/*
 * Drives the test window through its controls, keys and handlers and checks that the window and
 * the shared state agree. An answer given in any of several ways ends up in GivenAnswer, and the
 * option buttons, the number box and the answer label must follow it. Each test builds its own
 * Classroom, so options and answers do not leak between tests. Windows that open modally block the
 * caller, so the action to perform in them is registered with whenModal before the click that
 * opens them. Timer ticks are made by calling the handler directly, which keeps the tests
 * independent of real time.
 */
#include "classroom.h"

#include "app/ui/layout.h"
#include "app/ui/modal.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>

namespace {

// The test window on question 1, a three-answer question, as the driver leaves it.
struct OnQuestion {
    Classroom room;
    TestForm* f = nullptr;

    // The bank and CurrentQuestion are set before the window is shown. Only the first three rows
    // are made visible, which leaves a hidden fourth row for the tests to probe.
    OnQuestion() {
        room.bank({{QStringLiteral("Capitale d'Italia?"),
                    {QStringLiteral("Milano"), QStringLiteral("Roma"), QStringLiteral("Napoli")},
                    QStringLiteral("2")}});
        room.state().CurrentQuestion = 1;
        f = room.form();
        for (int i = 0; i < TestForm::kRows; ++i)
            f->setRowVisible(i, i < 3);
        f->show();
    }
    // The body of the destructor runs before the room is destroyed, so the window is hidden while
    // the application behind it still exists.
    ~OnQuestion() { f->hide(); }

    // Gives the answer number counted from 1, or 0 when no option is checked, so it compares
    // directly with GivenAnswer. Hidden rows are looked at too.
    int checked() const {
        for (int i = 0; i < TestForm::kRows; ++i)
            if (f->option1(i)->isChecked())
                return i + 1;
        return 0;
    }
};

} // namespace

TEST(TestForm, HasItsControlsWhereTheyBelong) {
    Classroom room;
    TestForm* f = room.form();
    EXPECT_EQ(f->windowTitle(), "TEST");
    EXPECT_EQ(f->size(), layout::rect(0, 0, 9045, 7005).size());
    const struct {
        const char* name;
        QRect twips;
        // Null means that the caption is not checked. A row with a caption must name a label or a
        // push button, since the lookup below knows only those two.
        const char* caption;
    } controls[] = {
        {"Label1", {3120, 0, 1332, 372}, "Domanda"},
        {"Imm", {960, 1920, 735, 375}, "Immag"},
        {"Sug", {6240, 1920, 975, 375}, "Sugg"},
        {"Fine", {7440, 1920, 1095, 372}, "&F I N E"},
        {"Label3", {3360, 1920, 2535, 375}, "Risposte Possibili"},
        {"Label4(2)", {120, 3840, 495, 375}, "3"},
        {"Option1(4)", {600, 5280, 252, 252}, nullptr},
        {"TextDom(1)", {960, 3120, 7575, 495}, nullptr},
        {"OK", {600, 6360, 972, 492}, "&OK"},
        {"Label9", {8640, 1560, 375, 255}, "min"},
        {"Label10", {8640, 5880, 375, 255}, "sec"},
        {"Text5", {8640, 6360, 255, 492}, nullptr},
    };
    for (const auto& c : controls) {
        auto* w = child<QWidget>(f, c.name);
        ASSERT_TRUE(w);
        const QRect r = c.twips;
        // The table is in twips, and the expected place goes through the same conversion as the
        // layout, so the check does not depend on the pixel size.
        EXPECT_EQ(w->geometry(), layout::rect(r.x(), r.y(), r.width(), r.height())) << c.name;
        if (c.caption) {
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                          : qobject_cast<QPushButton*>(w)->text();
            EXPECT_EQ(text, c.caption) << c.name;
        }
    }
    EXPECT_EQ(f->textDom(0)->toPlainText(), "Testo Domanda\n");
    // The question and the right answer come from the bank: never markup.
    EXPECT_EQ(f->label2()->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QLabel>(f, "Label15")->textFormat(), Qt::PlainText);
    // In milliseconds: one second for the question clock and one minute for the test clock. Both
    // must be idle until a test runs.
    EXPECT_EQ(f->timer1()->interval(), 1000);
    EXPECT_EQ(f->timer2()->interval(), 60000);
    EXPECT_FALSE(f->timer1()->isActive());
    // The window has not been shown, so isVisible would be false for every child. isVisibleTo
    // tells whether the control would appear along with its window.
    EXPECT_FALSE(f->prec()->isVisibleTo(f));
    for (QWidget* w : {static_cast<QWidget*>(f->progressBar1()), static_cast<QWidget*>(f->text2()),
                       static_cast<QWidget*>(f->text4())})
        EXPECT_FALSE(w->isVisibleTo(f));
}

TEST(TestForm, EveryWayOfAnsweringKeepsTheControlsInStep) {
    OnQuestion t;
    TestForm* f = t.f;
    // A reference into the state, so each check below reads the value as it is at that moment.
    const qint16& given = t.room.state().GivenAnswer[1];

    // A text edit receives its mouse events through its viewport, so the click goes there. Index 2
    // is the third answer.
    QTest::mouseClick(f->textDom(2)->viewport(), Qt::LeftButton);
    EXPECT_EQ(given, 3);
    EXPECT_EQ(t.checked(), 3);
    EXPECT_EQ(f->text1()->text(), "3");
    EXPECT_EQ(f->label15()->text(), "Napoli");

    f->option1(0)->click();
    EXPECT_EQ(given, 1);
    EXPECT_EQ(f->text1()->text(), "1");
    EXPECT_EQ(f->label15()->text(), "Milano");

    // The box takes the number at the start of the text: 2.5 gives 2 and 3abc gives 3, while text
    // without a number gives 0. Values beyond qint16 stop at 32767 or -32768. The rows run in
    // sequence, so the 0 after the 2 also proves that an earlier choice is unchecked.
    const struct {
        const char* typed;
        qint16 given;
        // A number without a row leaves every option unchecked, although the number itself is
        // still stored.
        int row;
        const char* label15;
    } typed[] = {
        {"2", 2, 2, "Roma"},   {"0", 0, 0, ""},
        {"4", 4, 4, ""}, // the hidden fourth row
        {"2.5", 2, 2, "Roma"}, {" 3abc", 3, 3, "Napoli"},
        {"abc", 0, 0, ""},     {"99999", 32767, 0, ""},
        {"-7", -7, 0, ""},     {"-99999", -32768, 0, ""},
        {"1e9", 32767, 0, ""}, {"", 0, 0, ""},
    };
    for (const auto& c : typed) {
        f->text1()->setText(c.typed);
        EXPECT_EQ(given, c.given) << c.typed;
        EXPECT_EQ(t.checked(), c.row) << c.typed;
        EXPECT_EQ(f->label15()->text(), c.label15) << c.typed;
    }

    // Digit keys on OK: only the numbers of this question's answers.
    const struct {
        Qt::Key key;
        qint16 given;
    } keys[] = {{Qt::Key_2, 2}, {Qt::Key_4, 2}, {Qt::Key_0, 2}, {Qt::Key_A, 2}, {Qt::Key_3, 3}};
    // The keys also build on each other: after 2, the refused 4, 0 and A must leave 2 in place.
    // The number box accepts 4 for this same question, the keys do not.
    for (const auto& k : keys) {
        QTest::keyClick(f->ok(), k.key);
        EXPECT_EQ(given, k.given) << k.key;
        EXPECT_EQ(t.checked(), k.given) << k.key;
        EXPECT_EQ(f->text1()->text(), QString::number(k.given)) << k.key;
    }
}

TEST(TestForm, TheHintQuestionDecidesWhetherTheHintIsShown) {
    OnQuestion t;
    t.room.state().HintText[1] = QStringLiteral("Pensa al Colosseo");
    // One reply for each click: the first refuses the hint, the second accepts it.
    t.room.ui().answers = {false, true};
    t.f->sugClick();
    EXPECT_FALSE(t.room.state().HintUsed.toBool());
    EXPECT_EQ(t.room.ui().calls.at(0).text,
              "La visualizzazione del suggerimento abbassa il punteggio della risposta");
    QString shown;
    // Registered only now, because the refused hint opened no window. The text is read before the
    // button closes it.
    whenModal([&](QWidget* w) {
        shown = child<QTextEdit>(w, "RTB1")->toPlainText();
        child<QPushButton>(w, "Command1")->click();
    });
    t.f->sugClick();
    EXPECT_TRUE(t.room.state().HintUsed.toBool());
    EXPECT_EQ(shown, "Pensa al Colosseo");
}

TEST(TestForm, TheWeightLineIsShownOrNotAsAtItsFirstLoad) {
    for (int showWeight : {0, 1}) {
        Classroom room;
        room.options(showWeight ? std::vector<int>{kShowWeight} : std::vector<int>{});
        TestForm* f = room.form();
        // The option is turned round after the form exists and before it is shown, so a form that
        // read it again on showing would fail here.
        room.options(showWeight ? std::vector<int>{} : std::vector<int>{kShowWeight});
        f->show();
        EXPECT_EQ(f->label8()->isVisible(), showWeight == 1);
        f->hide();
    }
}

TEST(TestForm, TheParametersOkSetsUpTheTimeDisplay) {
    Classroom room;
    Parametri* p = room.app().forms().parametri();
    room.options({kTimeControl});
    // Text1 holds the minutes of the whole test and ends up as the maximum of progressBar2; Text2
    // holds the seconds per question and goes to progressBar1.
    child<QLineEdit>(p, "Text1")->setText("20");
    child<QLineEdit>(p, "Text2")->setText("90");
    p->command1Click();
    TestForm* f = room.form();
    EXPECT_EQ(f->progressBar1()->maximum(), 90);
    EXPECT_EQ(f->progressBar2()->maximum(), 20);
    for (QWidget* w :
         std::initializer_list<QWidget*>{f->progressBar1(), f->progressBar2(), f->text2(),
                                         f->text3(), f->label9(), f->label10()}) {
        EXPECT_TRUE(w->isVisibleTo(f)) << w->objectName().toStdString();
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    // No test runs: nothing is timed, so no end of test can be asked for later.
    EXPECT_FALSE(f->timer1()->isActive());
    EXPECT_FALSE(f->timer2()->isActive());

    // The limits stay typed in; switching the option off is enough to hide the time display.
    room.options({});
    p->show();
    p->command1Click();
    for (QWidget* w :
         std::initializer_list<QWidget*>{f->progressBar1(), f->progressBar2(), f->text2(),
                                         f->text3(), f->label9(), f->label10()})
        EXPECT_FALSE(w->isVisibleTo(f)) << w->objectName().toStdString();
    EXPECT_FALSE(f->progressBar1()->isEnabled());
}

TEST(TestForm, TheQuestionTimerCountsSecondsUpToTheLimit) {
    OnQuestion t;
    TestForm* f = t.f;
    t.room.state().TimeControl = 1;
    t.room.state().MaxQuestionSeconds = NumText::number(120);
    t.room.state().MaxTestMinutes = NumText::number(15);
    f->setTestRunning(true);
    f->setTimeControl(true);
    f->resetQuestionTime();
    // The fixture showed the window before time control was on. Hiding and showing it again makes
    // the clock start under the new settings.
    f->hide();
    f->show();
    EXPECT_TRUE(f->timer1()->isActive());
    // The real timer is stopped so that no tick of its own slips in among the counted ones.
    f->timer1()->stop();
    // With a limit of 120, ticks 1 to 119 only count. The 120th, made below, sets QuestionTimeUp
    // and hides the window.
    for (int s = 1; s < 120; ++s) {
        f->timer1Timer();
        ASSERT_EQ(f->text2()->text(), QString::number(s));
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(t.room.state().QuestionTimeUp.toBool());
    // Started again so that the last tick can be seen to stop it.
    f->timer1()->start();
    f->timer1Timer();
    EXPECT_EQ(f->text2()->text(), "120");
    EXPECT_TRUE(t.room.state().QuestionTimeUp.toBool());
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->timer1()->isActive());

    // Shown again with the time over (the feedback display), nothing is left to count.
    f->show();
    // Only the question's clock is spent. The test's clock keeps running until
    // setTestRunning(false).
    EXPECT_FALSE(f->timer1()->isActive());
    EXPECT_TRUE(f->timer2()->isActive());
    f->setTestRunning(false);
    EXPECT_FALSE(f->timer2()->isActive());
}

// A hidden window means that the question is over, so a close that went through would pass it
// without an answer.
TEST(TestForm, NeitherTheCloseBoxNorEscapeLeavesAQuestion) {
    OnQuestion t;
    t.f->close();
    QTest::keyClick(t.f, Qt::Key_Escape);
    EXPECT_TRUE(t.f->isVisible());
}

// Back from the hint or the picture, a digit answers and Enter confirms: the
// keys must not stay on the button that opened the window.
TEST(TestForm, TheKeysAnswerAgainAfterTheHintOrThePicture) {
    const struct {
        const char* what;
        bool open;
        bool picture; // else the hint button
        bool acceptHint;
    } cases[] = {
        {"hint shown", false, false, true},
        {"hint refused", false, false, false},
        {"picture of an open question", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnQuestion t;
        TestForm* f = t.f;
        // An answer count of 0 makes the question an open one, whose answer is typed in text4
        // instead of chosen from rows.
        if (c.open) {
            t.room.state().AnswerCount[1] = NumText::int16(0);
            f->showOpenAnswerBox();
        }
        t.room.ui().answers = {c.acceptHint};
        // A refused hint opens no window, so there is nothing to wait for in that case.
        if (c.picture || c.acceptHint)
            whenModal([](QWidget* w) {
                if (w)
                    child<QPushButton>(w, "Command1")->click();
            });
        QPushButton* opener = c.picture ? f->imm() : f->sug();
        // Calling click() does not move the focus by itself. Without this line the focus would
        // never be on the opener and the check below would prove nothing.
        opener->setFocus(); // reached with Tab
        opener->click();
        // focusWidget gives the child that would have the focus within this window, so the check
        // holds even if the desktop has not activated it.
        EXPECT_EQ(f->focusWidget(), c.open ? static_cast<QWidget*>(f->text4()) : f->ok());
    }
}

// A verdict or a number of points wider than its box is drawn smaller, not cut:
// a points box that scrolled showed ".5" for 1.5 and for -0.5.
TEST(TestForm, TheVerdictAndThePointsAreShownWhole) {
    Classroom room;
    TestForm* f = room.form();
    for (const char* verdict : {"BRAVO!", "ERRORE!"})
        EXPECT_LE(QFontMetricsF(f->label14()->font()).horizontalAdvance(verdict),
                  f->label14()->contentsRect().width() - 2 * TestForm::kVerdictMargin)
            << verdict;
    // Each verdict's colours read: black on the red of "ERRORE!" was 3.2 to 1.
    for (const QColor& colour : {QColor(0, 0xC0, 0), QColor(0xC0, 0, 0)}) {
        // No single choice of black or white serves both colours: on the green black gives about
        // 8.5 and white 2.5, on the red black gives 3.2 and white 6.5. The text colour has to
        // follow the background to reach 4.5.
        f->setVerdictColour(colour);
        const QPalette p = f->label14()->palette();
        EXPECT_EQ(p.color(QPalette::Window), colour);
        EXPECT_GE(TestForm::contrastRatio(p.color(QPalette::Window), p.color(QPalette::WindowText)),
                  4.5)
            << colour.name().toStdString();
    }
    EXPECT_NEAR(TestForm::contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    // Worked out, this red has a luminance of about 0.112 and black 0, so the ratio is 0.162 /
    // 0.05, about 3.2.
    EXPECT_NEAR(TestForm::contrastRatio(QColor(0xC0, 0, 0), Qt::black), 3.2, 0.1);
    for (const char* points : {"1", "10", "1.5", "-0.5", "-1"}) {
        f->text5()->setText(points);
        EXPECT_LE(QFontMetricsF(f->text5()->font()).horizontalAdvance(points), f->text5()->width())
            << points;
    }
    // Set after the wider texts, so it also shows that the font grows back once the text is short
    // again.
    f->text5()->setText("1");
    EXPECT_EQ(f->text5()->font().pointSizeF(), 12); // a digit keeps the box's own size
}

// A window made into an icon is not closed: the question stays open until a
// handler hides the window, or minimizing it would pass the question.
TEST(TestForm, MinimizingTheWindowDoesNotEndTheQuestion) {
    OnQuestion t;
    TestForm* f = t.f;
    // The fixture has already shown the window; it is hidden so that showModal can show it itself.
    f->hide();
    bool confirmed = false;
    whenModal([&](QWidget* w) {
        ASSERT_EQ(w, f);
        f->setWindowState(Qt::WindowMinimized);
        // The confirmation comes 100 ms after minimizing. If minimizing ended the modal loop,
        // showModal would return before that and confirmed would still be false.
        QTimer::singleShot(100, f, [&] {
            confirmed = true;
            f->okClick();
        });
    });
    showModal(f);
    EXPECT_TRUE(confirmed);
    // The delayed lambda writes to a local by reference, so it must have run before the test
    // returns, even when showModal came back early.
    QTest::qWait(200); // the confirmation has run either way
}
