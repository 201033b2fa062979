#include "app/configfile.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/frmtip.h"
#include "app/ui/mainform.h"
#include "app/ui/optionbox.h"
#include "app/ui/parametri.h"
#include "testhome.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

qint16 flag(const SharedState& s, int box) {
    switch (box) {
    case 0:
        return s.WriteResults;
    case 1:
        return s.ShowCorrectAnswer;
    case 2:
        return s.SelfLearning;
    case 3:
        return s.RandomOrder;
    case 4:
        return s.UseWeights;
    case 5:
        return s.ShowWeight;
    case 6:
        return s.ListCorrectAnswer.toInt16();
    case 7:
        return s.SoundsOn;
    case 8:
        return s.PenalizeWrong;
    case 9:
        return s.TimeControl;
    case 10:
        return s.ListAllAnswers.toInt16();
    }
    return -1;
}

} // namespace

TEST(Parametri, HasItsRowsInWindowOrder) {
    TestHome t;
    Parametri* p = t.app().forms().parametri();
    EXPECT_EQ(p->windowTitle(), "PARAMETRI X TEST SCOLASTICI");
    const struct {
        int index;
        int topPx;
        const char* text;
    } rows[] = {
        {0, 8, "Scrittura dei Risultati su file"},
        {1, 48, "Visualizzazione Risposta Esatta"},
        {2, 88, "Autoapprendimento"},
        {3, 128, "Ordine CASUALE delle Domande"},
        {4, 168, "Considerare Peso Diverso"},
        {5, 208, "Visualizzare Peso Domanda"},
        {6, 248, "Riportare Risposta Giusta in Liste"},
        {10, 288, "Riportare Tutte le Risposte in Liste"},
        {7, 328, "Suoni"},
        {8, 368, "Penalizzazione Risposte Errate o Nulle"},
        {9, 408, "Controllo tempo"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(p->label(r.index)->text(), r.text);
        EXPECT_EQ(p->label(r.index)->y(), r.topPx) << r.text;
        EXPECT_EQ(p->box(r.index)->y(), r.topPx) << r.text;
        EXPECT_EQ(p->box(r.index)->value(), 0);
    }
    EXPECT_EQ(child<QPushButton>(p, "Command1")->text(), "&O K");
}

TEST(Parametri, AClickOnABoxSetsItsValueAndALabelClickDoesNothing) {
    TestHome t;
    App& app = t.app();
    Parametri* p = app.forms().parametri();
    p->show();
    for (int i = 0; i < Parametri::kOptions; ++i) {
        QTest::mouseClick(p->box(i), Qt::LeftButton);
        EXPECT_EQ(flag(app.state(), i), 1) << i;
        QTest::mouseClick(p->label(i), Qt::LeftButton);
        EXPECT_EQ(p->box(i)->value(), 1) << i;
        QTest::mouseClick(p->box(i), Qt::LeftButton);
        EXPECT_EQ(flag(app.state(), i), 0) << i;
    }
    EXPECT_EQ(app.state().ListCorrectAnswer.kind(), NumText::Kind::Int16);
}

TEST(Parametri, TimeControlShowsTheTimeBoxesAndOkStoresWholeLimits) {
    TestHome t;
    App& app = t.app();
    Parametri* p = app.forms().parametri();
    p->show();
    auto* text1 = child<QLineEdit>(p, "Text1");
    auto* text2 = child<QLineEdit>(p, "Text2");
    EXPECT_FALSE(text1->isVisible());

    // Keyboard only: Tab to the "Controllo tempo" box, Space to tick it.
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    p->box(0)->setFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), p->box(9));
    QTest::keyClick(p->box(9), Qt::Key_Space);
    EXPECT_EQ(app.state().TimeControl, 1);
    EXPECT_TRUE(text1->isVisible());
    EXPECT_TRUE(child<QLabel>(p, "Label3")->isVisible());

    // A bar counts whole steps: a limit that is not a whole number of at least
    // 1 is refused with a message, the window stays open and nothing is kept.
    const struct {
        const char* minutes;
        const char* seconds;
        bool accepted;
        double m;
        double s;
    } cases[] = {
        {"20", "90", true, 20, 90},     {" 1 ", "0120", true, 1, 120},
        {"abc", "120", false, 1, 120},  {"15", "2.5", false, 1, 120},
        {" 1,5", "60", false, 1, 120},  {"15", "90 sec", false, 1, 120},
        {"0", "60", false, 1, 120},     {"", "60", false, 1, 120},
        {"15", "40000", false, 1, 120},
    };
    for (const auto& c : cases) {
        p->show();
        t.ui().calls.clear();
        const QByteArray before = t.read("Verifex.ini");
        text1->setText(c.minutes);
        text2->setText(c.seconds);
        child<QPushButton>(p, "Command1")->click();
        EXPECT_EQ(p->isVisible(), !c.accepted) << c.minutes << " " << c.seconds;
        EXPECT_EQ(t.ui().messages().size(), c.accepted ? 0 : 1) << c.minutes << " " << c.seconds;
        EXPECT_TRUE(app.state().MaxTestMinutes.equals(c.m)) << c.minutes;
        EXPECT_TRUE(app.state().MaxQuestionSeconds.equals(c.s)) << c.seconds;
        if (c.accepted)
            EXPECT_EQ(t.read("Verifex.ini"), ConfigFile::format(app.state()));
        else
            EXPECT_EQ(t.read("Verifex.ini"), before) << c.minutes << " " << c.seconds;
    }
    EXPECT_EQ(t.read("Verifex.ini").mid(12 * 14), " 1             120 \r\n");
}

TEST(Parametri, OkWithoutTimeControlWritesTheLimitsUnchanged) {
    TestHome t;
    App& app = t.app();
    app.state().MaxTestMinutes = NumText::number(40);
    Parametri* p = app.forms().parametri();
    p->show();
    child<QLineEdit>(p, "Text1")->setText("5");
    child<QPushButton>(p, "Command1")->click();
    EXPECT_TRUE(app.state().MaxTestMinutes.equals(40));
    EXPECT_TRUE(app.state().MaxQuestionSeconds.isEmpty());
    const QByteArray file = t.read("Verifex.ini");
    EXPECT_EQ(file.size(), 184);
    EXPECT_EQ(file.mid(12 * 14), " 40           \r\n");
    EXPECT_FALSE(p->isVisible());
}

TEST(Parametri, AWindowClosedByItsCloseBoxComesBackWithTheValuesInUse) {
    TestHome t;
    App& app = t.app();
    Parametri* p = app.forms().parametri();
    p->show();
    QTest::mouseClick(p->box(8), Qt::LeftButton);
    QTest::mouseClick(p->box(9), Qt::LeftButton);
    child<QLineEdit>(p, "Text1")->setText("33");
    QPointer<Parametri> old(p);
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(old.isNull());

    app.forms().mainForm()->command5Click();
    Parametri* again = app.forms().parametri();
    EXPECT_EQ(again->box(8)->value(), 1);
    EXPECT_EQ(again->box(9)->value(), 1);
    EXPECT_EQ(again->box(0)->value(), 0);
    EXPECT_EQ(child<QLineEdit>(again, "Text1")->text(), "15");
    EXPECT_TRUE(child<QLineEdit>(again, "Text1")->isVisible());
    EXPECT_EQ(app.state().PenalizeWrong, 1);
}

TEST(Parametri, AFileThatCannotBeWrittenIsReported) {
    TestHome t;
    App& app = t.app();
    QDir().mkpath(app.configPath()); // a folder where the file should be
    Parametri* p = app.forms().parametri();
    p->show();
    child<QPushButton>(p, "Command1")->click();
    ASSERT_EQ(t.ui().messages().size(), 1);
    EXPECT_TRUE(t.ui().messages().first().contains("Verifex.ini"));
    EXPECT_TRUE(p->isVisible());
}

namespace {

bool startPastSplash(TestHome& t) {
    whenModal([](QWidget* w) { child<QPushButton>(w, "Command1")->click(); });
    return t.app().forms().mainForm()->startUp();
}

} // namespace

// "Ordine casuale per ogni allievo" sits below the options, off unless set,
// with its own accelerator; it is kept in Verifex.cfg, read back at the next
// start, and never changes the one line of Verifex.ini.
TEST(Parametri, OrderPerStudentIsKeptInTheProgramsSettings) {
    QByteArray ini;
    {
        TestHome t;
        ASSERT_TRUE(startPastSplash(t));
        ini = t.read("Verifex.ini");
        Parametri* p = t.app().forms().parametri();
        QCheckBox* box = p->orderPerStudentBox();
        EXPECT_EQ(box->text(), "Ordine casuale per ogni &allievo");
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(t.app().state().OrderPerStudent);
        // Below every row and the time boxes, above "&O K".
        auto* ok = child<QPushButton>(p, "Command1");
        EXPECT_GT(box->y(), child<QLineEdit>(p, "Text1")->geometry().bottom());
        EXPECT_LT(box->geometry().bottom(), ok->y());
        EXPECT_LE(ok->geometry().bottom(), p->height());

        p->show();
        p->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p));
        QTest::keyClick(p, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(box->isChecked());                // a mnemonic clicks a moment after the key
        EXPECT_TRUE(t.app().state().OrderPerStudent); // at once, as the other boxes
        ok->click();
        EXPECT_FALSE(p->isVisible());
        EXPECT_TRUE(t.read("Verifex.cfg").contains("OrderPerStudent=on"));
        EXPECT_EQ(t.read("Verifex.ini"), ini);

        TestHome again;
        again.write("Verifex.ini", ini);
        again.write("Verifex.cfg", t.read("Verifex.cfg"));
        ASSERT_TRUE(startPastSplash(again));
        EXPECT_TRUE(again.app().state().OrderPerStudent);
        EXPECT_TRUE(again.app().forms().parametri()->orderPerStudentBox()->isChecked());
    }
}

// "Test a schermo intero" sits below "Ordine casuale per ogni allievo", off
// unless set, with its own accelerator; it is kept in Verifex.cfg beside it,
// read back at the next start, and never changes Verifex.ini.
TEST(Parametri, FullScreenTestIsKeptInTheProgramsSettings) {
    TestHome t;
    ASSERT_TRUE(startPastSplash(t));
    const QByteArray ini = t.read("Verifex.ini");
    Parametri* p = t.app().forms().parametri();
    QCheckBox* box = p->fullScreenBox();
    EXPECT_EQ(box->text(), "Test a schermo &intero");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(t.app().state().FullScreenTest);
    EXPECT_EQ(box->x(), p->orderPerStudentBox()->x());
    EXPECT_GT(box->y(), p->orderPerStudentBox()->geometry().bottom());
    EXPECT_LT(box->geometry().bottom(), p->showTipsBox()->y());
    auto* ok = child<QPushButton>(p, "Command1");
    EXPECT_LT(p->showTipsBox()->geometry().bottom(), ok->y());
    EXPECT_LE(ok->geometry().bottom(), p->height());

    p->show();
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    QTest::keyClick(p, Qt::Key_I, Qt::AltModifier);
    QTRY_VERIFY(box->isChecked());
    EXPECT_TRUE(t.app().state().FullScreenTest);
    EXPECT_FALSE(p->orderPerStudentBox()->isChecked()); // its own key
    ok->click();
    EXPECT_FALSE(p->isVisible());
    const QByteArray cfg = t.read("Verifex.cfg");
    EXPECT_TRUE(cfg.contains("FullScreenTest=on")) << cfg.constData();
    EXPECT_FALSE(cfg.contains("OrderPerStudent")) << cfg.constData(); // unchanged, unwritten
    EXPECT_EQ(t.read("Verifex.ini"), ini);

    TestHome again;
    again.write("Verifex.ini", ini);
    again.write("Verifex.cfg", cfg);
    ASSERT_TRUE(startPastSplash(again));
    EXPECT_TRUE(again.app().state().FullScreenTest);
    EXPECT_FALSE(again.app().state().OrderPerStudent);
    Parametri* shown = again.app().forms().parametri();
    EXPECT_TRUE(shown->fullScreenBox()->isChecked());

    // Turned off again, it is written so.
    shown->show();
    shown->fullScreenBox()->click();
    EXPECT_FALSE(again.app().state().FullScreenTest);
    child<QPushButton>(shown, "Command1")->click();
    EXPECT_TRUE(again.read("Verifex.cfg").contains("FullScreenTest=off"));
}

// A Verifex.cfg the program cannot write does not stop the parameters from
// being saved while the setting is unchanged; a change is told, not lost.
TEST(Parametri, AnUnwritableSettingsFileIsToldOnlyWhenTheSettingChanges) {
    TestHome t;
    // A folder where the file should be: no file can be written there.
    ASSERT_TRUE(QDir().mkpath(t.path("Verifex.cfg")));
    Parametri* p = t.app().forms().parametri();
    p->show();
    child<QPushButton>(p, "Command1")->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(t.ui().messages().isEmpty());

    p->show();
    p->orderPerStudentBox()->click();
    child<QPushButton>(p, "Command1")->click();
    EXPECT_TRUE(p->isVisible());
    const QStringList told = t.ui().messages();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains("\"Ordine casuale per ogni allievo\""))
        << told.first().toStdString();
    EXPECT_TRUE(t.app().state().OrderPerStudent); // for this run
}

// Once the tip of the day's own box is unticked, the parameters switch the
// tips back on; the box shows the setting as it stands when the window is
// shown, so an "&O K" never writes back an older choice.
TEST(Parametri, SwitchTheTipsOfTheDayBackOn) {
    TestHome t;
    t.write("TIPOFDAY.TXT", "Un suggerimento\r\n");
    FrmTip* tip = t.app().forms().form<FrmTip>();
    Parametri* p = t.app().forms().parametri();
    QCheckBox* box = p->showTipsBox();
    EXPECT_EQ(box->text(), "&Mostra i suggerimenti all'avvio");
    EXPECT_TRUE(box->isChecked());

    child<QCheckBox>(tip, "chkLoadTipsAtStartup")->click(); // unticked in the tip window
    ASSERT_FALSE(FrmTip::showAtStartup(t.app()));
    p->show();
    EXPECT_FALSE(box->isChecked());
    child<QPushButton>(p, "Command1")->click();
    EXPECT_FALSE(FrmTip::showAtStartup(t.app()));

    p->show();
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    QTest::keyClick(p, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(box->isChecked());
    child<QPushButton>(p, "Command1")->click();
    EXPECT_TRUE(FrmTip::showAtStartup(t.app()));
    EXPECT_EQ(t.app().userSettings().value(FrmTip::kSettingKey).toString(), "1");
    // The next start offers the tip again.
    EXPECT_NE(FrmTip::offerAtStartup(t.app()), nullptr);
}
