/*
 * Runs the tip of the day window against tip files, fixed random draws and the user's start-up
 * setting. Some tests make the form directly with form(), which already draws a first tip; others
 * go through the main form's startUp and look the tip up with find(), which makes nothing. The
 * file, the draws and the setting must therefore be in place before the form is made or the
 * program started.
 */
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/frmtip.h"
#include "app/ui/mainform.h"
#include "testhome.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Compared as a whole, so the CR LF pairs and the blank at the end count too.
const QString kMissing = QStringLiteral(
    "File TIPOFDAY.TXT non trovato.\r\n\r\nCreare un file di testo chiamato TIPOFDAY.TXT "
    "utilizzando Blocco note ed inserire un suggerimento per riga. Salvare il file nella stessa "
    "directory dell'applicazione ");

QString shown(FrmTip* tip) { return child<QLabel>(tip, "lblTipText")->text(); }

bool startPastSplash(TestHome& t) {
    // The modal splash blocks inside startUp, so its click is set up beforehand.
    whenModal([](QWidget* w) { child<QPushButton>(w, "Command1")->click(); });
    return t.app().forms().mainForm()->startUp();
}

} // namespace

TEST(FrmTip, ShowsTheWindowsTexts) {
    TestHome t;
    FrmTip* tip = t.app().forms().form<FrmTip>();
    EXPECT_EQ(tip->windowTitle(), "Suggerimento del giorno");
    EXPECT_EQ(child<QLabel>(tip, "Label1")->text(), "Non tutti sanno che...");
    EXPECT_EQ(child<QPushButton>(tip, "cmdOK")->text(), "OK");
    EXPECT_EQ(child<QPushButton>(tip, "cmdNextTip")->text(), "&Successivo");
    EXPECT_EQ(child<QCheckBox>(tip, "chkLoadTipsAtStartup")->text(),
              "&Mostra i suggerimenti all'avvio");
    EXPECT_TRUE(child<QCheckBox>(tip, "chkLoadTipsAtStartup")->isChecked());
    child<QWidget>(tip, "Picture1");
    EXPECT_EQ(tip->size(), QSize(361, 250));
}

TEST(FrmTip, PicksTipsAtRandomFromTheProgramsSource) {
    TestHome t;
    // Windows-1252, CR LF, and a line end after the last tip.
    t.write("tipofday.txt", "Primo\r\nSecondo \xe8 qui\r\nTerzo\r\n");
    // With three tips a draw r picks number int(3 * r) + 1: 0.5 gives 1.5, so tip 2; 0.0 gives tip
    // 1; 0.99 gives 2.97, so tip 3. Making the form uses the first draw, the three clicks use the
    // others.
    t.setRandom({0.5, 0.0, 0.0, 0.99});
    FrmTip* tip = t.app().forms().form<FrmTip>();
    // The lower-case file name is found too, byte E8 becomes è, and the last line end adds no
    // fourth tip.
    EXPECT_EQ(tip->tips(), (QStringList{"Primo", "Secondo è qui", "Terzo"}));
    EXPECT_EQ(shown(tip), "Secondo è qui");
    auto* next = child<QPushButton>(tip, "cmdNextTip");
    next->click();
    EXPECT_EQ(shown(tip), "Primo");
    next->click(); // the same tip may come twice in a row
    EXPECT_EQ(shown(tip), "Primo");
    next->click();
    EXPECT_EQ(shown(tip), "Terzo");
}

TEST(FrmTip, MissingOrEmptyFileShowsTheInstructions) {
    const struct {
        const char* name;
        const char* bytes; // nullptr: no file at all
    } cases[] = {{"missing", nullptr}, {"empty", ""}};
    for (const auto& c : cases) {
        TestHome t;
        // An empty string is not a null pointer, so the "empty" case does write a file, of zero
        // bytes.
        if (c.bytes)
            t.write("TIPOFDAY.TXT", c.bytes);
        FrmTip* tip = t.app().forms().form<FrmTip>();
        EXPECT_EQ(shown(tip), kMissing) << c.name;
        child<QPushButton>(tip, "cmdNextTip")->click();
        EXPECT_EQ(shown(tip), kMissing) << c.name;
        EXPECT_TRUE(tip->tips().isEmpty()) << c.name;
    }
}

TEST(FrmTip, EmptyLinesInsideTheFileAreTips) {
    TestHome t;
    t.write("TIPOFDAY.TXT", "Uno\n\nTre");
    t.setRandom({0.5});
    FrmTip* tip = t.app().forms().form<FrmTip>();
    EXPECT_EQ(tip->tips(), (QStringList{"Uno", "", "Tre"}));
    // Counted from 1: a draw of 0.5 among three tips picks the second, here the empty line.
    EXPECT_EQ(tip->currentTip(), 2);
}

TEST(FrmTip, EnterAndEscHideIt) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TestHome t;
        FrmTip* tip = t.app().forms().form<FrmTip>();
        tip->show();
        QTest::keyClick(tip, key);
        EXPECT_FALSE(tip->isVisible()) << key;
    }
}

TEST(FrmTip, ShownAfterTheSplashUntilTheTeacherTurnsItOff) {
    TestHome t;
    t.write("TIPOFDAY.TXT", "Un suggerimento\r\n");
    ASSERT_TRUE(startPastSplash(t));
    FrmTip* tip = t.app().forms().find<FrmTip>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(shown(tip), "Un suggerimento");

    auto* box = child<QCheckBox>(tip, "chkLoadTipsAtStartup");
    box->click();
    // The click itself stores the choice; OK has not been pressed yet.
    EXPECT_EQ(t.app().userSettings().value("Options/Show Tips at Startup").toString(), "0");
    child<QPushButton>(tip, "cmdOK")->click();
    EXPECT_FALSE(tip->isVisible());

    // Kept in the per-user settings file, as the next start reads it.
    QSettings kept(t.path(".user-settings.conf"), QSettings::IniFormat);
    EXPECT_EQ(kept.value("Options/Show Tips at Startup").toString(), "0");

    box->click();
    EXPECT_EQ(t.app().userSettings().value("Options/Show Tips at Startup").toString(), "1");
}

// The main window reaches the screen first; the tip is made only then.
TEST(FrmTip, ComesOnceTheMainWindowHasBeenPainted) {
    // Installed on the application, the filter sees the events of its widgets and returns false so
    // that they are still delivered. The casts let only the two windows themselves count, not the
    // widgets inside them.
    struct Order : QObject {
        std::vector<std::string> seen;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && qobject_cast<MainForm*>(watched))
                seen.push_back("main painted");
            if (event->type() == QEvent::Show && qobject_cast<FrmTip*>(watched))
                seen.push_back("tip shown");
            return false;
        }
    } order;
    TestHome t;
    qApp->installEventFilter(&order);
    const bool started = startPastSplash(t);
    qApp->removeEventFilter(&order);
    ASSERT_TRUE(started);
    ASSERT_FALSE(order.seen.empty());
    // Only the first entry is compared, since the main window may be painted again later.
    EXPECT_EQ(order.seen.front(), "main painted");
    EXPECT_NE(std::find(order.seen.begin(), order.seen.end(), "tip shown"), order.seen.end());
    EXPECT_TRUE(t.app().forms().find<FrmTip>()->isVisible());
}

TEST(FrmTip, SettingAtZeroKeepsItAwayAtStart) {
    for (const char* value : {"0", " 0 "}) {
        TestHome t;
        t.app().userSettings().setValue("Options/Show Tips at Startup", value);
        ASSERT_TRUE(startPastSplash(t));
        // The tip is not even made, rather than made and hidden; blanks around the zero change
        // nothing.
        EXPECT_EQ(t.app().forms().find<FrmTip>(), nullptr) << value;
    }
}
