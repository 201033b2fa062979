// Shows the program's main windows one at a time on the sample classroom and
// saves a picture of each, frame included: scripts/screenshots runs it on a
// virtual screen for the README and the teacher's manual.
#include "app/sharedstate.h"
#include "app/ui/about.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "app/ui/frmtip.h"
#include "app/ui/layout.h"
#include "app/ui/mainform.h"
#include "app/ui/master.h"
#include "app/ui/parametri.h"
#include "app/ui/qtui.h"
#include "bank/ui/classe.h"
#include "bank/ui/converte.h"
#include "core/programfolder.h"
#include "core/randomsource.h"
#include "questions/bankdocument.h"
#include "questions/ui/editordomande.h"
#include "review/ui/lista.h"
#include "review/ui/risultati.h"
#include "review/ui/scelris.h"
#include "tableprint/ui/stampa.h"
#include "testrun/ui/allievo.h"
#include "testrun/ui/modulo.h"
#include "testrun/ui/testform.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

namespace {

QString g_out;
int g_failures = 0;

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window as the screen shows it, with the window manager's frame.
void shoot(QWidget* w, const QString& name) {
    w->raise();
    w->activateWindow();
    wait(700);
    const QRect frame = w->frameGeometry();
    const QPixmap pm =
        w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = g_out + name + QStringLiteral(".png");
    if (pm.isNull() || !pm.save(path)) {
        QTextStream(stderr) << "screenshots: cannot save " << path << Qt::endl;
        ++g_failures;
        return;
    }
    QTextStream(stdout) << path << Qt::endl;
}

// Runs action on the modal window as soon as it is up.
void whenModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(300, [action] {
        if (QWidget* w = QApplication::activeModalWidget())
            action(w);
        else
            ++g_failures;
    });
}

void pick(QWidget* window, const QString& name) {
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("Combo1"));
    const int i = combo ? combo->findText(name) : -1;
    if (i < 0)
        return;
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// Gives the right answer of the question on screen.
void answerRight(App& app, TestForm* form) {
    const SharedState& s = app.state();
    const int q = s.CurrentQuestion;
    if (s.AnswerCount[q].toInt16() == 0) {
        form->text4()->setText(s.CorrectAnswer[q].toText().trimmed());
        return;
    }
    const int right = s.CorrectAnswer[q].toInt16();
    if (right >= 1 && right <= TestForm::kRows)
        form->option1(right - 1)->click();
}

// Sits the test on screen: the first question is shot, every question gets
// its right answer, the feedback is closed, the unlock word given, and the
// result shot before its window is closed.
void sitTest(App& app, const QString& shot = QStringLiteral("test")) {
    bool shotQuestion = false;
    std::function<void(QWidget*)> step = [&](QWidget* w) {
        if (auto* form = qobject_cast<TestForm*>(w)) {
            if (!form->answersLocked())
                answerRight(app, form);
            if (!shotQuestion) {
                shotQuestion = true;
                shoot(form, shot);
            }
            whenModal(step);
            form->ok()->click();
        } else if (auto* input = qobject_cast<QInputDialog*>(w)) {
            whenModal(step);
            // The sample folder's unlock word.
            input->setTextValue(QStringLiteral("ok"));
            input->accept();
        } else if (auto* allievo = qobject_cast<Allievo*>(w)) {
            if (shot == QLatin1String("test"))
                shoot(allievo, QStringLiteral("risultato"));
            allievo->command1Click();
        } else if (auto* box = qobject_cast<QDialog*>(w)) {
            whenModal(step);
            box->accept();
        }
    };
    whenModal(step);
    Modulo::RunTest(app);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("verifex"));
    QApplication::setFont(layout::font(8.25));
    QCommandLineParser parser;
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Program folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder of the pictures."),
                                 QStringLiteral("DIR"));
    parser.addOptions({home, out});
    parser.process(qapp);
    g_out = programfolder::withSlash(parser.value(out));
    QDir().mkpath(g_out);

    App app(programfolder::resolve(parser.value(home), QString()), std::make_unique<QtUi>(),
            std::make_unique<RandomSource>());
    MainForm* main = app.forms().mainForm();

    whenModal([](QWidget* splash) {
        shoot(splash, QStringLiteral("splash"));
        if (auto* go = splash->findChild<QPushButton*>(QStringLiteral("Command1")))
            go->click();
    });
    if (!main->startUp())
        return 1;
    if (FrmTip* tip = app.forms().find<FrmTip>()) {
        shoot(tip, QStringLiteral("tip"));
        tip->hide();
    }
    // Master mode, as after the right password.
    main->convertiButton()->setVisible(true);
    main->domandeButton()->setVisible(true);
    shoot(main, QStringLiteral("main"));

    if (Classe* classe = Classe::open(app)) {
        pick(classe, QStringLiteral("GEOGRAFIA"));
        shoot(classe, QStringLiteral("classe"));
        classe->hide();
    }

    main->command5Click();
    shoot(app.forms().parametri(), QStringLiteral("parametri"));
    // Quiet on a virtual screen: no sound device.
    app.forms().parametri()->setBox(7, 0);
    app.forms().parametri()->hide();

    // A short test sat by one student, for the teacher's manual.
    if (Classe* classe = Classe::open(app)) {
        if (auto* name = classe->findChild<QLineEdit*>(QStringLiteral("Text1")))
            name->setText(QStringLiteral("3B"));
        pick(classe, QStringLiteral("STORIA"));
        if (auto* count = classe->findChild<QLineEdit*>(QStringLiteral("Text3")))
            count->setText(QStringLiteral("3"));
        if (auto* ok = classe->findChild<QPushButton*>(QStringLiteral("Command1")))
            ok->click();
    }
    main->command6Click();
    if (Lista* lista = app.forms().find<Lista>()) {
        shoot(lista, QStringLiteral("lista"));
        lista->hide();
    }
    main->command2Click();
    Allievo* allievo = app.forms().allievo();
    allievo->text2()->setText(QStringLiteral("Rossi Mario"));
    shoot(allievo, QStringLiteral("allievo"));
    allievo->command1Click();
    sitTest(app);
    if (Risultati* risultati = Risultati::open(app)) {
        shoot(risultati, QStringLiteral("risultati"));
        // A warning of the preview (no printer on a virtual screen) is shot
        // and closed.
        QTimer::singleShot(1000, [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shoot(box, QStringLiteral("stampa-avviso"));
                box->accept();
            }
        });
        if (Stampa* stampa = Stampa::preview(app)) {
            shoot(stampa, QStringLiteral("stampa"));
            stampa->hide();
        }
        risultati->hide();
    }
    // The same test on the whole screen, as "Test a schermo intero" shows it.
    app.state().FullScreenTest = true;
    main->command2Click();
    allievo->text2()->setText(QStringLiteral("Bianchi Anna"));
    allievo->command1Click();
    sitTest(app, QStringLiteral("test-schermo-intero"));
    app.state().FullScreenTest = false;

    // The results-file chooser, with whatever files the folder holds.
    whenModal([](QWidget* chooser) {
        shoot(chooser, QStringLiteral("scelris"));
        chooser->hide();
    });
    ScelRis::pick(app);
    whenModal([](QWidget* dirs) {
        shoot(dirs, QStringLiteral("drivedir"));
        dirs->hide();
    });
    DriveDir::choose(app);
    if (Master* master = app.forms().master()) {
        master->show();
        shoot(master, QStringLiteral("master"));
        master->hide();
    }

    if (Converte* converte = Converte::open(app)) {
        pick(converte, QStringLiteral("SCIENZE"));
        shoot(converte, QStringLiteral("converte"));
        converte->close();
    }

    EditorDomande* domande = EditorDomande::open(app);
    if (domande->openBank(app.home() + QStringLiteral("TEST/STORIA.XLS"))) {
        // A question with its picture.
        for (int i = 0; i < domande->document().count(); ++i) {
            if (!domande->document().question(i).row.image.isEmpty()) {
                domande->select(i);
                break;
            }
        }
    }
    shoot(domande, QStringLiteral("domande"));
    domande->close();

    whenModal([](QWidget* about) {
        shoot(about, QStringLiteral("about"));
        whenModal([](QWidget* info) {
            shoot(info, QStringLiteral("sysinfo"));
            info->close();
        });
        if (auto* b = about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo")))
            b->click();
        about->hide();
    });
    About::showBox(app);

    app.endProgram();
    return g_failures == 0 ? 0 : 1;
}
