/*
 * Keeps the option boxes and the shared state in step. A click runs checkParClick, which copies
 * the box's value into the state at once; setBox and loadFromState go the other way and run the
 * same handler by hand, because setting a box in code raises no clicked(). The two time limits and
 * the tips choice stay in their widgets until "&O K". command1Click then checks the limits, writes
 * the parameters and the settings kept apart, and hides the window only when all of it succeeded.
 */
#include "app/ui/parametri.h"

#include "app/configfile.h"
#include "app/fullscreensetting.h"
#include "app/orderperstudentsetting.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/frmtip.h"
#include "app/ui/layout.h"
#include "app/ui/optionbox.h"
#include "core/ui.h"
#include "testrun/timelimit.h"
#include "testrun/ui/testform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace {

// Ties a place on screen to an option number: index is the slot in m_boxes and m_labels and the
// case in checkParClick. The rows must cover 0 to 10 once each, since loadFromState goes through
// all slots without a null test.
struct Row {
    int top;
    int index;
    const char* text;
};

// In window order; box 10 sits between boxes 6 and 7.
constexpr Row kRows[] = {
    {120, 0, "Scrittura dei Risultati su file"},
    {720, 1, "Visualizzazione Risposta Esatta"},
    {1320, 2, "Autoapprendimento"},
    {1920, 3, "Ordine CASUALE delle Domande"},
    {2520, 4, "Considerare Peso Diverso"},
    {3120, 5, "Visualizzare Peso Domanda"},
    {3720, 6, "Riportare Risposta Giusta in Liste"},
    {4320, 10, "Riportare Tutte le Risposte in Liste"},
    {4920, 7, "Suoni"},
    {5520, 8, "Penalizzazione Risposte Errate o Nulle"},
    {6120, 9, "Controllo tempo"},
};

// A time box shows the limit in use, so that "&O K" keeps it; 15 minutes and
// 120 seconds are offered while there is none a bar could count.
QString limitText(const NumText& stored, int offered) {
    return QString::number(TimeLimit::fromValue(stored).value_or(offered));
}

} // namespace

// Builds the widgets first and loads the values last, because loading option 9 may call
// showTimeBoxes, which uses both labels and both fields. The window keeps a reference to app, so
// app must outlive it.
Parametri::Parametri(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("Parametri"));
    // Closing destroys the window and its child widgets, while the hide() after a successful save
    // keeps them for the next show.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("PARAMETRI X TEST SCOLASTICI"));
    // Three rows taller than the fourteen values need, for the three
    // settings kept outside Verifex.ini.
    setGeometry(layout::rect(1245, 675, 6030, 9195));

    for (const Row& row : kRows) {
        auto* label = new QLabel(QString::fromUtf8(row.text), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(row.index));
        label->setFrameShape(QFrame::Box);
        label->setFont(layout::font(9.75));
        layout::place(label, 720, row.top, 3855, 375);
        m_labels[row.index] = label;

        auto* box = new OptionBox(this);
        box->setObjectName(QStringLiteral("CheckPar(%1)").arg(row.index));
        box->setAccessibleName(label->text());
        layout::place(box, 5040, row.top, 372, 372);
        const int i = row.index;
        // The number is captured by value, so a click reports its own option: the box in the
        // eighth row calls checkParClick(10).
        connect(box, &QCheckBox::clicked, this, [this, i] { checkParClick(i); });
        m_boxes[row.index] = box;
    }

    m_label2 = new QLabel(QStringLiteral("Tempo Max TEST(min)"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    layout::place(m_label2, 720, 6720, 1695, 255);
    m_text1 = new QLineEdit(limitText(app.state().MaxTestMinutes, 15), this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(m_label2->text());
    layout::place(m_text1, 2520, 6720, 375, 285);
    m_label3 = new QLabel(QStringLiteral("Tempo Max Dom. (sec)"), this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    layout::place(m_label3, 3240, 6735, 1770, 255);
    m_text2 = new QLineEdit(limitText(app.state().MaxQuestionSeconds, 120), this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setAccessibleName(m_label3->text());
    layout::place(m_text2, 5040, 6720, 375, 285);
    // Hidden to begin with; loadFromState brings them back through checkParClick(9) when the state
    // holds TimeControl 1.
    showTimeBoxes(false);

    // Below the test's options and their time boxes: settings of the program
    // folder (Verifex.cfg) and of the user (the tip of the day).
    m_orderPerStudent = new QCheckBox(QStringLiteral("Ordine casuale per ogni &allievo"), this);
    m_orderPerStudent->setObjectName(QStringLiteral("chkOrderPerStudent"));
    m_orderPerStudent->setFont(layout::font(9.75));
    m_orderPerStudent->setToolTip(
        QStringLiteral("Ogni allievo riceve domande estratte solo per lui (e risposte "
                       "mescolate, se è attivo l'ordine casuale): due compagni vicini non hanno "
                       "lo stesso test."));
    layout::place(m_orderPerStudent, 720, 7200, 4692, 375);
    // This box and the full screen one change the state at once, and "&O K" makes the choice
    // permanent. The tips box has no handler and is read when saving.
    connect(m_orderPerStudent, &QCheckBox::clicked, this,
            [this](bool on) { m_app.state().OrderPerStudent = on; });
    m_fullScreen = new QCheckBox(QStringLiteral("Test a schermo &intero"), this);
    m_fullScreen->setObjectName(QStringLiteral("chkFullScreenTest"));
    m_fullScreen->setFont(layout::font(9.75));
    m_fullScreen->setToolTip(
        QStringLiteral("La finestra del test occupa tutto lo schermo, resta sopra le altre e si "
                       "chiude solo con la parola di sblocco del professore."));
    layout::place(m_fullScreen, 720, 7620, 4692, 375);
    connect(m_fullScreen, &QCheckBox::clicked, this,
            [this](bool on) { m_app.state().FullScreenTest = on; });
    m_showTips = new QCheckBox(QStringLiteral("&Mostra i suggerimenti all'avvio"), this);
    m_showTips->setObjectName(QStringLiteral("chkShowTips"));
    m_showTips->setFont(layout::font(9.75));
    layout::place(m_showTips, 720, 8040, 4692, 375);
    showSettings();

    m_command1 = new CommandButton(QStringLiteral("&O K"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(layout::font(12, true));
    layout::place(m_command1, 2280, 8580, 1455, 492);
    connect(m_command1, &QPushButton::clicked, this, &Parametri::command1Click);

    // The keyboard walks the rows as they stand on screen.
    QWidget* previous = nullptr;
    // Tab order follows kRows and not the option numbers, so Tab goes from box 6 to box 10 and
    // then to box 7. The time fields can stay in the chain while hidden, as Qt passes over them.
    for (const Row& row : kRows) {
        if (previous)
            setTabOrder(previous, m_boxes[row.index]);
        previous = m_boxes[row.index];
    }
    setTabOrder(previous, m_text1);
    setTabOrder(m_text1, m_text2);
    setTabOrder(m_text2, m_orderPerStudent);
    setTabOrder(m_orderPerStudent, m_fullScreen);
    setTabOrder(m_fullScreen, m_showTips);
    setTabOrder(m_showTips, m_command1);

    // The boxes show the values in use. The test reads its options from them,
    // so a window made anew after its close box destroyed it must not show
    // them clear: every option would be turned off at the next test.
    loadFromState();
}

// Gathers the options into one double, so that a single test at the end decides what a box can
// show: 2 is returned as 2, while -1 or 1.5 gives nullopt. An index outside 0 to 10 gives nullopt
// too.
std::optional<int> Parametri::stateValue(const SharedState& s, int i) {
    double v = 0;
    switch (i) {
    case 0:
        v = s.WriteResults;
        break;
    case 1:
        v = s.ShowCorrectAnswer;
        break;
    case 2:
        v = s.SelfLearning;
        break;
    case 3:
        v = s.RandomOrder;
        break;
    case 4:
        v = s.UseWeights;
        break;
    case 5:
        v = s.ShowWeight;
        break;
    case 6:
    // These two are held as NumText, which may not convert to a number, so ok has to be checked
    // before v is used.
    case 10: {
        const NumText& value = i == 6 ? s.ListCorrectAnswer : s.ListAllAnswers;
        bool ok = false;
        v = value.toDouble(&ok);
        if (!ok)
            return std::nullopt; // a text no box can show
        break;
    }
    case 7:
        v = s.SoundsOn;
        break;
    case 8:
        v = s.PenalizeWrong;
        break;
    case 9:
        v = s.TimeControl;
        break;
    default:
        return std::nullopt;
    }
    if (v == 0.0 || v == 1.0 || v == 2.0)
        return int(v);
    return std::nullopt;
}

// Returns early on an equal value, so checkParClick runs only on a real change. at() throws for an
// index outside the array.
void Parametri::setBox(int i, int value) {
    OptionBox* b = m_boxes.at(i);
    if (b->value() == value)
        return;
    b->setValue(value);
    checkParClick(i);
}

// A value no box can show is skipped without a call to setBox, so loading does not overwrite it in
// the shared state. With new boxes, all at 0, only a stored 1 or 2 causes a change.
void Parametri::loadFromState() {
    for (int i = 0; i < kOptions; ++i)
        if (auto v = stateValue(m_app.state(), i))
            setBox(i, *v);
}

void Parametri::setListCorrectVisible(bool visible) {
    m_boxes[6]->setVisible(visible);
    m_labels[6]->setVisible(visible);
}

// Reads the box after it has changed, so it serves clicks and setBox alike. A new option needs a
// case here, one in stateValue, a row in kRows and a higher kOptions.
void Parametri::checkParClick(int i) {
    SharedState& s = m_app.state();
    const auto v = qint16(m_boxes.at(i)->value());
    switch (i) {
    case 0:
        s.WriteResults = v;
        break;
    case 1:
        s.ShowCorrectAnswer = v;
        break;
    case 2:
        s.SelfLearning = v;
        break;
    case 3:
        s.RandomOrder = v;
        break;
    case 4:
        s.UseWeights = v;
        break;
    case 5:
        s.ShowWeight = v;
        break;
    case 6:
        s.ListCorrectAnswer = NumText::int16(v);
        break;
    case 7:
        s.SoundsOn = v;
        break;
    case 8:
        s.PenalizeWrong = v;
        break;
    case 9:
        s.TimeControl = v;
        // Only 1 shows the limits; clear and grey both hide them.
        showTimeBoxes(s.TimeControl == 1);
        break;
    case 10:
        s.ListAllAnswers = NumText::int16(v);
        break;
    default:
        break;
    }
}

// Works in stages, and a failure at any of them leaves the window open for another try. With time
// control off the limits are neither checked nor changed, so an unusable entry in the hidden
// fields does not block saving.
void Parametri::command1Click() {
    SharedState& s = m_app.state();
    if (s.TimeControl == 1) {
        // A bar counts whole steps: anything else would give no usable limit.
        const auto minutes = TimeLimit::fromText(m_text1->text());
        const auto seconds = TimeLimit::fromText(m_text2->text());
        // Both fields are parsed before either limit is stored, so one bad entry leaves both old
        // limits in force. When both are bad, the minutes are reported first.
        if (!minutes || !seconds) {
            QLineEdit* bad = minutes ? m_text2 : m_text1;
            m_app.ui().message(
                QStringLiteral("%1: scrivere un numero intero da 1 a %2 (ora: \"%3\").\n"
                               "I parametri non sono stati salvati.")
                    .arg(minutes ? QStringLiteral("Tempo massimo di una domanda, in secondi")
                                 : QStringLiteral("Tempo massimo del test, in minuti"))
                    .arg(TimeLimit::kMax)
                    .arg(bad->text()),
                QString(), Ui::Icon::Warning);
            bad->setFocus();
            bad->selectAll();
            return;
        }
        s.MaxTestMinutes = NumText::number(*minutes);
        s.MaxQuestionSeconds = NumText::number(*seconds);
        m_app.forms().testForm()->setTimeControl(true);
    } else {
        m_app.forms().testForm()->setTimeControl(false);
        showTimeBoxes(false);
    }
    if (!ConfigFile::write(m_app.configPath(), s)) {
        // The values hold for this run; say that they could not be kept.
        m_app.ui().message(QStringLiteral("Impossibile salvare i parametri nel file %1.\n"
                                          "Le scelte valgono fino alla chiusura del programma.")
                               .arg(m_app.configPath()),
                           QString(), Ui::Icon::Warning);
        return;
    }
    if (!saveSettings())
        return;
    hide();
}

// Stops at the first failure, so the settings after it are not tried until the next "&O K".
bool Parametri::saveSettings() {
    // Each is written only when it changed, so a folder whose Verifex.cfg
    // is read-only still takes the parameters.
    const bool order = m_app.state().OrderPerStudent;
    // The state already holds the new choice, so the stored one is read again to learn whether
    // they differ.
    if (order != orderperstudentsetting::read(m_app.settingsPath())) {
        QString error;
        if (!orderperstudentsetting::write(m_app.settingsPath(), order, &error)) {
            m_app.ui().message(error + QStringLiteral("\n\"Ordine casuale per ogni allievo\" vale "
                                                      "fino alla chiusura del programma."),
                               QString(), Ui::Icon::Warning);
            return false;
        }
    }
    const bool fullScreen = m_app.state().FullScreenTest;
    if (fullScreen != fullscreensetting::read(m_app.settingsPath())) {
        QString error;
        if (!fullscreensetting::write(m_app.settingsPath(), fullScreen, &error)) {
            m_app.ui().message(error + QStringLiteral("\n\"Test a schermo intero\" vale fino alla "
                                                      "chiusura del programma."),
                               QString(), Ui::Icon::Warning);
            return false;
        }
    }
    const bool tips = m_showTips->isChecked();
    if (tips != FrmTip::showAtStartup(m_app)) {
        QSettings& user = m_app.userSettings();
        user.setValue(FrmTip::kSettingKey, tips ? QStringLiteral("1") : QStringLiteral("0"));
        // QSettings delays its writes; sync() forces this one out so that status() can tell
        // whether it failed.
        user.sync();
        if (user.status() != QSettings::NoError) {
            m_app.ui().message(
                QStringLiteral("Impossibile salvare la scelta dei suggerimenti nel file %1.")
                    .arg(user.fileName()),
                QString(), Ui::Icon::Warning);
            return false;
        }
    }
    return true;
}

// setChecked() does not raise clicked(), so refreshing the boxes does not run the handlers that
// write to the state.
void Parametri::showSettings() {
    m_orderPerStudent->setChecked(m_app.state().OrderPerStudent);
    m_fullScreen->setChecked(m_app.state().FullScreenTest);
    // The tip window's own box may have changed the setting since.
    m_showTips->setChecked(FrmTip::showAtStartup(m_app));
}

// A hidden window keeps its widgets, so these three boxes are refreshed when it is shown again;
// the option boxes are not reloaded here.
void Parametri::showEvent(QShowEvent* event) {
    showSettings();
    QWidget::showEvent(event);
}

// Hiding the fields keeps their text, so typed limits are still there when time control is turned
// on again.
void Parametri::showTimeBoxes(bool visible) {
    m_text1->setVisible(visible);
    m_label2->setVisible(visible);
    m_text2->setVisible(visible);
    m_label3->setVisible(visible);
}
