#include "review/ui/risultati.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/modal.h"
#include "core/numrules.h"
#include "review/resultsworkbook.h"
#include "review/reviewtable.h"
#include "review/ui/flexgrid.h"
#include "review/ui/riepilogo.h"
#include "review/ui/scelris.h"
#include "sheet/sheetcomponent.h"
#include "sheet/ui/frmexcel.h"
#include "sheet/ui/sheetcontrol.h"
#include "tableprint/ui/stampa.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

struct Box {
    const char* label;
    const char* labelName;
    QRect labelPlace;
    int text; // number of the text box
    QRect textPlace;
    bool bold;
};

constexpr Box kBoxes[] = {
    {"Test", "Label1", {120, 240, 375, 375}, 1, {600, 240, 1335, 375}, false},
    {"Classe", "Label2", {2280, 240, 615, 375}, 2, {2880, 240, 855, 375}, false},
    // At 3960 its box, from 4320, hid the last letter: 60 twips further left.
    {"Data", "Label3", {3900, 240, 615, 375}, 3, {4320, 240, 1095, 375}, false},
    {"Punti", "Label7", {5640, 240, 495, 375}, 4, {6120, 240, 735, 375}, false},
    // Wide enough for their words, and the two lines of "Risposte Esatte"
    // tall enough: narrower, "Allievo" and "Risposte" lost their last letter.
    {"Allievo", "Label4", {120, 840, 765, 375}, 5, {900, 840, 1995, 375}, true},
    {"Risposte Esatte", "Label5", {3180, 780, 870, 510}, 6, {4080, 840, 495, 375}, false},
    {"/", "Label8", {4560, 840, 135, 375}, 8, {4680, 840, 495, 375}, false},
    {"Voto", "Label6", {5520, 840, 495, 255}, 7, {6120, 840, 735, 375}, true},
};

void placeTwips(QWidget* w, const QRect& r) {
    layout::place(w, r.x(), r.y(), r.width(), r.height());
}

// The chooser comes first when no student is known yet in this run.
void chooseWhenNoStudent(App& app) {
    if (app.state().StudentName.isEmpty())
        ScelRis::choose(app);
}

// The record number asked for, moved by step, kept within whole numbers.
int movedIndex(const NumText& index, int step) {
    const double now = std::clamp(index.toDouble(), -1e9, 1e9);
    return static_cast<int>(numrules::roundHalfEven(now)) + step;
}

} // namespace

Risultati::Risultati(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("Risultati"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("RISULTATI DEL TESTO"));

    for (const Box& b : kBoxes) {
        auto* label = new QLabel(QString::fromUtf8(b.label), this);
        label->setObjectName(QString::fromLatin1(b.labelName));
        label->setWordWrap(true);
        label->setFont(layout::font(b.text == 8 ? 12 : 9.75, b.bold || b.text == 8));
        placeTwips(label, b.labelPlace);

        auto* text = new QLineEdit(this);
        text->setObjectName(QStringLiteral("Text%1").arg(b.text));
        text->setFont(layout::font(9.75, b.bold));
        text->setAccessibleName(label->text());
        placeTwips(text, b.textPlace);
        m_text[b.text] = text;
    }

    struct Button {
        const char* name;
        const char* caption;
        QRect place;
        bool bold;
        void (Risultati::*click)();
    };
    const Button buttons[] = {
        {"Command1", "File Ris", {7320, 120, 735, 255}, false, &Risultati::command1Click},
        {"Stamp", "&Stampa", {8160, 120, 735, 255}, false, &Risultati::stampClick},
        {"Command6", "&Chiudi", {7320, 480, 735, 255}, false, &Risultati::command6Click},
        {"Command5", "&Antepr", {8160, 480, 735, 255}, false, &Risultati::command5Click},
        {"Command3", "<", {7320, 840, 372, 372}, true, &Risultati::command3Click},
        {"Command2", ">", {7800, 840, 372, 372}, true, &Risultati::command2Click},
        {"Command4", "1°", {8400, 840, 495, 372}, true, &Risultati::command4Click},
        {"Command7", "&EXCEL", {6960, 120, 255, 1095}, false, &Risultati::command7Click},
        // Under the grid, where nothing else stands.
        {"Command8", "&Riepilogo classe", {120, 6030, 1815, 330}, false, &Risultati::command8Click},
    };
    for (const Button& b : buttons) {
        auto* button = new CommandButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFont(b.bold ? layout::font(12, true) : layout::font(8.25));
        placeTwips(button, b.place);
        connect(button, &QPushButton::clicked, this, b.click);
        // Record browsing has no way in from the window; it stays hidden.
        if (b.bold)
            button->hide();
    }
    m_command7 = findChild<CommandButton*>(QStringLiteral("Command7"));
    // Taller than wide: its caption reads downwards.
    m_command7->setStacked(true);

    m_grid1 = new FlexGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));

    load();
}

void Risultati::load() {
    const bool excel = m_app.state().ExcelButtonSwitch.toBool();
    m_command7->setEnabled(excel);
    m_command7->setVisible(excel);
    setGeometry(layout::rect(900, 855, 9500, 7000));
    CaricaRisultati();
}

Risultati* Risultati::open(App& app) {
    Risultati* r = app.forms().find<Risultati>();
    if (!r) {
        chooseWhenNoStudent(app);
        r = app.forms().risultati();
    }
    r->show();
    r->raise();
    r->activateWindow();
    return r;
}

void Risultati::refreshAfterTest(App& app) {
    // The window now shows a test of the current bank: its results file is
    // the bank's, not one read before.
    app.state().ResultsFile = NumText();
    if (Risultati* r = app.forms().find<Risultati>())
        r->CaricaRisultati();
    else
        app.forms().risultati(); // its load fills it, hidden
}

void Risultati::CaricaRisultati() {
    const SharedState& s = m_app.state();
    const QLocale locale = QLocale::system();
    m_text[1]->setText(s.TestName);
    m_text[2]->setText(s.ClassName);
    m_text[3]->setText(s.ExerciseDate);
    m_text[4]->setText(ReviewTable::scoreText(s, locale));
    m_text[5]->setText(s.StudentName);
    m_text[6]->setText(numrules::plainNumber(s.CorrectCount, locale));
    m_text[7]->setText(ReviewTable::valueText(s.Grade, locale));
    m_text[8]->setText(numrules::plainNumber(s.QuestionCount, locale));

    layout::place(m_grid1, 120, 1440, 9000, 4500);
    m_grid1->setTable(ReviewTable::results(s, locale));
    m_printHeader = ResultsPrint::Header::of(s, locale);
}

ResultsPrint::Header Risultati::printHeader() const {
    ResultsPrint::Header h = m_printHeader;
    h.student = m_text[5]->text();
    h.className = m_text[2]->text();
    h.test = m_text[1]->text();
    h.date = m_text[3]->text();
    h.grade = m_text[7]->text();
    return h;
}

void Risultati::command1Click() {
    // Closing the chooser by its close box gives up: the window stays as it is.
    if (!ScelRis::choose(m_app))
        return;
    // The window comes back as if opened anew, on the record just read.
    hide();
    chooseWhenNoStudent(m_app);
    load();
    show();
    raise();
    activateWindow();
}

void Risultati::stampClick() {
    SharedState& s = m_app.state();
    s.PreviewOnly = 0;
    s.PrintGrid = m_grid1;
    Stampa::print(m_app);
}

void Risultati::command5Click() {
    SharedState& s = m_app.state();
    s.PreviewOnly = -1;
    s.PrintGrid = m_grid1;
    Stampa::preview(m_app);
}

void Risultati::command6Click() { close(); }

void Risultati::showRecord(int index) {
    m_app.state().ResultIndex = NumText::int32(index);
    ScelRis::LeggeAllievo(m_app);
    CaricaRisultati();
}

void Risultati::command2Click() { showRecord(movedIndex(m_app.state().ResultIndex, 1)); }

void Risultati::command3Click() { showRecord(movedIndex(m_app.state().ResultIndex, -1)); }

void Risultati::command4Click() { showRecord(0); }

void Risultati::Carica_Excel() { ResultsWorkbook::fill(m_app.sheet(), m_app.state()); }

void Risultati::command7Click() {
    // The student's result goes into the editor's workbook, which then shows;
    // unsaved work in the editor is asked about first.
    FrmExcel* editor = m_app.forms().form<FrmExcel>();
    if (!editor->maySafelyDiscard())
        return;
    Carica_Excel();
    editor->book() = m_app.sheet().workbook();
    editor->ss()->workbookReplaced();
    showModal(editor);
}

void Risultati::command8Click() { Riepilogo::openForResults(m_app); }
