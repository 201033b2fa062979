#include "app/configfile.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "app/ui/optionbox.h"
#include "app/ui/parametri.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
