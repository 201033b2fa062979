/*
 * Checks that the Excel button setting travels from Verifex.cfg into the shared state at start-up,
 * and how its value is parsed and written.
 */
#include "app/excelbuttonsetting.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "testhome.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

bool startPastSplash(TestHome& t) {
    // The click is armed first, because startUp does not return until the modal splash has been
    // left.
    whenModal([](QWidget* w) { child<QPushButton>(w, "Command1")->click(); });
    return t.app().forms().mainForm()->startUp();
}

} // namespace

TEST(ExcelButtonSetting, IsReadAtStartUpAndOffUnlessSet) {
    {
        TestHome t;
        ASSERT_TRUE(startPastSplash(t));
        EXPECT_FALSE(t.app().state().ExcelButtonSwitch.toBool());
    }
    TestHome t;
    QString error;
    // Written before the start, because the state takes its value while starting.
    ASSERT_TRUE(excelbuttonsetting::write(t.path("Verifex.cfg"), true, &error));
    EXPECT_TRUE(t.read("Verifex.cfg").contains("ExcelButton=on"));
    ASSERT_TRUE(startPastSplash(t));
    EXPECT_TRUE(t.app().state().ExcelButtonSwitch.toBool());

    ASSERT_TRUE(excelbuttonsetting::write(t.path("Verifex.cfg"), false, &error));
    EXPECT_FALSE(excelbuttonsetting::read(t.path("Verifex.cfg")));
}

TEST(ExcelButtonSetting, ReadsOnlyOnAndOff) {
    // Outer blanks and case do not matter; an unknown word or a null string gives nullopt, not
    // false.
    EXPECT_EQ(excelbuttonsetting::parse(QStringLiteral(" ON ")), true);
    EXPECT_EQ(excelbuttonsetting::parse(QStringLiteral("off")), false);
    EXPECT_EQ(excelbuttonsetting::parse(QStringLiteral("si")), std::nullopt);
    EXPECT_EQ(excelbuttonsetting::parse(QString()), std::nullopt);
}

TEST(ExcelButtonSetting, ReportsAFileThatCannotBeWritten) {
    TestHome t;
    // A plain file stands where the path needs a folder, so the write has to fail.
    t.write("blocco", "un file, non una cartella");
    QString error;
    EXPECT_FALSE(excelbuttonsetting::write(t.path("blocco/Verifex.cfg"), true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("blocco/Verifex.cfg")));
}
