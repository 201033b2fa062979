/*
 * Drives the real windows of a test sitting against a temporary program folder and checks what
 * they show, what they leave in the shared state and what reaches the results file. The narrower
 * tests build a TestHome, fetch a window from the form registry, write state or type text, click
 * and read back. The last one uses Classroom for a ready test and a scripted Student, who acts
 * from inside the modal displays while the main window runs the test.
 */
#include "classroom.h"

#include "app/ui/layout.h"
#include "app/ui/mainform.h"
#include "testrun/resultsfile.h"
#include "testrun/ui/immform.h"
#include "testrun/ui/suggform.h"

#include <QLabel>
#include <QTest>
#include <QTextEdit>

TEST(Allievo, StartsAsAllievoAndConfirmsTheNameAsTyped) {
    TestHome t;
    App& app = t.app();
    MainForm* main = app.forms().mainForm();
    Allievo* a = app.forms().allievo();
    EXPECT_EQ(a->windowTitle(), "Dati Allievo");
    EXPECT_EQ(a->text2()->text(), "Allievo");
    EXPECT_EQ(app.state().StudentName, "Allievo");
    // isVisibleTo asks whether the label would show if its window did. The window is not up yet,
    // so isVisible would be false even for a label that was not hidden.
    EXPECT_FALSE(a->label3()->isVisibleTo(a));
    EXPECT_FALSE(child<QLineEdit>(a, "Text1")->isVisibleTo(a));

    // Confirming marks the student as entered in both passes, but the test button becomes enabled
    // only when a test is loaded as well.
    for (int loaded : {0, 1}) {
        app.state().TestLoaded = NumText::int16(qint16(loaded));
        a->show();
        // The outer spaces show that the name is not trimmed on its way to the state or to the
        // test window.
        a->text2()->setText(QStringLiteral(" Rossi Mario "));
        EXPECT_EQ(app.state().StudentName, " Rossi Mario ");
        a->command1()->click();
        EXPECT_FALSE(a->isVisible());
        EXPECT_TRUE(app.state().StudentEntered.equals(1));
        EXPECT_EQ(main->testButton()->isEnabled(), loaded == 1);
        EXPECT_EQ(app.forms().testForm()->label7()->text(), " Rossi Mario ");
    }
}

TEST(Allievo, TheCloseBoxKeepsTheNameTyped) {
    TestHome t;
    App& app = t.app();
    Allievo* a = app.forms().allievo();
    // Puts a result on the window first, so that the two label checks below show that reopening it
    // from the main form hides the old result.
    a->showResult(QStringLiteral("Risposte Esatte   1/ 1 --->   Voto =  10"));
    app.forms().mainForm()->command2Click(); // "&Allievo"
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->label3()->isVisible());
    EXPECT_FALSE(a->label4()->isVisible());
    EXPECT_EQ(a->focusWidget(), a->command1());
    a->text2()->setText(QStringLiteral("Bianchi Anna"));
    a->close();
    // A window that deletes itself on close does so through a posted event. Delivering such events
    // now means the lookup below would miss a window that had been destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.forms().find<Allievo>(), a);
    EXPECT_EQ(app.forms().allievo()->text2()->text(), "Bianchi Anna");
    EXPECT_EQ(app.state().StudentName, "Bianchi Anna");
}

TEST(MainForm, TestDoesNotStartWithoutAnUnlockWord) {
    TestHome t;
    App& app = t.app();
    // A loaded test and one question are in place, so the unlock word is what is lacking. TestHome
    // is used directly because Classroom sets a word in its constructor.
    app.state().TestLoaded = NumText::int16(1);
    app.state().QuestionCount = 1;
    app.forms().mainForm()->command3Click();
    ASSERT_EQ(t.ui().messages().size(), 1);
    const QString m = t.ui().messages().at(0);
    EXPECT_TRUE(m.contains("verifex --home \"" + t.home() + "\" --set-unlock-word"))
        << m.toStdString();
    EXPECT_EQ(app.forms().find<TestForm>(), nullptr);
}

TEST(SuggForm, OnlyAnEmptyHintBecomesNessunSuggerimento) {
    TestHome t;
    App& app = t.app();
    app.state().CurrentQuestion = 2;
    SuggForm* w = app.forms().suggForm();
    EXPECT_EQ(w->windowTitle(), "SUGGERIMENTI");
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(),
              "Il suggerimento abbassa il punteggio della domanda");
    // A null shown means the hint itself is expected. Three blanks are not empty, so they stay as
    // they are.
    const struct {
        const char* hint;
        const char* shown;
    } cases[] = {{"", "NESSUN SUGGERIMENTO"}, {"   ", "   "}, {"Pensa al Colosseo", nullptr}};
    for (const auto& c : cases) {
        const QString shown = c.shown ? c.shown : c.hint;
        app.state().HintText[2] = c.hint;
        w->show();
        EXPECT_EQ(w->rtb1()->toPlainText(), shown);
        // The replacement text is also written back to the state, not just displayed.
        EXPECT_EQ(app.state().HintText[2], shown);
        child<QPushButton>(w, "Command1")->click();
        EXPECT_FALSE(w->isVisible());
    }
}

TEST(ImmForm, ThePictureFollowsTheWindowAndItsQuestion) {
    TestHome t;
    App& app = t.app();
    SharedState& s = app.state();
    s.TestDir = t.path("TEST/");
    QDir().mkpath(t.path("TEST/IMG"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Saved as Mappa.PNG but named mappa.png by question 1, so on a case-sensitive file system the
    // picture is found only if the lookup ignores case.
    ASSERT_TRUE(picture.save(t.path("TEST/IMG/Mappa.PNG")));
    s.ImageFile[1] = QStringLiteral("mappa.png");
    s.ImageFile[2] = QStringLiteral("  ");
    s.ImageFile[3] = QStringLiteral("manca.png");

    ImmForm* w = app.forms().immForm();
    EXPECT_EQ(w->windowTitle(), "Immagine");
    EXPECT_EQ(w->image1()->geometry(), layout::rect(240, 240, 4215, 2295));
    // The order matters: question 2 has a picture only because question 1 has just loaded one,
    // while the missing file of question 3 clears it.
    const struct {
        int question;
        bool picture;
    } shows[] = {{1, true}, {2, true}, {3, false}}; // a blank name keeps what was shown
    for (const auto& c : shows) {
        s.CurrentQuestion = qint16(c.question);
        w->show();
        EXPECT_EQ(!w->image1()->pixmap().isNull(), c.picture) << c.question;
        w->command1()->click();
        EXPECT_FALSE(w->isVisible());
    }

    // The picture is whole at every size: "OK" sits in its own row below it,
    // inside the window, and the picture takes whatever the window gains.
    EXPECT_EQ(w->command1()->y(), layout::px(2640));
    // Both baselines must be read before the first resize, since growth is measured against them.
    const QSize start = w->size();
    const QRect startPicture = w->image1()->geometry();
    const struct { int w, h; } sizes[] = {{600, 450}, {312, 217}, {300, 200}, {90, 60}, {20, 20}};
    // Qt holds back the resize event of a hidden widget until it is shown, so the window must be
    // up for the geometry to follow each resize at once.
    w->show();
    for (const auto& c : sizes) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        w->resize(c.w, c.h);
        const QRect picture = w->image1()->geometry();
        const QRect ok = w->command1()->geometry();
        EXPECT_LT(picture.bottom(), ok.top());
        EXPECT_FALSE(picture.intersects(ok));
        // QRect::bottom is the last row inside the rectangle: in a window 200 high the lowest
        // allowed value is 199.
        EXPECT_LE(ok.bottom(), w->height() - 1);
        EXPECT_GE(ok.top(), 0);
        EXPECT_GE(picture.width(), 0);
        EXPECT_GE(picture.height(), 0);
        // Exact growth is checked only when neither side is below the starting size; smaller sizes
        // need only keep the button inside and the picture from overlapping it or going negative.
        if (c.w >= start.width() && c.h >= start.height()) {
            EXPECT_EQ(picture.width() - startPicture.width(), c.w - start.width());
            EXPECT_EQ(picture.height() - startPicture.height(), c.h - start.height());
            EXPECT_EQ(ok.center().x(), picture.center().x());
        }
    }
}

// Set-up done, the student types the name, "&Test", answers by digit and by
// typing, Enter everywhere; the record reaches the results file.
TEST(Keyboard, AWholeTestSatWithTheKeyboardAlone) {
    Classroom room;
    room.options({kWriteResults, kShowCorrect});
    // The first question offers three answers and expects number 2, Roma. The second has no
    // answers, which makes it an open question.
    room.bank({{QStringLiteral("Capitale d'Italia?"),
                {QStringLiteral("Milano"), QStringLiteral("Roma"), QStringLiteral("Napoli")},
                QStringLiteral("2")},
               {QStringLiteral("Capitale di Francia?"), {}, QStringLiteral("Parigi")}});
    SharedState& s = room.state();
    ASSERT_TRUE(ResultsFile::start(room.app().results(), s));
    MainForm* main = room.app().forms().mainForm();
    main->testButton()->setEnabled(true); // as the set-up leaves it
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));

    // Keys go to whatever holds the focus, so the test also depends on each window putting the
    // focus in the right place.
    auto key = [](QWidget* w, int k) { QTest::keyClick(w->focusWidget(), Qt::Key(k)); };

    // A mnemonic clicks its button a moment after the key.
    QTest::keyClick(main, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(room.app().forms().find<Allievo>() &&
                room.app().forms().find<Allievo>()->isVisible());
    Allievo* a = room.allievo();
    ASSERT_TRUE(QTest::qWaitForWindowActive(a));
    // The window opens with the focus on its button. Tabbing into a line edit selects its text, so
    // the typed name replaces the old one instead of being added to it.
    key(a, Qt::Key_Tab);
    ASSERT_EQ(a->focusWidget(), a->text2());
    QTest::keyClicks(a->focusWidget(), QStringLiteral("Verdi Luca"));
    key(a, Qt::Key_Return);
    QTRY_VERIFY(!a->isVisible());
    EXPECT_EQ(s.StudentName, "Verdi Luca");

    // One action per modal display: question 1, its feedback, question 2, its feedback, then the
    // student window with the result. The feedback steps are there because kShowCorrect is
    // checked.
    Student student(room);
    student
        .then([&](QWidget* w) {
            key(w, Qt::Key_2);
            key(w, Qt::Key_Return);
        })
        .then([&](QWidget* w) { key(w, Qt::Key_Return); })
        .then([&](QWidget* w) {
            // Lower case on purpose: the expected answer is "Parigi", and the count of 2 below
            // requires this one to be accepted.
            QTest::keyClicks(w->focusWidget(), QStringLiteral("parigi"));
            key(w, Qt::Key_Return);
        })
        .then([&](QWidget* w) { key(w, Qt::Key_Return); })
        .then([&](QWidget* w) {
            ASSERT_EQ(w, a);
            key(w, Qt::Key_Return);
        });
    // Student::sit would queue the word itself, but here the test is started from the keyboard, so
    // it must be queued by hand.
    room.ui().inputs.push_back(QStringLiteral("ab")); // typed at the unlock prompt
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // Must come before the key that starts the test, so that the script is already waiting when
    // the first modal display opens.
    student.arm();
    // Disabled so that its becoming enabled again can serve as the sign that the test has ended.
    main->resultsButton()->setEnabled(false);
    QTest::keyClick(main, Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(main->resultsButton()->isEnabled(), 20000);

    EXPECT_EQ(s.CorrectCount, 2);
    EXPECT_EQ(a->label4()->text(), "Risposte Esatte   2/ 2 --->   Voto =  10");
    const QByteArray file = room.home.read("TEST/STORIA.RST");
    EXPECT_TRUE(
        file.startsWith("3B\r\n\r\n141203\r\nSTORIA\r\nVerdi Luca\r\n 2 \r\n 2 \r\n2\r\n10\r\n"))
        << file.toStdString();
    // Four heading lines, six for the student's record and five for each of the two questions: 20
    // line ends in all.
    EXPECT_EQ(file.count("\r\n"), 4 + 6 + 5 * 2);
    EXPECT_TRUE(main->isVisible());
}
