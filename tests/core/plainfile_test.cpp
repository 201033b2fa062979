/*
 * Hands a pipe, a device and a folder to the workbook, text, results and bank readers in turn, and
 * expects each to fail with a message saying that the path is no file. A reader that opened the
 * pipe would hang the test instead of failing it.
 */
#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "core/randomsource.h"
#include "core/textfile.h"
#include "sheet/sheetcomponent.h"
#include "testrun/resultsreader.h"
#include "workbook/workbookfile.h"
#include "workbook/xls/xlsreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// Every reader of an outside file refuses what is not a plain file before
// opening it: a pipe would wait for a writer for ever, /dev/zero would fill
// the memory, a folder has nothing to read.
TEST(PlainFiles, EveryReaderRefusesPipesDevicesAndFoldersAtOnce) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.xls"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.xls"));
    // A symbolic link gives the device a name in the temporary folder, so the check has to look at
    // what the link leads to, not at the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("cartella.xls"));
    ASSERT_TRUE(QDir().mkpath(folder));

    for (const QString& path : {pipe, zero, folder}) {
        SCOPED_TRACE(path.toStdString());
        const auto refused = [&](const QString& why) {
            EXPECT_TRUE(why.contains(QStringLiteral("non è un file"))) << why.toStdString();
        };
        QString why;
        EXPECT_FALSE(XlsReader::read(path, &why));
        refused(why);
        // Emptied before each reader, or the message of the one before could satisfy the check for
        // a reader that gave none.
        why.clear();
        Workbook book;
        int type = 0;
        EXPECT_FALSE(workbookfile::read(path, &book, &type, &why));
        refused(why);
        why.clear();
        SheetComponent component;
        EXPECT_FALSE(component.ReadWorkbook(path, &why));
        refused(why);
        why.clear();
        EXPECT_FALSE(textfile::readText(path, &why));
        refused(why);
        why.clear();
        EXPECT_FALSE(ResultsReader::fromFile(path, ResultsReader::Mode::Lenient, &why));
        refused(why);

        auto state = std::make_unique<SharedState>();
        RandomSource random;
        // The bank loader has no message argument: outcome and reason come back together in its
        // result.
        const BankLoadResult bank = BankLoader::loadFile(path, *state, random);
        EXPECT_FALSE(bank.read());
        refused(bank.message);
    }
}
