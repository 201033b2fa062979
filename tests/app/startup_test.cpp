/*
 * Runs the program's start from the splash to the main window and checks what comes out of it: the
 * line in Verifex.ini, the shared state, the option boxes and the buttons. A test first prepares
 * its TestHome, then arms an action for the modal splash and calls startUp, which reads the
 * parameters only after the splash has been left. A missing or damaged file leads to defaults
 * being written; a usable one stays byte for byte as it was. The MainWindow tests go on from there
 * with closing, the master password and the accelerators.
 */
#include "app/configfile.h"
#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/frminit.h"
#include "app/ui/mainform.h"
#include "app/ui/master.h"
#include "app/ui/optionbox.h"
#include "app/ui/parametri.h"
#include "fulldisk.h"
#include "testhome.h"
#include "testrun/resultsstream.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QByteArray zone(const char* text) { return QByteArray(text).leftJustified(14, ' '); }

// The twelve flags and the minutes take 14 bytes each, the seconds are not padded. With the
// default limits that makes 13 * 14 + 5 + 2 = 189 bytes.
QByteArray line(std::initializer_list<const char*> values, const char* minutes = " 15 ",
                const char* seconds = " 120 ") {
    QByteArray out;
    for (const char* v : values)
        out += zone(v);
    return out + zone(minutes) + seconds + "\r\n";
}

// File order is not box order. Counting from 0, value 0 has no box, value 2 is box 0, value 4 box
// 3, value 7 box 6, value 8 box 10, value 9 box 7, value 10 box 8 and value 11 box 9. So the 1 at
// value 9 turns the sounds on.
const QByteArray kDefaultFile =
    line({" 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "});

// Starts the program, leaving the splash with its first button.
bool startPastSplash(TestHome& t) {
    whenModal([](QWidget* w) { child<QPushButton>(w, "Command1")->click(); });
    return t.app().forms().mainForm()->startUp();
}

// Read from the window rather than the state, as the two can differ after a recovery: see "option
// 3" in RecoveryTable.
QList<int> boxValues(App& app) {
    QList<int> out;
    for (int i = 0; i < Parametri::kOptions; ++i)
        out << app.forms().parametri()->box(i)->value();
    return out;
}

} // namespace

TEST(StartUp, FirstStartWritesTheDefaultsAndSetsTheWindow) {
    TestHome t;
    ASSERT_TRUE(startPastSplash(t));
    App& app = t.app();
    EXPECT_EQ(t.read("Verifex.ini"), kDefaultFile);
    EXPECT_EQ(kDefaultFile.size(), 189);
    EXPECT_EQ(boxValues(app), (QList<int>{1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0}));

    Parametri* p = app.forms().parametri();
    EXPECT_FALSE(p->isVisible());
    // The window is still hidden, so isVisibleTo asks whether the field would show along with it.
    // TimeControl is 0 by default, which keeps the time boxes away.
    EXPECT_FALSE(child<QLineEdit>(p, "Text1")->isVisibleTo(p));
    EXPECT_FALSE(child<QLabel>(p, "Label3")->isVisibleTo(p));

    MainForm* m = app.forms().mainForm();
    EXPECT_TRUE(m->isVisible());
    const struct {
        const char* name;
        bool visible;
        bool enabled;
    } buttons[] = {
        {"Command1", true, true},  {"Command2", true, true},  {"Command5", true, true},
        {"Command6", true, false}, {"Converti", false, true}, {"Mastercmd", false, true},
        {"Command3", true, false}, {"Command7", true, true},  {"Command4", true, true},
    };
    for (const auto& b : buttons) {
        auto* button = child<QPushButton>(m, b.name);
        EXPECT_EQ(button->isVisibleTo(m), b.visible) << b.name;
        EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
    }
    EXPECT_EQ(child<QPushButton>(m, "Command3")->text(), "&Test");
    EXPECT_EQ(m->windowTitle().left(15), "Gestione TEST  ");
    EXPECT_EQ(m->size(), QSize(490, 380));
    EXPECT_EQ(app.state().TestDir, t.home() + "TEST/");
    // No master password is set in this home, and that counts as master mode.
    EXPECT_TRUE(app.state().MasterMode.equals(1));
}

TEST(StartUp, EverySplashEndingContinuesButTheExitButton) {
    const struct {
        const char* name;
        std::function<void(FrmInit*)> act;
        // Tells the endings that delete the splash from those that only hide it and leave its
        // timer running.
        bool destroyed;
    } endings[] = {
        {"first button", [](FrmInit* s) { child<QPushButton>(s, "Command1")->click(); }, true},
        {"character key", [](FrmInit* s) { QTest::keyClick(s, Qt::Key_X); }, false},
        {"Enter", [](FrmInit* s) { QTest::keyClick(s, Qt::Key_Return); }, false},
        {"Esc", [](FrmInit* s) { QTest::keyClick(s, Qt::Key_Escape); }, false},
        {"space on a button",
         [](FrmInit* s) { QTest::keyClick(child<QPushButton>(s, "Command2"), Qt::Key_Space); },
         false},
        {"frame click",
         [](FrmInit* s) { QTest::mouseClick(child<QWidget>(s, "Frame1"), Qt::LeftButton); }, false},
        {"timer", [](FrmInit* s) { s->timer1Timer(); }, true},
    };
    // "space on a button" sends the key to Command2, which ends the program when clicked; the key
    // must only dismiss the splash.
    for (const auto& e : endings) {
        TestHome t;
        QPointer<FrmInit> splash;
        whenModal([&](QWidget* w) {
            splash = qobject_cast<FrmInit*>(w);
            ASSERT_TRUE(splash);
            EXPECT_EQ(splash->windowTitle(), "Informazioni su VERIFEX");
            EXPECT_TRUE(splash->timer1()->isActive());
            EXPECT_EQ(splash->timer1()->interval(), 30000);
            e.act(splash);
        });
        ASSERT_TRUE(t.app().forms().mainForm()->startUp()) << e.name;
        EXPECT_EQ(t.endCount(), 0) << e.name;
        EXPECT_TRUE(t.exists("Verifex.ini")) << e.name;
        // deleteLater needs an event loop to take effect and none runs here, so the pending
        // deletions are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(splash.isNull(), e.destroyed) << e.name;
        if (splash) {
            // A hidden splash still times out later, quietly.
            EXPECT_FALSE(splash->isVisible());
            EXPECT_TRUE(splash->timer1()->isActive());
            // Called directly instead of waiting out the 30000 ms; the late timeout must delete
            // the splash and leave the main window alone.
            splash->timer1Timer();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(splash.isNull()) << e.name;
            EXPECT_TRUE(t.app().forms().mainForm()->isVisible());
        }
    }
}

TEST(StartUp, ExitButtonEndsBeforeTheConfigurationIsRead) {
    TestHome t;
    whenModal([](QWidget* w) { child<QPushButton>(w, "Command2")->click(); });
    // No defaults file appears although the home has none, which shows that the configuration step
    // was not reached.
    EXPECT_FALSE(t.app().forms().mainForm()->startUp());
    EXPECT_EQ(t.endCount(), 1);
    EXPECT_FALSE(t.exists("Verifex.ini"));
    EXPECT_FALSE(t.app().forms().mainForm()->isVisible());
}

TEST(StartUp, CompleteFileShowsItsFlagsAndTheTimeBoxes) {
    TestHome t;
    // Value 8 is 2, which box 10 must show as it is: that option is more than on or off. Value 11
    // is 1, so the time boxes appear.
    const QByteArray file =
        line({" 1 ", " 0 ", " 1 ", " 0 ", " 1 ", " 0 ", " 1 ", " 1 ", " 2 ", " 0 ", " 1 ", " 1 "},
             " 30 ", " 45 ");
    t.write("Verifex.ini", file);
    ASSERT_TRUE(startPastSplash(t));
    App& app = t.app();
    EXPECT_EQ(t.read("Verifex.ini"), file); // not rewritten
    // Boxes in index order: WriteResults, ShowCorrectAnswer, SelfLearning, RandomOrder,
    // UseWeights, ShowWeight, ListCorrectAnswer, SoundsOn, PenalizeWrong, TimeControl,
    // ListAllAnswers.
    EXPECT_EQ(boxValues(app), (QList<int>{1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 2}));
    Parametri* p = app.forms().parametri();
    app.forms().mainForm()->command5Click();
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(child<QLineEdit>(p, "Text1")->isVisible());
    EXPECT_TRUE(child<QLineEdit>(p, "Text2")->isVisible());
    EXPECT_TRUE(child<QLabel>(p, "Label2")->isVisible());
    EXPECT_TRUE(child<QLabel>(p, "Label3")->isVisible());
    // The boxes show the stored limits, so "&O K" keeps them.
    EXPECT_EQ(child<QLineEdit>(p, "Text1")->text(), "30");
    EXPECT_EQ(child<QLineEdit>(p, "Text2")->text(), "45");
    EXPECT_TRUE(app.state().MaxTestMinutes.equals(30));
}

TEST(StartUp, StoredTimeLimitsSurviveOkAfterARestart) {
    TestHome t;
    t.write("Verifex.ini", line({" 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 ", " 0 ",
                                 " 1 ", " 0 ", " 1 "},
                                " 30 ", " 45 "));
    ASSERT_TRUE(startPastSplash(t));
    App& app = t.app();
    MainForm* m = app.forms().mainForm();
    m->command5Click();
    Parametri* p = app.forms().parametri();
    // Box 7 is value 9 of the line, so that 1 becomes 0 and the rest, limits included, must come
    // back unchanged.
    QTest::mouseClick(p->box(7), Qt::LeftButton); // only "Suoni" changes
    child<QPushButton>(p, "Command1")->click();
    ASSERT_FALSE(p->isVisible());
    const QByteArray expected =
        line({" 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 ", " 0 ", " 0 ", " 0 ", " 1 "},
             " 30 ", " 45 ");
    EXPECT_EQ(t.read("Verifex.ini"), expected);

    // A window made again after its close box keeps showing them.
    QPointer<Parametri> old(p);
    // The closed window is deleted through the event queue; once that is flushed, a new one is
    // built and must fill its fields from the stored limits.
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(old.isNull());
    m->command5Click();
    p = app.forms().parametri();
    EXPECT_EQ(child<QLineEdit>(p, "Text1")->text(), "30");
    EXPECT_EQ(child<QLineEdit>(p, "Text2")->text(), "45");
    child<QPushButton>(p, "Command1")->click();
    EXPECT_EQ(t.read("Verifex.ini"), expected);
}

TEST(StartUp, LimitsNoBarCanCountOfferTheUsualOnes) {
    // Not whole, below 1, not a number, too large: the fields offer 15 and 120 in place of each.
    for (const char* limits : {" 2.5 ", " 0 ", "abc", " 40000 "}) {
        TestHome t;
        t.write("Verifex.ini", line({" 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 ", " 0 ",
                                     " 1 ", " 0 ", " 1 "},
                                    limits, limits));
        ASSERT_TRUE(startPastSplash(t));
        Parametri* p = t.app().forms().parametri();
        EXPECT_EQ(child<QLineEdit>(p, "Text1")->text(), "15") << limits;
        EXPECT_EQ(child<QLineEdit>(p, "Text2")->text(), "120") << limits;
    }
}

TEST(StartUp, RecoveryTable) {
    const QByteArray allOnes =
        line({" 1 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 1 ", " 1 ", " 0 ", " 1 ", " 1 "},
             " 30 ", " 45 ");
    // How far the reading gets decides what is kept. "ends early" has only 11 values, and in "out
    // of range" 70000 does not fit 16 bits, so the limits after it are lost and 15 and 120 are
    // written. In "option 3" and "text in value 8" the limits are still read, so 30 and 45
    // survive. Commas separate values as well as blanks do.
    const struct {
        const char* name;
        QByteArray file;
        QByteArray expectedFile;
        QList<int> boxes;
    } cases[] = {
        {"ends early", "1 0 0 0 0 0 0 1 1 0 1", kDefaultFile, {1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0}},
        {"out of range",
         "1 0 0 0 70000 0 0 1 1 0 1 1 30 45",
         kDefaultFile,
         {1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0}},
        // RandomOrder (box 3) is 3: boxes 0..2 keep what they were given, the
        // rest take the defaults; the limits read are kept.
        {"option 3",
         "1 0 0 0 3 0 0 1 1 0 1 1 30 45",
         line({" 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "},
              " 30 ", " 45 "),
         {0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0}},
        {"text in value 8",
         "1,1,1,1,1,1,1,abc,0,1,0,0,30,45",
         line({" 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "},
              " 30 ", " 45 "),
         {1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0}},
        {"complete", allOnes, allOnes, {0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        TestHome t;
        t.write("Verifex.ini", c.file);
        ASSERT_TRUE(startPastSplash(t)) << c.name;
        EXPECT_EQ(t.read("Verifex.ini"), c.expectedFile) << c.name;
        EXPECT_EQ(boxValues(t.app()), c.boxes) << c.name;
        // In "option 3" box 0 shows the 0 from the file while WriteResults is 1: the boxes filled
        // before the bad value stay, but the state and the file take the default.
        EXPECT_EQ(t.app().state().WriteResults, c.name == std::string("complete") ? 0 : 1)
            << c.name;
    }
}

TEST(StartUp, AParametersFileThatCannotBeWrittenIsToldOnce) {
    TestHome t;
    t.write("Verifex.ini", "1 0 0"); // damaged: the recovery writes it anew
    {
        // The FullDisk covers the start alone and is gone before the checks below.
        FullDisk full(50);
        ASSERT_TRUE(startPastSplash(t));
    }
    const QStringList told = t.ui().messages();
    ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(told.first().startsWith("Impossibile scrivere il file dei parametri " + t.home() +
                                        "Verifex.ini"))
        << told.first().toStdString();
    EXPECT_EQ(t.read("Verifex.ini"), "1 0 0");  // nothing half-written replaced it
    EXPECT_EQ(t.app().state().WriteResults, 1); // the defaults hold for this run
}

TEST(StartUp, OldShortFileKeepsItsFlagsAcrossStarts) {
    TestHome t;
    QByteArray old;
    for (const char* v :
         {" 1 ", " 1 ", " 0 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 ", " 0 ", " 1 ", " 1 ", " 0 "})
        old += zone(v);
    // The minutes are a blank zone and the seconds are absent, which makes 13 * 14 + 2 = 184
    // bytes. With all twelve flags there, missing limits are no damage and the file is left as it
    // is.
    old += QByteArray(14, ' ') + "\r\n";
    t.write("Verifex.ini", old);
    ASSERT_TRUE(startPastSplash(t));
    EXPECT_EQ(t.read("Verifex.ini"), old);
    EXPECT_EQ(t.app().state().WriteResults, 0);
    EXPECT_EQ(t.app().state().PenalizeWrong, 1);
    EXPECT_EQ(boxValues(t.app()), (QList<int>{0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0}));
}

TEST(MainWindow, CannotBeClosedButFineEndsEverything) {
    TestHome t;
    ASSERT_TRUE(startPastSplash(t));
    MainForm* m = t.app().forms().mainForm();
    EXPECT_FALSE(m->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(m->close());
    EXPECT_TRUE(m->isVisible());

    // A results file left open with one line shows that ending the program closes it and that the
    // line is on disk.
    ASSERT_TRUE(t.app().results().open(t.path("TEST.RST")));
    ASSERT_TRUE(t.app().results().append({"riga"}));
    child<QPushButton>(m, "Command4")->click();
    EXPECT_EQ(t.endCount(), 1);
    EXPECT_FALSE(t.app().results().isOpen());
    EXPECT_EQ(t.read("TEST.RST"), "riga\r\n");
}

TEST(MainWindow, MasterPasswordGatesTheListOptionAndConverti) {
    TestHome t;
    QString error;
    ASSERT_TRUE(t.app().secrets().setMasterPassword("1234", &error));
    ASSERT_TRUE(startPastSplash(t));
    App& app = t.app();
    MainForm* m = app.forms().mainForm();

    // The typed text counts by the number it starts with: "01234xyz" and "1234.0" are 1234, "" is
    // 0, and "12345" is another number. Wrong tries follow right ones, so master mode and row 6
    // must also switch off again.
    const struct {
        const char* typed;
        bool right;
    } tries[] = {
        {"9999", false},  {"01234xyz", true}, {"", false},      {"1234", true},
        {"12345", false}, {"  1234", true},   {"1234.0", true},
    };
    for (const auto& tr : tries) {
        Master* master = app.forms().master();
        child<QLineEdit>(master, "Pwd")->setText(tr.typed);
        child<QPushButton>(master, "Command1")->click();
        EXPECT_FALSE(master->isVisible());
        EXPECT_EQ(app.state().MasterMode.equals(1), tr.right) << tr.typed;
        m->command5Click();
        Parametri* p = app.forms().parametri();
        EXPECT_EQ(p->box(6)->isVisibleTo(p), tr.right) << tr.typed;
        EXPECT_EQ(p->label(6)->isVisibleTo(p), tr.right) << tr.typed;
        p->hide();
    }
    // Once shown, Converti stays.
    EXPECT_TRUE(child<QPushButton>(m, "Converti")->isVisibleTo(m));
}

TEST(MainWindow, EmptyPasswordOnlyOpensAZeroPassword) {
    TestHome t;
    QString error;
    ASSERT_TRUE(t.app().secrets().setMasterPassword("0000", &error));
    ASSERT_TRUE(startPastSplash(t));
    Master* master = t.app().forms().master();
    EXPECT_EQ(child<QLineEdit>(master, "Pwd")->echoMode(), QLineEdit::Password);
    // Empty text counts as 0, and the password "0000" is the number 0 as well.
    child<QLineEdit>(master, "Pwd")->setText("");
    child<QPushButton>(master, "Command1")->click();
    EXPECT_TRUE(t.app().state().MasterMode.equals(1));
}

TEST(MainWindow, AcceleratorsOpenTheirWindows) {
    TestHome t;
    ASSERT_TRUE(startPastSplash(t));
    MainForm* m = t.app().forms().mainForm();
    m->activateWindow();
    // Qt acts on a button's mnemonic only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m));
    QTest::keyClick(m, Qt::Key_P, Qt::AltModifier);
    // The click may follow the key after a moment, so the test waits for the window, up to 2000
    // ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.app().forms().parametri()->isVisible(); }, 2000));
    t.app().forms().parametri()->hide();

    // Enter on a focused button presses it.
    auto* fine = child<QPushButton>(m, "Command4");
    fine->setFocus();
    QTest::keyClick(fine, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.endCount() == 1; }, 2000));
}
