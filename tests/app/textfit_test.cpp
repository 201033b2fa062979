// Every caption, label and list entry of the program's windows shows whole,
// with the program's fonts. The suite runs at 100 % and again at 200 %
// (QT_SCALE_FACTOR=2): see this folder's CMakeLists.txt.

#include "app/sharedstate.h"
#include "app/ui/about.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "app/ui/frminit.h"
#include "app/ui/frmtip.h"
#include "app/ui/layout.h"
#include "app/ui/mainform.h"
#include "app/ui/master.h"
#include "app/ui/parametri.h"
#include "app/ui/sysinfo.h"
#include "bank/ui/classe.h"
#include "bank/ui/converte.h"
#include "review/ui/scelris.h"
#include "testhome.h"
#include "testrun/ui/allievo.h"
#include "testrun/ui/immform.h"
#include "testrun/ui/suggform.h"
#include "testrun/ui/testform.h"
#include "textfit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>

namespace {

// The sample classroom's banks and old tests, and results files of two
// banks, one kept aside under its dated name.
void classroom(TestHome& t) {
    const QString examples = QStringLiteral(VERIFEX_EXAMPLES "/classroom/");
    // Creates TEST and TEST/tst in one call. It has to come before the copies, because QFile::copy
    // does not make missing folders and its result is not checked here.
    QDir().mkpath(t.path("TEST/tst"));
    for (const QString& rel : {QStringLiteral("TEST"), QStringLiteral("TEST/tst")}) {
        const QDir dir(examples + rel);
        // QDir::Files leaves out subfolders, so the pass over TEST skips tst, which has its own
        // pass.
        for (const QString& name : dir.entryList(QDir::Files))
            QFile::copy(dir.filePath(name), t.path(rel + u'/' + name));
    }
    QFile::copy(examples + QStringLiteral("TIPOFDAY.TXT"), t.path("TIPOFDAY.TXT"));
    t.write("TEST/GEOGRAFIA.RST", "");
    t.write("TEST/GEOGRAFIA_2024-11-19_10-19-24.RST", "");
    // The folder path ends with a slash, like the one the bank loader's tests set.
    t.app().state().TestDir = t.path("TEST/");
}

// The program's own font, as at start-up, for the time of a test.
struct ProgramFont {
    // The member initialiser runs before the constructor's body, so this holds the font in force
    // before the change.
    QFont before = QApplication::font();
    ProgramFont() { QApplication::setFont(layout::font(8.25)); }
    ~ProgramFont() { QApplication::setFont(before); }
};

// ASSERT_TRUE returns from this function alone: a null window is reported and the calling test
// goes on to its next line.
void expectWhole(QWidget* w, const char* name) {
    ASSERT_TRUE(w) << name;
    w->show();
    // Lets the pending show and layout events run, so that the texts are measured at the window's
    // final sizes.
    QCoreApplication::processEvents();
    const QStringList cut = cutTexts(w);
    EXPECT_TRUE(cut.isEmpty()) << name << ":\n  " << cut.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace

TEST(TextFit, EveryWindowShowsItsTextsWhole) {
    // Declared first and so destroyed last: the old font returns after the windows owned below and
    // the TestHome are gone.
    ProgramFont font;
    TestHome t;
    classroom(t);
    App& app = t.app();
    FormRegistry& forms = app.forms();

    MainForm* main = forms.mainForm();
    // Both buttons are made visible so that their captions are part of the check.
    main->convertiButton()->setVisible(true);
    main->domandeButton()->setVisible(true);
    expectWhole(main, "MainForm");
    main->hide();

    Classe* classe = Classe::open(app);
    ASSERT_TRUE(classe);
    auto* combo = classe->findChild<QComboBox*>(QStringLiteral("Combo1"));
    // findText gives -1 for an absent entry, which would leave the combo box with nothing
    // selected.
    combo->setCurrentIndex(combo->findText(QStringLiteral("GEOGRAFIA")));
    expectWhole(classe, "Classe");
    classe->hide();

    Parametri* parametri = forms.parametri();
    parametri->setBox(9, 1); // the time boxes shown
    expectWhole(parametri, "Parametri");
    parametri->hide();

    ScelRis* scelris = forms.scelRis();
    expectWhole(scelris, "ScelRis");
    scelris->hide();

    Converte* converte = Converte::open(app);
    expectWhole(converte, "Converte");
    converte->close();

    Allievo* allievo = forms.allievo();
    allievo->text2()->setText(QStringLiteral("Rossi Mario"));
    expectWhole(allievo, "Allievo");
    allievo->hide();

    TestForm* test = forms.testForm();
    test->setTimeControl(true);
    expectWhole(test, "TestForm");
    test->hide();

    // The pointers have different classes, so the list's element type is spelled out; it could not
    // be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{forms.master(), forms.suggForm(),
                                                      forms.immForm(), forms.form<DriveDir>()}) {
        // The temporary byte array lives until the end of the full expression, so the name pointer
        // stays valid during the call.
        expectWhole(w, w->objectName().toLatin1().constData());
        w->hide();
    }

    // These four windows belong to the test. They are destroyed before the TestHome whose App they
    // were given.
    auto about = std::make_unique<About>(app);
    expectWhole(about.get(), "About");
    auto sysinfo = std::make_unique<SysInfo>(app);
    expectWhole(sysinfo.get(), "SysInfo");
    auto tip = std::make_unique<FrmTip>(app);
    expectWhole(tip.get(), "FrmTip");
    auto splash = std::make_unique<FrmInit>(app);
    expectWhole(splash.get(), "FrmInit");
}
