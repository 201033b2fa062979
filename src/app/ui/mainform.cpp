#include "app/ui/mainform.h"

#include "app/configfile.h"
#include "app/credits.h"
#include "app/excelbuttonsetting.h"
#include "app/fullscreensetting.h"
#include "app/orderperstudentsetting.h"
#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/about.h"
#include "app/ui/app.h"
#include "app/ui/artwork.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/frminit.h"
#include "app/ui/frmtip.h"
#include "app/ui/layout.h"
#include "app/ui/master.h"
#include "app/ui/modal.h"
#include "app/ui/parametri.h"
#include "bank/ui/classe.h"
#include "bank/ui/converte.h"
#include "core/ui.h"
#include "questions/ui/editordomande.h"
#include "review/ui/lista.h"
#include "review/ui/risultati.h"
#include "sheet/ui/frmexcel.h"
#include "testrun/ui/allievo.h"
#include "testrun/ui/modulo.h"
#include "testrun/ui/resumeoffer.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>

namespace {

// The main window's labels stand centred in their boxes.
QLabel* colouredLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                      const QColor& color) {
    QLabel* l = layout::colouredLabel(parent, name, text, font, color);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

MainForm::MainForm(App& app)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      m_app(app) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Gestione TEST  ") + credits::authorLine());
    setGeometry(layout::rect(4035, 2925, 7350, 5700));
    setFixedSize(size());

    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setFrameShape(QFrame::Box);
    layout::place(frame1, 360, 360, 6615, 2775);

    // Frame1 sits at 360,360: its items are placed relative to it.
    auto* label1 = colouredLabel(frame1, QStringLiteral("Label1"), QStringLiteral("Verifex"),
                                 layout::font(24, true, true), QColor(0, 0, 128));
    layout::place(label1, 1080, 240, 4455, 615);
    auto* label3 = colouredLabel(frame1, QStringLiteral("Label3"),
                                 QStringLiteral("Software x l 'utilizzazione di Test"),
                                 layout::font(12, true), QColor(0, 128, 0));
    layout::place(label3, 720, 960, 5535, 495);

    auto* image1 = new QLabel(frame1);
    image1->setObjectName(QStringLiteral("Image1"));
    layout::place(image1, 2880, 1440, 945, 465);
    image1->setScaledContents(true);
    image1->setPixmap(artwork::testSheet(image1->size()));

    m_label2 = colouredLabel(frame1, QStringLiteral("Label2"), credits::authorLine(),
                             layout::font(9.75, true), Qt::red);
    m_label2->setAutoFillBackground(true);
    QPalette pal = m_label2->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_label2->setPalette(pal);
    m_label2->setFrameShape(QFrame::Box);
    m_label2->setToolTip(QStringLiteral("Clicka x informazioni"));
    m_label2->setCursor(Qt::PointingHandCursor);
    layout::place(m_label2, 1800, 2040, 3135, 375);
    m_label2->installEventFilter(this);
    // F1 opens the about box from the keyboard, as a click on the credit does.
    auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(about, &QShortcut::activated, this, &MainForm::label2Click);

    struct Button {
        CommandButton** slot;
        const char* name;
        const char* caption;
        QRect place;
        bool bold;
        void (MainForm::*click)();
    };
    CommandButton* command1 = nullptr;
    CommandButton* command2 = nullptr;
    CommandButton* command4 = nullptr;
    CommandButton* command5 = nullptr;
    const Button buttons[] = {
        {&command1,
         "Command1",
         "&Classe-TEST",
         {360, 3600, 1455, 495},
         false,
         &MainForm::command1Click},
        {&command2,
         "Command2",
         "&Allievo",
         {2520, 3600, 1095, 495},
         false,
         &MainForm::command2Click},
        {&command5,
         "Command5",
         "&Parametri",
         {4320, 3600, 1335, 495},
         false,
         &MainForm::command5Click},
        {&m_command6,
         "Command6",
         "&Lista",
         {6240, 3600, 735, 495},
         false,
         &MainForm::command6Click},
        {&m_converti,
         "Converti",
         "Converti",
         {2520, 4440, 2775, 255},
         false,
         &MainForm::convertiClick},
        {&m_domande, "Domande", "&Domande", {360, 4440, 1455, 255}, false, &MainForm::domandeClick},
        {&m_mastercmd,
         "Mastercmd",
         "&Master",
         {6120, 4440, 855, 495},
         false,
         &MainForm::mastercmdClick},
        {&m_command3, "Command3", "&Test", {360, 5040, 1095, 495}, true, &MainForm::command3Click},
        {&m_command7,
         "Command7",
         "&Risultati",
         {3240, 5040, 1095, 495},
         false,
         &MainForm::command7Click},
        {&command4, "Command4", "&FINE", {5760, 5040, 1215, 492}, true, &MainForm::command4Click},
    };
    for (const Button& b : buttons) {
        auto* button = new CommandButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFont(layout::font(9.75, b.bold));
        layout::place(button, b.place.x(), b.place.y(), b.place.width(), b.place.height());
        connect(button, &QPushButton::clicked, this, b.click);
        *b.slot = button;
    }
    m_command6->setEnabled(false);
    m_converti->setVisible(false);
    m_domande->setVisible(false);
    m_mastercmd->setVisible(false);
}

bool MainForm::startUp() {
    SharedState& s = m_app.state();

    showModal(m_app.forms().frmInit());
    if (m_app.ended())
        return false;

    s.MasterMode = NumText::int16(1);

    if (ConfigFile::read(m_app.configPath(), s) != ConfigFile::ReadResult::Ok)
        recover();
    s.OrderPerStudent = orderperstudentsetting::read(m_app.settingsPath());
    s.FullScreenTest = fullscreensetting::read(m_app.settingsPath());

    setBoxesFromState();

    m_command3->setEnabled(s.TestLoaded.toDouble() > 0);

    s.TestDir = m_app.home() + QStringLiteral("TEST/");
    s.ExcelButtonSwitch = NumText::boolean(excelbuttonsetting::read(m_app.settingsPath()));

    show();
    // The main window is drawn before the tip of the day is made and shown,
    // so it is on screen at once; otherwise both are drawn in one go.
    waitUntilPainted(this, 250);
    // A test interrupted by a crash comes before anything else.
    ResumeOffer::offer(m_app);
    // The tip of the day comes after the splash, as its check box promises.
    FrmTip::offerAtStartup(m_app);
    return true;
}

void MainForm::recover() {
    SharedState& s = m_app.state();
    ConfigFile::applyDefaults(s);
    m_app.closeAllFiles();
    if (!ConfigFile::write(m_app.configPath(), s) && !m_toldConfigUnwritable) {
        // Once: the recovery may run again for the boxes.
        m_toldConfigUnwritable = true;
        m_app.ui().message(QStringLiteral("Impossibile scrivere il file dei parametri %1 "
                                          "(cartella protetta o disco pieno).\nSi usano i "
                                          "parametri predefiniti fino alla chiusura del programma.")
                               .arg(m_app.configPath()),
                           QString(), Ui::Icon::Warning);
    }
}

void MainForm::setBoxesFromState() {
    // While every value is one a box can show, the parameters window, made
    // when it is first wanted, shows them from the state itself: it need not
    // be built before the main window is painted.
    Parametri* p = m_app.forms().find<Parametri>();
    if (!p) {
        bool showable = true;
        for (int i = 0; i < Parametri::kOptions; ++i)
            showable = showable && Parametri::stateValue(m_app.state(), i).has_value();
        if (showable)
            return;
        p = m_app.forms().parametri();
    }
    for (int i = 0; i < Parametri::kOptions; ++i) {
        auto v = Parametri::stateValue(m_app.state(), i);
        if (!v) {
            // A value no box can show: the recovery resets every flag, and
            // this box and the ones after it take the defaults.
            recover();
            v = Parametri::stateValue(m_app.state(), i);
        }
        p->setBox(i, v.value_or(0));
    }
}

void MainForm::command1Click() { Classe::open(m_app); }

void MainForm::command2Click() {
    Allievo* a = m_app.forms().allievo();
    a->hideResult();
    a->show();
    a->raise();
    a->activateWindow();
    a->command1()->setFocus();
}

void MainForm::command3Click() {
    // Without an unlock word the prompt that ends every test could never be
    // passed.
    if (!m_app.secrets().hasUnlockWord()) {
        m_app.ui().message(
            (m_app.secrets().unlockWordDamaged()
                 ? QStringLiteral("Il test non può iniziare: la parola di sblocco salvata in %1 è "
                                  "danneggiata.\n\n")
                       .arg(m_app.secrets().path())
                 : QStringLiteral("Il test non può iniziare: non è impostata la parola di sblocco "
                                  "che l'insegnante digita alla fine del test.\n\n")) +
                QStringLiteral("L'insegnante la imposta dal terminale con il comando\n"
                               "    verifex --home \"%1\" --set-unlock-word\n"
                               "scrivendo poi la parola (due lettere minuscole) e Invio.")
                    .arg(m_app.home()),
            QString(), Ui::Icon::Warning);
        return;
    }
    // A test interrupted on this PC is dealt with first; one resumed here
    // takes the place of the new one.
    if (ResumeOffer::offer(m_app))
        return;
    Modulo::RunTest(m_app);
}

void MainForm::command4Click() {
    // The question editor asks about changes not saved first; "Annulla"
    // there keeps the program running.
    if (EditorDomande* e = m_app.forms().find<EditorDomande>(); e && !e->close())
        return;
    // So does the spreadsheet editor about its workbook.
    if (FrmExcel* x = m_app.forms().find<FrmExcel>(); x && x->isVisible() && !x->close())
        return;
    m_app.endProgram();
}

void MainForm::command5Click() {
    Parametri* p = m_app.forms().parametri();
    p->setListCorrectVisible(!m_app.state().MasterMode.equals(0));
    p->show();
    p->raise();
    p->activateWindow();
}

void MainForm::command6Click() { Lista::open(m_app); }

void MainForm::command7Click() { Risultati::open(m_app); }

void MainForm::convertiClick() { Converte::open(m_app); }

void MainForm::domandeClick() { EditorDomande::open(m_app); }

void MainForm::showMasterButton(bool visible) { m_mastercmd->setVisible(visible); }

void MainForm::mastercmdClick() {
    Master* m = m_app.forms().master();
    m->show();
    m->raise();
    m->activateWindow();
}

void MainForm::label2Click() { About::showBox(m_app); }

void MainForm::closeEvent(QCloseEvent* event) {
    // No close box, and Alt+F4 does not end the program: only "&FINE" does.
    if (m_app.ended())
        event->accept();
    else
        event->ignore();
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_label2 && event->type() == QEvent::MouseButtonRelease) {
        label2Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
