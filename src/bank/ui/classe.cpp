/*
 * Builds the set-up window and carries a chosen bank through to a test ready to sit. Picking a
 * bank loads it at once through loadBank(); confirming loads it only if the tables do not already
 * hold the bank named in the box, then draws, cuts, sums and starts the results file. The set-up
 * counts as confirmed only after all the steps that can fail, when ConfirmedSetUp and TestLoaded
 * are written. The window shares the question tables and the names with the rest of the program
 * through the SharedState.
 */
#include "bank/ui/classe.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/mainform.h"
#include "bank/bankloader.h"
#include "bank/testsetup.h"
#include "core/filelookup.h"
#include "core/numrules.h"
#include "core/randomsource.h"
#include "core/ui.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kBankPattern = QStringLiteral("*.XLS");

// The file a bank name stands for in TestDir, found ignoring case.
QString bankFile(const SharedState& s, const QString& name) {
    // The folder and the name are joined as they are, so TestDir must end with a slash. When no
    // file matches, the plain path is returned, which still serves for the comparison with
    // LoadedBank.
    const QString fileName = name + QStringLiteral(".XLS");
    const QString found = filelookup::findNoCase(s.TestDir, fileName);
    return found.isEmpty() ? s.TestDir + fileName : found;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, double points = 8.25) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(layout::font(points));
    return l;
}

} // namespace

// Closing the window deletes it, while confirming only hides it, so a set-up opened again after OK
// still shows what was entered. The constructor lists the banks of TestDir, which must be settled
// before it runs.
Classe::Classe(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("Classe"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dati Classe"));
    setGeometry(layout::rect(4650, 4725, 6495, 3705));

    auto* frame1 = new QGroupBox(QStringLiteral("CLASSE"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    layout::place(frame1, 120, 360, 3975, 2295);
    auto* label1 = makeLabel(frame1, QStringLiteral("Label1"), QStringLiteral("Classe"), 9.75);
    layout::place(label1, 240, 480, 1095, 255);
    m_text1 = new QLineEdit(frame1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(label1->text());
    layout::place(m_text1, 2520, 480, 735, 285);
    auto* label2 =
        makeLabel(frame1, QStringLiteral("Label2"), QStringLiteral("Data Esercitazione"), 9.75);
    layout::place(label2, 240, 1320, 2055, 255);
    m_text2 = new QLineEdit(frame1);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setAccessibleName(label2->text());
    layout::place(m_text2, 2520, 1320, 1095, 375);

    auto* frame2 = new QGroupBox(QStringLiteral("TEST"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    layout::place(frame2, 4320, 360, 1935, 2295);
    auto* label3 = makeLabel(frame2, QStringLiteral("Label3"), QStringLiteral("Test da caricare"));
    label3->setAlignment(Qt::AlignCenter);
    layout::place(label3, 240, 360, 1335, 255);
    m_combo1 = new QComboBox(frame2);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(true);
    // A name typed by hand can be used without being added to the list of banks.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->setAccessibleName(label3->text());
    layout::place(m_combo1, 240, 720, 1335, 315);
    auto* label4 = makeLabel(frame2, QStringLiteral("Label4"), QStringLiteral("Numero Domande"));
    layout::place(label4, 240, 1320, 1575, 255);
    m_text3 = new QLineEdit(frame2);
    m_text3->setObjectName(QStringLiteral("Text3"));
    m_text3->setAccessibleName(label4->text());
    layout::place(m_text3, 240, 1680, 1335, 285);

    m_command1 = new CommandButton(QStringLiteral("&O K"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(layout::font(12, true));
    layout::place(m_command1, 2520, 2880, 1575, 495);

    label1->setBuddy(m_text1);
    label2->setBuddy(m_text2);
    label3->setBuddy(m_combo1);
    label4->setBuddy(m_text3);
    setTabOrder(m_text1, m_text2);
    setTabOrder(m_text2, m_combo1);
    setTabOrder(m_combo1, m_text3);
    setTabOrder(m_text3, m_command1);

    connect(m_text1, &QLineEdit::textChanged, this, &Classe::text1Change);
    // This signal comes from the user's choice only, so filling the list and setting the text
    // below do not load a bank.
    connect(m_combo1, &QComboBox::activated, this, &Classe::combo1Click);
    connect(m_command1, &QPushButton::clicked, this, &Classe::command1Click);
    // Enter in the number box confirms, as the teacher expects of the last box.
    connect(m_text3, &QLineEdit::returnPressed, m_command1, &QPushButton::animateClick);

    // The load: today's date, the banks of TestDir (the caller has made sure
    // there is one), "GENERAL".
    SharedState& s = m_app.state();
    m_text2->setText(numrules::dateText(QDate::currentDate()));
    // The four characters taken off are the extension: STORIA.XLS is listed as STORIA.
    for (const QString& file : filelookup::listNoCase(s.TestDir, kBankPattern))
        m_combo1->addItem(file.left(file.size() - 4));
    // Adding the first entry selects it, so the selection is cleared. This also empties the edit
    // box, which is why the text is set afterwards.
    m_combo1->setCurrentIndex(-1);
    m_combo1->setEditText(QStringLiteral("GENERAL"));
    // Every bank's name shows whole ("GEOGRAFIA" lost its first letter):
    // the box, the controls under it, its frame and the window grow with
    // the longest name.
    if (const int grow = layout::widenToEntries(m_combo1)) {
        for (QWidget* w : std::initializer_list<QWidget*>{label3, label4, m_text3, frame2, this})
            w->resize(w->width() + grow, w->height());
    }
    // Only the name is set here; no bank is loaded until one is picked or the set-up is confirmed.
    s.TestName = QStringLiteral("GENERAL");
    // The class box is still empty at this point, so a new window also clears the class name left
    // from before.
    s.ClassName = m_text1->text();
    s.ExerciseDate = m_text2->text();
}

// A window that already exists is just brought to the front, with TestDir left alone. The folder
// search runs only before a new one is created.
Classe* Classe::open(App& app) {
    Classe* c = app.forms().find<Classe>();
    if (!c) {
        SharedState& s = app.state();
        const QString before = s.TestDir;
        s.TestDir = app.home() + QStringLiteral("TEST/");
        // The condition reads TestDir again after every choice, so the loop ends only when the
        // folder holds a bank or the chooser is given up.
        while (!filelookup::anyNoCase(s.TestDir, kBankPattern)) {
            if (!DriveDir::choose(app)) {
                s.TestDir = before;
                return nullptr;
            }
        }
        // Created only now, because the constructor fills its list from the folder found above.
        c = app.forms().form<Classe>();
    }
    c->show();
    c->raise();
    c->activateWindow();
    return c;
}

void Classe::text1Change(const QString& text) { m_app.state().ClassName = text; }

// Showing the count means that picking a bank overwrites any number already typed.
void Classe::combo1Click() { loadBank(m_combo1->currentText(), true); }

bool Classe::loadBank(const QString& name, bool showCount) {
    SharedState& s = m_app.state();
    if (name.trimmed().isEmpty()) {
        // No name is no bank: the same message as for a bank that is missing.
        m_app.ui().message(BankLoader::unreadableMessage(s.TestDir + QStringLiteral(".XLS")),
                           QString(), Ui::Icon::Critical);
        return false;
    }
    const QString before = s.TestName;
    // The name goes into the state first because load() gets no name of its own. The earlier one
    // is kept to be put back if the file cannot be read.
    s.TestName = name;
    m_app.results().close();
    setCursor(Qt::WaitCursor);
    // The count is remembered as well as shown, so that confirming can tell it from a number typed
    // by the teacher. User input is held back while events are processed; otherwise a click on OK
    // could start a second load inside this one.
    const BankLoadResult result = BankLoader::load(
        s, m_app.random(),
        [&](int count) {
            if (showCount) {
                m_countShown = QString::number(count);
                m_text3->setText(m_countShown);
            }
            // Big banks: keep the running count moving on screen.
            if (count % 50 == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        BankLoader::Detail::Outcome);
    unsetCursor();
    // A message does not always mean failure: a bank cut at the limit gives a warning and the
    // set-up goes on with the questions that fit.
    if (!result.message.isEmpty())
        m_app.ui().message(result.message, QString(),
                           result.read() ? Ui::Icon::Warning : Ui::Icon::Critical);
    if (result.status == BankLoadResult::Status::Unreadable) {
        // Nothing was loaded: the tables still belong to the earlier name.
        s.TestName = before;
        return false;
    }
    // The path marks which bank the tables hold, and confirming compares it with the name in the
    // box. The copy is kept here, before any reordering, so that every student's draw starts from
    // the whole bank.
    s.LoadedBank = result.path;
    TestSetup::keepLoaded(s, result.path);
    return true;
}

// An early return leaves the window open and ConfirmedSetUp as it was, so the teacher can correct
// the entry and press OK again.
void Classe::command1Click() {
    SharedState& s = m_app.state();
    // Seeded before a possible load as well as before the reordering, since both are given this
    // random source.
    m_app.random().seedFromClock();
    const QString name = m_combo1->currentText();

    // The tables hold no bank, or another one than the name typed: load it.
    // A number the teacher typed stays; a count an earlier load wrote follows
    // the new bank.
    if (s.QuestionCount == 0 || s.LoadedBank.isEmpty() || bankFile(s, name) != s.LoadedBank) {
        // If the last load wrote 30 and the box still says 30, it will show the new bank's count;
        // if the teacher changed it to 10, the 10 stays and is used for the cut. An empty box also
        // takes the new count.
        const QString typed = m_text3->text();
        if (!loadBank(name, typed.trimmed().isEmpty() || typed == m_countShown))
            return;
    }
    // Stored here too, because loadBank() is skipped when the bank is already in the tables.
    s.TestName = name;
    s.ExerciseDate = m_text2->text();
    s.ClassName = m_text1->text();

    if (s.RandomOrder == 1)
        TestSetup::reorder(s, m_app.random());
    // Cutting after the reordering makes the questions left a random choice; the other way round
    // the test would be the first ones of the bank, shuffled.
    TestSetup::cut(s, m_text3->text());
    TestSetup::computeMaxScore(s);

    if (s.WriteResults == 1) {
        // The path is worked out from the state, so the names and the date are stored before this
        // point.
        const QString file = ResultsFile::path(s);
        QString keptAs;
        QString why;
        if (!ResultsFile::start(m_app.results(), s, &keptAs, &why)) {
            // Both values go into a single arg() call, so a percent sign and digit inside the file
            // path are not taken for a place to fill.
            m_app.ui().message(QStringLiteral("Impossibile creare il file dei risultati %1.\n%2"
                                              "Controllare la cartella oppure togliere "
                                              "\"Scrittura dei Risultati su file\" nei "
                                              "Parametri.")
                                   .arg(file, why.isEmpty() ? QString() : why + u'\n'),
                               QString(), Ui::Icon::Critical);
            return;
        }
        if (!keptAs.isEmpty())
            tellKept(file, keptAs);
    }

    // The number is kept as typed, not as the resulting count, because later draws start from the
    // full bank and apply the cut again. LoadedBank goes in as the bank file, which is what
    // drawForStudent() compares with the kept copy.
    s.ConfirmedSetUp = {s.LoadedBank, s.TestDir,      s.TestName,
                        s.ClassName,  s.ExerciseDate, m_text3->text()};
    s.TestLoaded = NumText::int16(1);
    MainForm* main = m_app.forms().mainForm();
    // After a recorded test the next student gives a name first.
    main->testButton()->setEnabled(!s.AwaitingStudent);
    main->listButton()->setEnabled(true);
    // Hidden rather than closed, since closing would delete the window and the entries in it.
    hide();
}

// Only the file name of the original is shown, while the new place is given just as
// ResultsFile::start() reported it.
void Classe::tellKept(const QString& from, const QString& keptAs) {
    m_app.ui().message(QStringLiteral("I risultati già scritti in %1 sono conservati in %2.")
                           .arg(QFileInfo(from).fileName(), keptAs),
                       QString(), Ui::Icon::Information);
}
