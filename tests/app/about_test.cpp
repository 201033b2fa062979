/*
 * Drives the About box, the system information window and the manual window with clicks and keys,
 * and checks the facts collected from made-up system files. Opening a modal window holds up its
 * caller, so whenModal gets its callback first, then comes the click or call that opens the
 * window, and the callback ends with a key or button that closes it. Checks of the window's
 * contents run in the callback or on values it copies into locals, and the rest follow once the
 * opening call has returned. Files that play the part of the system are written into the TestHome
 * before anything reads them.
 */
#include "app/credits.h"
#include "app/systemfacts.h"
#include "app/ui/about.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "app/ui/manuale.h"
#include "app/ui/sysinfo.h"
#include "testhome.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

// A folder laid out like the system's own files, with what this test needs.
void writeSystem(TestHome& t) {
    // NAME and PRETTY_NAME differ on purpose: the expected distribution is the longer PRETTY_NAME,
    // without its quotes.
    t.write("sys/etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                                  "(bookworm)\"\nID=debian\n");
    t.write("sys/proc/sys/kernel/ostype", "Linux\n");
    t.write("sys/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    // Two processor entries share one model name, so the expected text names the model once and
    // adds the count: "Processore di prova 3000 (2 unità di calcolo)".
    t.write("sys/proc/cpuinfo", "processor\t: 0\nmodel name\t: Processore di prova 3000\n\n"
                                "processor\t: 1\nmodel name\t: Processore di prova 3000\n");
    // 8388608 kB divided by 1024 twice is 8 GB, and 4194304 kB is 4 GB, the two figures looked for
    // in the memory text. MemFree is tiny, so it cannot pass for the available memory.
    t.write("sys/proc/meminfo", "MemTotal:        8388608 kB\nMemFree:  1 kB\n"
                                "MemAvailable:    4194304 kB\n");
}

// Returns the value of the first fact with this name. An absent fact gives a marker instead of an
// empty string, so a failed comparison tells it apart from a fact whose value is empty.
QString factOf(const SystemFacts& f, const QString& name) {
    for (const auto& fact : f.facts)
        if (fact.name == name)
            return fact.value;
    return QStringLiteral("<missing>");
}

} // namespace

// The contents are checked in the callback while the box is up. The click on OK at its end closes
// the box and lets the mouse click on Label2 return.
TEST(About, CreditLabelOpensTheBoxWithTitleReleaseAndCredits) {
    TestHome t;
    MainForm* m = t.app().forms().mainForm();
    // Set in the callback and checked at the end: if the box never opened, the checks inside would
    // not run and nothing else would report it.
    bool seen = false;
    whenModal([&](QWidget* w) {
        seen = true;
        ASSERT_EQ(w->objectName(), "About");
        EXPECT_EQ(w->windowTitle(), "Informazioni su VERIFEX");
        EXPECT_EQ(child<QLabel>(w, "lblTitle")->text(), "VERIFEX");
        EXPECT_EQ(child<QLabel>(w, "lblVersion")->text(), "Release 2.1.32");
        EXPECT_EQ(child<QLabel>(w, "lblDescription")->text(), "Software per la Gestione di Test");
        EXPECT_EQ(child<QLabel>(w, "Image1")->toolTip(), "Verifex - Gestione Test");
        EXPECT_FALSE(child<QLabel>(w, "Image2")->pixmap().isNull());
        EXPECT_EQ(child<QLabel>(w, "Label1")->text(), credits::authorLine());
        EXPECT_FALSE(child<QLabel>(w, "lblDisclaimer")->text().isEmpty());
        child<QWidget>(w, "Line1(0)");
        child<QWidget>(w, "Line1(1)");
        EXPECT_EQ(child<QPushButton>(w, "cmdOK")->text(), "OK");
        // text() returns the ampersand that marks the shortcut letter, so it belongs in the
        // expected caption.
        EXPECT_EQ(child<QPushButton>(w, "cmdSysInfo")->text(), "&System Info...");
        EXPECT_EQ(child<QPushButton>(w, "cmdManuale")->text(), "&Manuale");
        EXPECT_EQ(w->size(), QSize(382, 275));
        child<QPushButton>(w, "cmdOK")->click();
    });
    QTest::mouseClick(child<QLabel>(m, "Label2"), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The three numbers joined by dots must give the text: 2, 1 and 32 make "2.1.32". The release is
// also written out in the box test above and in the system information test below, so a new
// release changes those too.
TEST(About, TheVersionIsTheProjectVersion) {
    EXPECT_EQ(credits::versionText(), "2.1.32");
    EXPECT_EQ(QStringLiteral("%1.%2.%3")
                  .arg(credits::versionMajor())
                  .arg(credits::versionMinor())
                  .arg(credits::versionRevision()),
              credits::versionText());
}

// Qt::Key_Return is the main key and Qt::Key_Enter the one on the keypad, so both are tried. Each
// key gets a fresh TestHome, and with it a box untouched by the key before.
TEST(About, EnterAndEscAnswerOk) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        TestHome t;
        QPointer<QWidget> box;
        whenModal([&](QWidget* w) {
            box = w;
            QTest::keyClick(w, key);
        });
        About::showBox(t.app());
        // The QPointer is null if the callback never ran or the box has been deleted since. The
        // box must therefore outlive showBox, hidden but not destroyed.
        ASSERT_TRUE(box) << key;
        EXPECT_FALSE(box->isVisible()) << key;
    }
}

TEST(About, F1OnTheMainWindowOpensTheBox) {
    TestHome t;
    MainForm* m = t.app().forms().mainForm();
    m->show();
    m->activateWindow();
    // Activation is asynchronous in Qt, so the key must wait until the window really is the active
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m));
    bool seen = false;
    whenModal([&](QWidget* w) {
        seen = w && w->objectName() == "About";
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::keyClick(m, Qt::Key_F1);
    EXPECT_TRUE(seen);
}

// The button is clicked on the form taken from the registry, without showBox, so the modal window
// the callback meets is SysInfo and not the About box.
TEST(About, SystemInfoShowsTheMachinesFactsInAWindowOfItsOwn) {
    TestHome t;
    writeSystem(t);
    About* about = t.app().forms().form<About>();
    // Must come before the click, which collects the facts; otherwise they would not come from the
    // folder written above.
    about->setSystemRoot(t.path("sys"));
    QStringList names, values;
    whenModal([&](QWidget* w) {
        ASSERT_EQ(w->objectName(), "SysInfo");
        auto* list = child<QTreeWidget>(w, "lstFacts");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            names << list->topLevelItem(i)->text(0);
            values << list->topLevelItem(i)->text(1);
        }
        // Copying happens while the window is open; the clipboard is checked after it has closed.
        child<QPushButton>(w, "cmdCopy")->click();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    child<QPushButton>(about, "cmdSysInfo")->click();
    EXPECT_TRUE(t.ui().messages().isEmpty());
    // The order counts as well as the names, since the checks below pick values by position: 0 is
    // the program, 5 the memory, 8 the program folder.
    EXPECT_EQ(names, (QStringList{"Programma", "Distribuzione", "Kernel", "Architettura",
                                  "Processore", "Memoria", "Schermo", "Versione di Qt",
                                  "Cartella del programma", "Eseguibile"}));
    // Stops the test here if rows are lacking, because the indexes below would run past the end of
    // the list. Positions 3, 6 and 9 (architecture, screen, executable) get no check of their
    // value.
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values[0], "VERIFEX Release 2.1.32");
    EXPECT_EQ(values[1], "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(values[2], "Linux 6.1.0-18-amd64");
    EXPECT_EQ(values[4], "Processore di prova 3000 (2 unità di calcolo)");
    EXPECT_TRUE(values[5].startsWith("8")) << values[5].toStdString();
    EXPECT_TRUE(values[5].contains("4")) << values[5].toStdString();
    EXPECT_EQ(values[7], QString::fromLatin1(qVersion()));
    EXPECT_EQ(values[8], t.home());
    // The copied text joins each name and value with a colon and a blank.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("Kernel: Linux 6.1.0-18-amd64"));
}

TEST(About, SystemInfoThatCannotBeReadGivesTheMessage) {
    TestHome t;
    // Writing this file makes the folder exist with none of the system's files in it, which is the
    // case where no fact can be read.
    t.write("empty/.keep", "");
    About* about = t.app().forms().form<About>();
    about->setSystemRoot(t.path("empty"));
    child<QPushButton>(about, "cmdSysInfo")->click();
    EXPECT_EQ(t.ui().messages(),
              QStringList{"Le informazioni sul sistema non sono attualmente disponibili."});
    // The message takes the place of the window: no SysInfo form may have been made.
    EXPECT_EQ(t.app().forms().find<SysInfo>(), nullptr);
}

// A single readable file is enough for machineRead. The cases also cover second choices:
// os-release under usr/lib, a kernel release without its ostype, and a Hardware line where no
// model name is given.
TEST(SystemFacts, EachMachineFactIsEnoughAndMissingOnesSaySo) {
    TestHome t;
    // One file at a time: each alone counts as something read.
    const struct {
        const char* file;
        const char* bytes;
        const char* fact;
        // Null asks for the ending " GB" alone, as for the 1048576 kB of the memory case.
        const char* value;
    } cases[] = {
        {"usr/lib/os-release", "PRETTY_NAME='Distribuzione X'\n", "Distribuzione",
         "Distribuzione X"},
        {"proc/sys/kernel/osrelease", "5.10.0\n", "Kernel", "5.10.0"},
        {"proc/cpuinfo", "processor : 0\nHardware : Scheda ARM\n", "Processore", "Scheda ARM"},
        {"proc/meminfo", "MemTotal: 1048576 kB\n", "Memoria", nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has a root of its own, root0/ to root3/, so a file from an earlier case cannot
        // supply the fact.
        const QString root = QStringLiteral("root%1/").arg(n++);
        t.write(root + c.file, c.bytes);
        const SystemFacts f = SystemFacts::collect(t.home(), t.path(root));
        EXPECT_TRUE(f.machineRead) << c.file;
        if (c.value)
            EXPECT_EQ(factOf(f, c.fact), c.value) << c.file;
        else
            EXPECT_TRUE(factOf(f, c.fact).endsWith(" GB")) << factOf(f, c.fact).toStdString();
        // Also looks at a fact whose file was not written. That is the kernel, except in the
        // kernel case, where the memory is looked at instead.
        EXPECT_EQ(factOf(f, c.fact == QLatin1String("Kernel") ? "Memoria" : "Kernel"),
                  "non disponibile");
    }
    EXPECT_TRUE(SystemFacts::collect(t.home()).machineRead); // this very machine
}

// "&Manuale" makes way for the teacher's manual, shown with its pictures in a
// window of its own; without the manual it says where it looked.
TEST(About, ManualeOpensTheTeachersManualOrSaysItIsMissing) {
    TestHome t;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // QImage::save does not create folders, so this one has to exist first.
    QDir().mkpath(t.path("doc/screenshots"));
    ASSERT_TRUE(picture.save(t.path("doc/screenshots/main.png")));
    t.write("doc/manuale.md", "# Manuale di Verifex\n\nLa finestra principale:\n\n"
                              "![Finestra principale](screenshots/main.png)\n");
    const struct {
        const char* name;
        // An empty path stands for a manual that was found nowhere; the message must then name the
        // first of Manuale::places().
        QString path;
        bool shown;
    } cases[] = {
        {"installed", t.path("doc/manuale.md"), true},
        {"missing", t.path("nessuno/manuale.md"), false},
        {"not found", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One TestHome serves the three cases, so the record is emptied for each; the count of one
        // message below would otherwise include earlier ones.
        t.ui().calls.clear();
        QPointer<QWidget> box;
        whenModal([&](QWidget* w) {
            box = w;
            auto* about = qobject_cast<About*>(w);
            ASSERT_TRUE(about);
            about->setManualPath(c.path);
            // The callback does not press OK. That showBox returns and the box is hidden shows
            // that this button closes it, whether or not the manual is there.
            child<QPushButton>(w, "cmdManuale")->click();
        });
        About::showBox(t.app());
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isVisible());
        Manuale* m = t.app().forms().find<Manuale>();
        // For a missing manual, no form at all and a form that is not visible are both accepted.
        EXPECT_EQ(m && m->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(m->windowTitle(), "Manuale di Verifex");
            QTextBrowser* b = m->browser();
            // toPlainText gives the rendered text, so the "# " of the heading must be gone.
            EXPECT_TRUE(b->toPlainText().startsWith("Manuale di Verifex"));
            // The picture is found beside the manual.
            const QVariant image = b->document()->resource(
                QTextDocument::ImageResource, QUrl(QStringLiteral("screenshots/main.png")));
            EXPECT_TRUE(image.isValid());
            EXPECT_TRUE(t.ui().messages().isEmpty());
            m->close();
        } else {
            const QStringList told = t.ui().messages();
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.first().startsWith("Il manuale non è installato"));
            EXPECT_TRUE(
                told.first().contains(c.path.isEmpty() ? Manuale::places().first() : c.path))
                << told.first().toStdString();
        }
        // deleteLater takes effect when control returns to the event loop. Carrying out pending
        // deletions here keeps a window from this pass from being found in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An installed program reads the manual from its documents folder.
TEST(About, TheManualIsLookedForAmongTheInstalledDocuments) {
    const QStringList places = Manuale::places();
    ASSERT_EQ(places.size(), 2);
    // cleanPath resolves the "/.." on both sides, so two spellings of the same folder compare
    // equal.
    EXPECT_EQ(QDir::cleanPath(places.first()),
              QDir::cleanPath(QCoreApplication::applicationDirPath() +
                              "/../share/doc/verifex/manuale.md"));
    EXPECT_TRUE(places.last().endsWith("/docs/manuale.md"));
    // With no file at any of the given places the result is empty, the same value the "not found"
    // case above hands to the box.
    EXPECT_EQ(Manuale::find({QStringLiteral("/nessun/posto/manuale.md")}), QString());
}
