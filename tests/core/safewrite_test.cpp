/*
 * Checks the writing of a file as a whole: either the new bytes stand under the name or the old
 * file is untouched, with no temporary file left beside it. It also checks how two paths are
 * recognised as the same file. The tests work in temporary folders and look at the disk
 * afterwards, because the return value alone would not show a half-done write.
 */
#include "core/safewrite.h"
#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so the tests compare
// it with contents that are not empty.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed on
// return, which brings the bytes to disk before the test goes on.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Hidden entries are listed too, so that a temporary file whose name begins with a dot would be
// noticed.
QStringList entries(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(SafeWrite, KnowsOneFileByEveryNameItHas) {
    QTemporaryDir dir;
    put(dir.filePath("X.RST"), "risultati");
    put(dir.filePath("altro.RST"), "altri");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(dir.filePath("X.RST"), dir.filePath("link.pdf")));
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath("X.RST")).constData(),
                     QFile::encodeName(dir.filePath("sub/hard.pdf")).constData()),
              0);
    // Names differing only in case count as one file, and so do a symbolic link, a hard link and a
    // path through "..". "sub/X.RST" shares the last part of the name but lies in another folder,
    // so it is a different file.
    const struct {
        const char* other;
        bool same;
    } cases[] = {
        {"X.RST", true},        {"x.rst", true},      {"link.pdf", true},   {"sub/hard.pdf", true},
        {"sub/../X.RST", true}, {"altro.RST", false}, {"X.RST.pdf", false}, {"sub/X.RST", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safewrite::sameFile(dir.filePath("X.RST"), dir.filePath(c.other)), c.same)
            << c.other;
}

TEST(SafeWrite, ReplacesWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath("stampa.pdf");
    put(path, "ieri");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray big(64 * 1024, 'x');
    QString why;
    {
        // 64 KB cannot fit in the 16 KB allowed here. The inner block ends the limit before the
        // second write, which must succeed with the same bytes.
        FullDisk full(16 * 1024);
        EXPECT_FALSE(safewrite::write(path, big, &why));
    }
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(bytesOf(path), "ieri");
    EXPECT_EQ(entries(dir), QStringList{"stampa.pdf"}); // nothing left half-written

    ASSERT_TRUE(safewrite::write(path, big, &why)) << why.toStdString();
    EXPECT_EQ(bytesOf(path), big);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode holds as well. A
    // replacement made with default permissions could open a private file to others.
    EXPECT_EQ(st.st_mode & 0777, 0600u); // kept private as it was
    EXPECT_EQ(entries(dir), QStringList{"stampa.pdf"});
}

// What stands under the name and is no plain file is never replaced or
// written through.
TEST(SafeWrite, RefusesFoldersAndDevicesAndReplacesLinks) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("cartella"));
    QString why;
    EXPECT_FALSE(safewrite::write(dir.filePath("cartella"), "x", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("cartella")).isDir());
    for (const char* device : {"/dev/full", "/dev/null"}) {
        struct stat before {};
        ASSERT_EQ(::stat(device, &before), 0);
        EXPECT_FALSE(safewrite::write(QString::fromLatin1(device), "x", &why)) << device;
        struct stat after {};
        ASSERT_EQ(::stat(device, &after), 0);
        // Had the write renamed a file over the device, the name would now lead to a regular file
        // and no longer to a character device.
        EXPECT_TRUE(S_ISCHR(after.st_mode)) << device;
    }
    // The parent folder is missing and is not created for the caller.
    EXPECT_FALSE(safewrite::write(dir.filePath("manca/file.pdf"), "x", &why));

    // A link is replaced by the file; what it pointed to is left alone.
    put(dir.filePath("altrove.txt"), "altrove");
    ASSERT_TRUE(QFile::link(dir.filePath("altrove.txt"), dir.filePath("link.pdf")));
    ASSERT_TRUE(safewrite::write(dir.filePath("link.pdf"), "nuovo", &why));
    EXPECT_EQ(bytesOf(dir.filePath("altrove.txt")), "altrove");
    EXPECT_FALSE(QFileInfo(dir.filePath("link.pdf")).isSymLink());
    EXPECT_EQ(bytesOf(dir.filePath("link.pdf")), "nuovo");
}
