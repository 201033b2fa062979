/*
 * Turns one old .tst test into an .XLS bank from a small window. The static open brings forward
 * the window already there, or finds a folder holding at least one old test and has listTests fill
 * the combo from it. combo1Click reads the picked test into m_name and m_questions, and
 * command2Click writes those two out. m_name also serves as the state: it is empty until a test
 * has been read whole, and both bankPath and command2Click rely on that.
 */
#include "bank/ui/converte.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "bank/bankwriter.h"
#include "core/filelookup.h"
#include "core/programfolder.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "core/ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kOldPattern = QStringLiteral("*.tst");

// Cuts four characters, the length of ".tst" in either case, so STORIA.TST gives STORIA. It only
// fits names listed by kOldPattern, which end that way.
QString baseName(const QString& file) { return file.left(file.size() - 4); }

} // namespace

Converte::Converte(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("Converte"));
    // Closing destroys the window together with its folder and the test it read.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dati Classe"));
    setGeometry(layout::rect(1050, 1545, 6495, 3705));

    auto* frame2 = new QGroupBox(QStringLiteral("TEST"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    layout::place(frame2, 2400, 240, 1935, 2295);
    auto* label3 = new QLabel(QStringLiteral("Test da convertire"), frame2);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setAlignment(Qt::AlignCenter);
    layout::place(label3, 240, 360, 1335, 255);
    m_combo1 = new QComboBox(frame2);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(true);
    // Typed names are not added, so the list stays what listTests put in it.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->setAccessibleName(label3->text());
    layout::place(m_combo1, 240, 720, 1335, 315);
    auto* label4 = new QLabel(QStringLiteral("Numero Domande"), frame2);
    label4->setObjectName(QStringLiteral("Label4"));
    layout::place(label4, 240, 1320, 1575, 255);
    m_text3 = new QLineEdit(frame2);
    m_text3->setObjectName(QStringLiteral("Text3"));
    m_text3->setReadOnly(true);
    m_text3->setAccessibleName(label4->text());
    layout::place(m_text3, 240, 1680, 1335, 285);
    label3->setBuddy(m_combo1);
    label4->setBuddy(m_text3);

    m_command1 = new CommandButton(QStringLiteral("&Chiudi"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(layout::font(12, true));
    layout::place(m_command1, 720, 2880, 1575, 495);
    m_command2 = new CommandButton(QStringLiteral("&SALVA"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setFont(layout::font(12, true));
    m_command2->setEnabled(false); // until a test has been read whole
    layout::place(m_command2, 3600, 2880, 1575, 495);

    setTabOrder(m_combo1, m_text3);
    setTabOrder(m_text3, m_command2);
    setTabOrder(m_command2, m_command1);

    // activated comes from a choice of the user only, so the index and text set by listTests do
    // not start a load.
    connect(m_combo1, &QComboBox::activated, this, &Converte::combo1Click);
    // Enter in the combo loads the name typed, listed or not.
    m_combo1->lineEdit()->installEventFilter(this);
    connect(m_command1, &QPushButton::clicked, this, &Converte::command1Click);
    connect(m_command2, &QPushButton::clicked, this, &Converte::command2Click);
}

// A window already open keeps its folder and its test and is only raised; the search for a folder
// is for a new one.
Converte* Converte::open(App& app) {
    Converte* c = app.forms().find<Converte>();
    if (!c) {
        // The chooser leaves its folder in TestDir: it is taken from there and
        // TestDir goes back to the folder of the test in use.
        SharedState& s = app.state();
        const QString before = s.TestDir;
        QString folder = app.home() + QStringLiteral("TEST/tst/");
        // The folder chosen goes through the same test as the first one, so the loop ends with a
        // folder that has old tests or with the chooser given up. TestDir is put back before that
        // is checked, so both ways out leave it as it was. The window is created after the loop,
        // and giving up leaves none behind.
        while (!filelookup::anyNoCase(folder, kOldPattern)) {
            const bool chosen = DriveDir::choose(app);
            folder = s.TestDir;
            s.TestDir = before;
            if (!chosen)
                return nullptr;
        }
        c = app.forms().form<Converte>();
        c->listTests(folder);
    }
    c->show();
    c->raise();
    c->activateWindow();
    c->m_combo1->setFocus();
    return c;
}

void Converte::listTests(const QString& folder) {
    m_folder = folder;
    m_combo1->clear();
    for (const QString& file : filelookup::listNoCase(folder, kOldPattern))
        m_combo1->addItem(baseName(file));
    // Every name shows whole: the box and its frame grow with the longest,
    // and the window when the frame would pass its edge.
    if (const int grow = layout::widenToEntries(m_combo1)) {
        // The entries have just widened the combo by grow, so its frame takes the same amount and
        // the count box below follows the combo's new width.
        QWidget* frame = m_combo1->parentWidget();
        frame->resize(frame->width() + grow, frame->height());
        m_text3->resize(m_combo1->width(), m_text3->height());
        // QRect::right() is the last column inside the frame, hence the 1: a frame at 160 and 129
        // wide has right() 288 and its edge at 289. The margin is added to that edge.
        const int right = frame->geometry().right() + 1 + layout::px(240);
        if (right > width())
            resize(right, height());
    }
    // The first item added to an empty combo becomes the current one; without this a test would
    // look picked though none has been read.
    m_combo1->setCurrentIndex(-1);
    m_combo1->setEditText(QString());
}

// The path follows the test loaded, not the text now in the combo, which may have been edited
// since.
QString Converte::bankPath() const {
    if (m_name.isEmpty())
        return QString();
    return m_app.home() + QStringLiteral("EXCEL/") + m_name + QStringLiteral(".XLS");
}

void Converte::combo1Click() {
    // In an editable combo this is the text of its edit line, so a pick from the list and a typed
    // name take the same way.
    const QString wanted = m_combo1->currentText().trimmed();
    if (wanted.isEmpty())
        return;
    // Only a test of the listed folder: the name is matched against its
    // files, so a typed path cannot reach elsewhere.
    QString file;
    // An exact name ends the search; the first one differing only in case is kept as second
    // choice. With STORIA.tst and storia.tst in the folder, "storia" takes the second file and
    // "Storia" the first. The folder is listed afresh, so a file removed meanwhile is reported as
    // not found.
    for (const QString& f : filelookup::listNoCase(m_folder, kOldPattern)) {
        if (baseName(f) == wanted) {
            file = f;
            break;
        }
        if (file.isEmpty() && baseName(f).compare(wanted, Qt::CaseInsensitive) == 0)
            file = f;
    }
    // The earlier test is dropped before the new one is looked at, so after a missing file or a
    // failed read there is nothing left to save under the wrong name.
    m_name.clear();
    m_questions.clear();
    m_command2->setEnabled(false);
    m_text3->clear();
    if (file.isEmpty()) {
        m_app.ui().message(
            QStringLiteral("Il test %1 non si trova nella cartella %2.").arg(wanted, m_folder),
            QString(), Ui::Icon::Warning);
        return;
    }

    setCursor(Qt::WaitCursor);
    // The callback shows the count while the read is still running. User input is left out of the
    // events processed there, so a key or click cannot start a second load inside this one.
    const OldTest::Load load = OldTest::read(m_folder + file, [this](int count) {
        m_text3->setText(QString::number(count));
        // Long tests: keep the running count moving on screen.
        if (count % 50 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    unsetCursor();
    if (!load.ok) {
        m_text3->clear();
        m_app.ui().message(load.message, QString(), Ui::Icon::Critical);
        return;
    }
    // The name comes from the file found, not from the text typed: "storia" matched to STORIA.tst
    // is saved as STORIA.XLS.
    m_name = baseName(file);
    m_questions = load.questions;
    m_text3->setText(QString::number(m_questions.size()));
    m_command2->setEnabled(true);
}

void Converte::command2Click() {
    // The button is disabled in this state, but the slot is public and can be called without it.
    if (m_name.isEmpty())
        return;
    const QString path = bankPath();
    const QString dir = m_app.home() + QStringLiteral("EXCEL/");
    QString why;
    // Asked before any folder is made or byte written, so a refusal leaves the disk as it was.
    if (!programfolder::keepsInside(m_app.home(), path, &why)) {
        m_app.ui().message(why, QString(), Ui::Icon::Critical);
        return;
    }
    // The write is tried only once the folder is there, and either failure gives the same message.
    // The test stays loaded, so saving can be tried again.
    if (!safewrite::makeFolders(dir) ||
        !textfile::writeBytes(path, BankWriter::bytes(m_name, m_questions))) {
        m_app.ui().message(QStringLiteral("Impossibile scrivere il file %1.\nControllare che la "
                                          "cartella esista e si possa scrivere.")
                               .arg(path),
                           QString(), Ui::Icon::Critical);
        return;
    }
    m_app.ui().message(QStringLiteral("Test %1 convertito in %2.\nPer usarlo in classe, spostare "
                                      "il file nella cartella %3.")
                           .arg(m_name, path, m_app.home() + QStringLiteral("TEST/")),
                       QString(), Ui::Icon::Information);
}

void Converte::command1Click() { close(); }

bool Converte::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_combo1->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one of the keypad. Answering true keeps the key
        // from the edit line, so the combo's own handling of it does not load a listed name a
        // second time.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            combo1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
