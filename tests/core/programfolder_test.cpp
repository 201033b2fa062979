#include "core/programfolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProgramFolder, OptionThenEnvironmentThenPerUserFolder) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/a";
    const QString b = dir.path() + "/b";

    EXPECT_EQ(programfolder::resolve(a, b), a + '/');
    EXPECT_TRUE(QDir(a).exists());
    EXPECT_EQ(programfolder::resolve("", b), b + '/');
    EXPECT_TRUE(QDir(b).exists());

    const QString user = programfolder::resolve("", "");
    EXPECT_TRUE(user.endsWith("/verifex/")) << user.toStdString();
    EXPECT_TRUE(QDir(user).exists());
}

TEST(ProgramFolder, IsAbsoluteAndEndsWithSlash) {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    EXPECT_EQ(programfolder::resolve("rel/../x/", ""), QDir(dir.path()).absolutePath() + "/x/");
    EXPECT_EQ(programfolder::withSlash("/a"), "/a/");
    EXPECT_EQ(programfolder::withSlash("/a/"), "/a/");
    // A folder that cannot be made.
    EXPECT_EQ(programfolder::resolve("/proc/verifex-cannot-be-here", ""), QString());
}
