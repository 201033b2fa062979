#include "core/programfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

TEST(ProgramFolder, AFirstStartSeedsTheFolderFromTheSamples) {
    QTemporaryDir dir;
    const QString samples = dir.filePath("share/verifex/classroom");
    const QString home = dir.filePath("home/verifex/");
    auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(samples + "/TEST/GENERAL.XLS", "banca");
    write(samples + "/TEST/IMG/A.PNG", "figura");
    write(samples + "/TEST/tst/VECCHIO.tst", "vecchio");
    write(samples + "/Verifex.cfg", "segreti di prova");
    // The teacher set a password before the first start: it is kept.
    write(home + "Verifex.cfg", "segreti veri");

    EXPECT_FALSE(programfolder::seedFromSamples(home, dir.filePath("nessuna")));
    EXPECT_TRUE(programfolder::seedFromSamples(home, samples));
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read(home + "TEST/GENERAL.XLS"), "banca");
    EXPECT_EQ(read(home + "TEST/IMG/A.PNG"), "figura");
    EXPECT_EQ(read(home + "TEST/tst/VECCHIO.tst"), "vecchio");
    EXPECT_EQ(read(home + "Verifex.cfg"), "segreti veri");

    // Once there is a TEST folder, nothing is copied again.
    QFile::remove(home + "TEST/GENERAL.XLS");
    EXPECT_FALSE(programfolder::seedFromSamples(home, samples));
    EXPECT_FALSE(QFileInfo::exists(home + "TEST/GENERAL.XLS"));
}

// Writes meant for the program folder never follow a folder link out of it;
// links that stay inside, and paths outside the folder, are left alone.
TEST(ProgramFolder, KeepsWritesInsideThroughLinks) {
    QTemporaryDir home;
    QTemporaryDir outside;
    const QString h = home.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(h + "TEST/RIS"));
    ASSERT_TRUE(QDir().mkpath(h + "ALTRO"));
    ASSERT_TRUE(QFile::link(outside.path(), h + "FUORI"));
    ASSERT_TRUE(QFile::link(h + "ALTRO", h + "TEST/DENTRO"));
    ASSERT_TRUE(QFile::link(outside.path() + "/manca", h + "TEST/ROTTO"));
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"TEST/RIS/Rossi.xls", true},
        {"TEST/NUOVA/SOTTO/Rossi.xls", true}, // folders made below a real one
        {"FUORI/Rossi.xls", false},
        {"FUORI/RIS/Rossi.xls", false},
        {"TEST/ROTTO/Rossi.xls", false}, // a dangling link out
        {"TEST/DENTRO/Rossi.xls", true}, // a link that stays inside
        {"TEST/../FUORI/x.RST", false},
    };
    for (const auto& c : cases) {
        QString why;
        const QString path = h + QString::fromLatin1(c.path);
        EXPECT_EQ(programfolder::keepsInside(h, path, &why), c.inside) << c.path;
        if (!c.inside) {
            EXPECT_TRUE(why.contains(path)) << why.toStdString();
            EXPECT_TRUE(why.contains("collegamento")) << why.toStdString();
        }
    }
    // A bank folder the teacher chose outside the program folder is theirs.
    EXPECT_TRUE(programfolder::keepsInside(h, outside.filePath("STORIA.RST")));
}

// A program stopped between writing a file aside and renaming it left the
// temporary file for ever; at start those of its own names go, once old
// enough that no other PC sharing the folder may still be writing them.
TEST(ProgramFolder, RemovesTheLeftoversOfItsOwnSavesOnly) {
    QTemporaryDir home;
    const QString h = home.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(h + "TEST/RIS/.incorso"));
    ASSERT_TRUE(QDir().mkpath(h + "EXCEL"));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    auto make = [&](const QString& rel, bool aged) {
        QFile f(h + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
        f.write("x");
        f.flush(); // else the write on closing would make it new again
        if (aged) {
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    };
    const struct {
        const char* rel;
        bool aged;
        bool removed;
    } cases[] = {
        {"TEST/RIS/.verifex-1x2y3z.tmp", true, true},
        {"TEST/RIS/Rossi Mario.xls.aB3dE9", true, true},
        {"Verifex.ini.Qw12Er", true, true},
        {"EXCEL/STORIA.XLS.zzzzzz", true, true},
        {"TEST/STORIA.RST.frammento.A1b2C3", true, true},
        {"TEST/RIS/.incorso/.verifex-9z8y.tmp", true, true}, // a journal's header
        {"TEST/RIS/.incorso/4f1c.journal", true, false},     // an interrupted test
        {"TEST/RIS/.verifex-abc.tmp", false, false},         // another PC may be writing it
        {"TEST/RIS/Rossi Mario.xls", true, false},
        {"TEST/STORIA.RST", true, false},
        {"TEST/appunti.doc.abcdef", true, false}, // not a name the program writes
        {"TEST/RIS/Rossi.xls.abc", true, false},
    };
    for (const auto& c : cases)
        make(QString::fromLatin1(c.rel), c.aged);
    EXPECT_EQ(programfolder::removeLeftovers(h), 6);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(h + QString::fromLatin1(c.rel)), !c.removed) << c.rel;
}
