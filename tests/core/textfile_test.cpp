/*
 * Checks how text files are split into lines, decoded and written. Reading accepts several line
 * ends and two encodings, while writing gives UTF-8 with CR LF, so lines written here come back
 * unchanged.
 */
#include "core/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// CR LF is one line end, but LF CR is two and leaves an empty line between. An end after the last
// line adds no further line: "\r\n" is one empty line, and empty text has none.
TEST(TextFile, SplitsOnEveryKindOfLineEnd) {
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textfile::splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(TextFile, ReadsUtf8AndFallsBackToWindows1252) {
    EXPECT_EQ(textfile::decode("perch\xC3\xA9"
                               ""),
              QString::fromUtf8("perché"));
    // The literal is in two pieces because a hex escape takes in every hex digit that follows, and
    // the c of "citt" is one. The byte order mark does not reach the result.
    EXPECT_EQ(textfile::decode("\xEF\xBB\xBF"
                               "citt\xC3\xA0"),
              QString::fromUtf8("città"));
    // The same words as a Windows machine saves them.
    EXPECT_EQ(textfile::decode("perch\xE9"
                               " citt\xE0"
                               " \x80 \x96"),
              QString::fromUtf8("perché città € –"));
}

TEST(TextFile, WritesCrLfAndReadsItBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    const QStringList lines{"prima", "", QString::fromUtf8("città è")};
    ASSERT_TRUE(textfile::writeLines(path, lines));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("prima\r\n\r\ncitt\xC3\xA0"
                                      " \xC3\xA8\r\n"));
    EXPECT_EQ(textfile::readLines(path).value(), lines);
    EXPECT_FALSE(textfile::readLines(dir.filePath("missing.txt")).has_value());
    EXPECT_FALSE(textfile::writeLines(dir.filePath("no/such/folder/x.txt"), lines));
}
