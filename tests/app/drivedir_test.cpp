/*
 * Checks the folder chooser: which folder it shows on opening, what counts as choosing one, and
 * when the choice reaches TestDir. Opening a folder sets ChosenDir; the OK button copies it to
 * TestDir with a closing slash, while Esc and the close box leave TestDir as it was. choose blocks
 * until the window closes, so the steps inside it are handed to whenModal beforehand.
 */
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "testhome.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Tests move the current folder; each puts it back.
struct KeepCurrentFolder {
    // Taken when the object is made, so it must be declared before the test calls setCurrent. The
    // destructor also runs when an ASSERT ends the test early.
    QString saved = QDir::currentPath();
    ~KeepCurrentFolder() { QDir::setCurrent(saved); }
};

// Searches level by level for the item whose UserRole data is exactly this path, so the caller
// passes it without a closing slash. Returns null when the tree holds no such item.
QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& path) {
    QList<QTreeWidgetItem*> todo;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        todo << tree->topLevelItem(i);
    while (!todo.isEmpty()) {
        QTreeWidgetItem* item = todo.takeFirst();
        if (item->data(0, Qt::UserRole).toString() == path)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            todo << item->child(i);
    }
    return nullptr;
}

} // namespace

TEST(DriveDir, OpeningAFolderChoosesItAndOkSetsTestDir) {
    KeepCurrentFolder keep;
    TestHome t;
    QDir().mkpath(t.path("banche"));
    // It opens in the program folder, whatever the working folder.
    QDir::setCurrent(QDir::tempPath());
    // Labels and tree items carry no closing slash, so the home folder is cleaned before it is
    // compared with them.
    const QString home = QDir::cleanPath(t.home());
    App& app = t.app();
    // A value no folder here can produce, so a change of TestDir cannot be missed.
    app.state().TestDir = "/prima/";

    bool chosen = false;
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<DriveDir*>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Determinazione Drive e Directory x GESTIONE TESTS SCOLASTICI");
        auto* label2 = child<QLabel>(d, "Label2");
        EXPECT_EQ(label2->text(), home);
        EXPECT_EQ(child<QComboBox>(d, "Drive1")->itemText(0), "/");

        auto* tree = child<QTreeWidget>(d, "Dir1");
        QTreeWidgetItem* item = findItem(tree, home + "/banche");
        ASSERT_TRUE(item);
        // A single click only selects.
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_TRUE(app.state().ChosenDir.isEmpty());
        // Enter opens it.
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Return);
        EXPECT_EQ(app.state().ChosenDir.toText(), home + "/banche");
        EXPECT_EQ(label2->text(), home + "/banche");
        child<QPushButton>(d, "Command1")->click();
    });
    chosen = DriveDir::choose(app);
    EXPECT_TRUE(chosen);
    // ChosenDir was home + "/banche"; TestDir gets the slash at the end.
    EXPECT_EQ(app.state().TestDir, home + "/banche/");

    // The next showing keeps the folder; closing it by its close box changes nothing.
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<DriveDir*>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->currentFolder(), home + "/banche");
        // Opens another folder before closing, so that TestDir staying at banche shows the close
        // box drops a choice already made.
        d->openFolder(home);
        d->close();
    });
    EXPECT_FALSE(DriveDir::choose(app));
    EXPECT_EQ(app.state().TestDir, home + "/banche/");
}

// The working folder is moved away first, so the result can only match the program folder if the
// chooser starts there.
TEST(DriveDir, OkWithNothingOpenedTakesTheFolderOnShow) {
    KeepCurrentFolder keep;
    TestHome t;
    QDir::setCurrent(QDir::tempPath());
    App& app = t.app();
    whenModal([](QWidget* w) { child<QPushButton>(w, "Command1")->click(); });
    EXPECT_TRUE(DriveDir::choose(app));
    EXPECT_EQ(app.state().TestDir, t.home());
}

TEST(DriveDir, EscLeavesItLikeTheCloseBox) {
    TestHome t;
    App& app = t.app();
    app.state().TestDir = "/prima/";
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(DriveDir::choose(app));
    EXPECT_EQ(app.state().TestDir, "/prima/");
}

// Calls the handlers directly, with no modal window. Entry 0 is "/", and the root must stay a
// single slash when OK adds the closing one.
TEST(DriveDir, PickingADriveMovesToItsRoot) {
    TestHome t;
    App& app = t.app();
    DriveDir* d = app.forms().driveDir();
    d->drive1Change(0);
    EXPECT_EQ(app.state().ChosenDir.toText(), "/");
    d->command1Click();
    EXPECT_EQ(app.state().TestDir, "/");
}

// After OK the next showing starts from the accepted folder, as in the first test; after the close
// box it starts from the program folder again.
TEST(DriveDir, NothingOpenedBelongsToEachOpening) {
    KeepCurrentFolder keep;
    TestHome t;
    QDir().mkpath(t.path("x/y"));
    // Neither the program folder nor x/y, so a chooser that followed the working folder would show
    // up in the label.
    QDir::setCurrent(t.path("x"));
    App& app = t.app();
    app.state().TestDir = "/prima/";

    // Open x/y, then leave by the close box.
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<DriveDir*>(w);
        ASSERT_TRUE(d);
        d->openFolder(t.path("x/y"));
        d->close();
    });
    EXPECT_FALSE(DriveDir::choose(app));
    EXPECT_EQ(app.state().TestDir, "/prima/");

    // A new chooser shows the program folder as chosen: "&O K" takes it,
    // not the y of before.
    QString shown;
    whenModal([&](QWidget* w) {
        shown = child<QLabel>(w, "Label2")->text();
        child<QPushButton>(w, "Command1")->click();
    });
    EXPECT_TRUE(DriveDir::choose(app));
    EXPECT_EQ(shown, QDir::cleanPath(t.home()));
    EXPECT_EQ(app.state().TestDir, t.home());
}
