/*
 * Checks that the input box masks its field only when asked to, and returns what was typed.
 */
#include "app/ui/qtui.h"
#include "testhome.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

TEST(QtUi, AnInputBoxHidesASecretAndShowsAnythingElse) {
    const struct {
        Ui::Echo echo;
        QLineEdit::EchoMode mode;
    } cases[] = {{Ui::Echo::Password, QLineEdit::Password}, {Ui::Echo::Normal, QLineEdit::Normal}};
    for (const auto& c : cases) {
        QtUi ui;
        // NoEcho matches neither case, so the test fails if the handler never gets to read the
        // field.
        QLineEdit::EchoMode seen = QLineEdit::NoEcho;
        whenModal([&](QWidget* w) {
            auto* edit = w ? w->findChild<QLineEdit*>() : nullptr;
            ASSERT_TRUE(edit);
            seen = edit->echoMode();
            QTest::keyClicks(edit, "ok");
            qobject_cast<QDialog*>(w)->accept();
        });
        EXPECT_EQ(ui.inputBox("Parola?", QString(), QString(), c.echo), QString("ok"));
        EXPECT_EQ(seen, c.mode);
    }
}
