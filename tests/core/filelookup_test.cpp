/*
 * Tries the lookup and listing of files without regard to case on real temporary folders. Each
 * test creates its files first, then compares results with the names as they are on disk; root
 * ends with a slash so that names can be appended directly.
 */
#include "core/filelookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed assertion here leaves only this helper; the calling test goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(FileLookup, FindsFilesAndFoldersIgnoringCase) {
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    QDir().mkpath(root + "img");
    touch(root + "storia.xls");
    touch(root + "img/Roma.JPG");
    touch(root + "APPLAUSI.WAV");

    // The result has the spelling on disk in folders as well as files: "IMG/roma.jpg" gives
    // "img/Roma.JPG".
    EXPECT_EQ(filelookup::findNoCase(root, "STORIA.XLS"), root + "storia.xls");
    EXPECT_EQ(filelookup::findNoCase(root, "IMG/roma.jpg"), root + "img/Roma.JPG");
    EXPECT_EQ(filelookup::findNoCase(root, "applausi.wav"), root + "APPLAUSI.WAV");
    EXPECT_EQ(filelookup::findNoCase(root, "missing.xls"), QString());
    EXPECT_EQ(filelookup::findNoCase(root, "../x"), QString());
    EXPECT_EQ(filelookup::findNoCase(root, ""), QString());
}

TEST(FileLookup, PrefersTheExactNameWhenSeveralMatch) {
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    // The two names must be separate files, so this needs a file system that tells case apart.
    touch(root + "Test.xls");
    touch(root + "TEST.XLS");
    EXPECT_EQ(filelookup::findNoCase(root, "TEST.XLS"), root + "TEST.XLS");
    EXPECT_EQ(filelookup::findNoCase(root, "Test.xls"), root + "Test.xls");
}

TEST(FileLookup, ListsByPatternIgnoringCaseSorted) {
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    for (const char* name :
         {"storia.xls", "GENERAL.XLS", "Geografia.Xls", "note.txt", "GENERAL.RST"})
        touch(root + name);
    // A folder that fits the pattern must not be listed.
    QDir().mkpath(root + "folder.xls");
    EXPECT_EQ(filelookup::listNoCase(root, "*.XLS"),
              (QStringList{"GENERAL.XLS", "Geografia.Xls", "storia.xls"}));
    EXPECT_EQ(filelookup::listNoCase(root, "*.rst"), (QStringList{"GENERAL.RST"}));
    EXPECT_TRUE(filelookup::anyNoCase(root, "*.txt"));
    EXPECT_FALSE(filelookup::anyNoCase(root, "*.tst"));
    EXPECT_TRUE(filelookup::listNoCase(root + "nowhere/", "*").isEmpty());
}
