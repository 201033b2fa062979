/*
 * Checks how the settings are laid out as one line of fourteen values, how such a line is read
 * back, and what happens when reading or writing fails. Twelve flags come first, then the two time
 * limits. format pads the values to zones of 14 characters, while parse also accepts other
 * separators. Most of the tests start from applyDefaults or a fresh SharedState, change a few
 * fields and compare exact bytes, so a change of a single blank shows up.
 */
#include "app/configfile.h"
#include "app/sharedstate.h"
#include "fulldisk.h"

#include <QFile>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One print zone: the text padded to 14 characters.
QByteArray zone(const char* text) { return QByteArray(text).leftJustified(14, ' '); }

// The twelve flags at their defaults, 12 × 14 = 168 bytes. A number that is not negative has a
// blank in place of the sign and another after it, so 1 is " 1 " before padding.
QByteArray defaultsLine() {
    QByteArray line;
    for (const char* v :
         {" 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "})
        line += zone(v);
    return line;
}

// Starts from a fresh state, whose time limits are empty, so applyDefaults sets them to 15 and 120
// as well.
SharedState defaults() {
    SharedState s;
    ConfigFile::applyDefaults(s);
    return s;
}

} // namespace

TEST(ConfigFile, DefaultsAreWrittenInPrintZones) {
    const QByteArray expected = defaultsLine() + zone(" 15 ") + " 120 \r\n";
    EXPECT_EQ(ConfigFile::format(defaults()), expected);
    // Thirteen zones make 182 bytes. The last value is not padded: " 120 " adds 5, giving 187, and
    // the line end adds 2.
    EXPECT_EQ(expected.size(), 187 + 2);
}

// An empty test limit still takes up its zone of 14 blanks, while an empty question limit adds
// nothing: 168 + 14 = 182 bytes before the line end.
TEST(ConfigFile, EmptyTimeLimitsGiveTheShortLine) {
    SharedState s = defaults();
    s.MaxTestMinutes = NumText();
    s.MaxQuestionSeconds = NumText();
    const QByteArray line = ConfigFile::format(s);
    EXPECT_EQ(line, defaultsLine() + QByteArray(14, ' ') + "\r\n");
    EXPECT_EQ(line.size(), 182 + 2);
}

// Value n, counted from 0, starts at byte n × 14 as long as those before it fit their zones. Texts
// are put in quotes, and a minus sign takes the place of the leading blank.
TEST(ConfigFile, NumbersTextsAndLongValues) {
    SharedState s = defaults();
    s.PenalizeWrong = -1;
    s.ListAllAnswers = NumText::text("abc");
    s.MaxTestMinutes = NumText::number(2.5);
    s.MaxQuestionSeconds = NumText::number(1234567890123.0);
    const QByteArray line = ConfigFile::format(s);
    EXPECT_EQ(line.mid(8 * 14, 14), zone("\"abc\""));
    EXPECT_EQ(line.mid(10 * 14, 14), zone("-1 "));
    EXPECT_EQ(line.mid(12 * 14, 14), zone(" 2.5 "));
    // The last value runs to the end of the line, so its 15 characters with blanks need no zone to
    // fit into.
    EXPECT_EQ(line.mid(13 * 14), " 1234567890123 \r\n");
    // A value that fills its zone exactly is followed by a whole zone of blanks.
    s.MaxTestMinutes = NumText::text("abcdefghijkl");
    // Twelve letters and two quotes make exactly 14 characters, so the next value starts two zones
    // further on, not one.
    EXPECT_EQ(ConfigFile::format(s).mid(12 * 14, 28), "\"abcdefghijkl\"" + QByteArray(14, ' '));
}

// Blanks, commas, CR LF, LF and a lone CR all separate values, blanks around a comma do not add an
// empty one, and text after the fourteenth value is ignored. Each line holds the same values,
// chosen so that neighbours often differ and a shift by one place is noticed.
TEST(ConfigFile, ReadsEverySeparatorTheSameWay) {
    const char* texts[] = {
        "1 0 1 0 1 0 1 1 2 0 1 1 30 45",
        "1,0,1,0,1,0,1,1,2,0,1,1,30,45\r\n",
        "1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n1\r\n2\r\n0\r\n1\r\n1\r\n30\r\n45\r\n",
        "1\n0\n1\n0\n1\n0\n1\n1\n2\n0\n1\n1\n30\n45",
        " 1            0  , 1 ,0\r 1 0 1 1 2 0 1 1 30 45 and anything after",
        " 1            0             1             0             1             0            "
        " 1             1             2             0             1             1            "
        " 30            45 \r\n",
    };
    for (const char* text : texts) {
        SharedState s;
        ASSERT_EQ(ConfigFile::parse(QString::fromLatin1(text), s), ConfigFile::ReadResult::Ok)
            << text;
        EXPECT_EQ(s.ConfigItem1, 1);
        EXPECT_EQ(s.ShowCorrectAnswer, 0);
        EXPECT_EQ(s.WriteResults, 1);
        EXPECT_EQ(s.SelfLearning, 0);
        EXPECT_EQ(s.RandomOrder, 1);
        EXPECT_EQ(s.UseWeights, 0);
        EXPECT_EQ(s.ShowWeight, 1);
        EXPECT_TRUE(s.ListCorrectAnswer.equals(1));
        EXPECT_TRUE(s.ListAllAnswers.equals(2));
        EXPECT_EQ(s.SoundsOn, 0);
        EXPECT_EQ(s.PenalizeWrong, 1);
        EXPECT_EQ(s.TimeControl, 1);
        EXPECT_TRUE(s.MaxTestMinutes.equals(30));
        EXPECT_TRUE(s.MaxQuestionSeconds.equals(45));
    }
}

// Twelve values are the least that will do. Flags must fit a signed 16-bit number, so 40000 and
// -32769 are refused, and so is 32767.5, which lies just above the top.
TEST(ConfigFile, ReadFailuresAndTolerances) {
    using R = ConfigFile::ReadResult;
    const struct {
        const char* text;
        R result;
    } cases[] = {
        {"", R::Incomplete},
        {"1 1 1 1 1 1 1 0 0 1 0", R::Incomplete}, // eleven values
        {"1 1 1 1 1 1 1 0 0 1 0 0", R::Ok},       // the time limits may be missing
        {"1 1 1 1 1 1 1 0 0 1 0 0 15", R::Ok},
        {"1 40000 1 1 1 1 1 0 0 1 0 0 15 120", R::OutOfRange},
        {"1 1 1 1 1 1 1 0 0 1 0 -32769 15 120", R::OutOfRange},
        {"1 1 1 1 1 1 1 0 0 1 0 32767.5 15 120", R::OutOfRange},
        {"1 1 1 1 1 1 1 99999 0 1 0 0 15 120", R::Ok}, // values 8 and 9 take anything
        {"x,1,1,1,1,1,1,0,0,1,0,0,15,120", R::Ok},     // a text flag reads as 0
    };
    for (const auto& c : cases) {
        SharedState s;
        EXPECT_EQ(ConfigFile::parse(QString::fromLatin1(c.text), s), c.result) << c.text;
    }
}

// A line with both limits empty is 12 × 14 + 14 + 2 = 184 bytes. Its trailing blanks must read as
// two empty limits, not as an incomplete line or as zeros.
TEST(ConfigFile, ShortLineKeepsItsFlags) {
    SharedState s;
    QByteArray old;
    for (const char* v :
         {" 1 ", " 0 ", " 1 ", " 0 ", " 0 ", " 1 ", " 1 ", " 1 ", " 0 ", " 1 ", " 1 ", " 1 "})
        old += zone(v);
    old += QByteArray(14, ' ') + "\r\n";
    ASSERT_EQ(old.size(), 184);
    ASSERT_EQ(ConfigFile::parse(QString::fromLatin1(old), s), ConfigFile::ReadResult::Ok);
    EXPECT_EQ(s.ShowCorrectAnswer, 0);
    EXPECT_EQ(s.PenalizeWrong, 1);
    EXPECT_EQ(s.TimeControl, 1);
    EXPECT_TRUE(s.ListCorrectAnswer.equals(1));
    EXPECT_TRUE(s.MaxTestMinutes.isEmpty());
    EXPECT_TRUE(s.MaxQuestionSeconds.isEmpty());
    // Written back as it was read.
    EXPECT_EQ(ConfigFile::format(s), old);
}

TEST(ConfigFile, TextValuesSurviveAndFailedReadsChangeNothing) {
    SharedState s;
    // A text needs no quotes to be read: abc is the eighth value, and 12abc stays whole instead of
    // being cut to the number 12. Quotes that are there are taken off.
    ASSERT_EQ(ConfigFile::parse("1 1 1 1 1 1 1 abc,0 1 0 0 \"dieci\" 12abc", s),
              ConfigFile::ReadResult::Ok);
    EXPECT_EQ(s.ListCorrectAnswer.toText(), "abc");
    EXPECT_EQ(s.MaxTestMinutes.toText(), "dieci");
    EXPECT_EQ(s.MaxQuestionSeconds.toText(), "12abc");

    SharedState untouched;
    // The line below has a 0 in this place, so a 7 that survives shows that parse changes the
    // state only after the whole line has proved good.
    untouched.WriteResults = 7;
    EXPECT_EQ(ConfigFile::parse("0 0 0 0", untouched), ConfigFile::ReadResult::Incomplete);
    EXPECT_EQ(untouched.WriteResults, 7);
}

// Compares the formatted lines, which covers all the stored values at once. A file that does not
// exist gives Missing, a result of its own, and a write into a folder that does not exist returns
// false.
TEST(ConfigFile, WritesAndReadsBackTheSameBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Verifex.ini");
    SharedState s = defaults();
    s.TimeControl = 1;
    s.MaxTestMinutes = NumText::number(0.5);
    ASSERT_TRUE(ConfigFile::write(path, s));
    SharedState back;
    ASSERT_EQ(ConfigFile::read(path, back), ConfigFile::ReadResult::Ok);
    EXPECT_EQ(ConfigFile::format(back), ConfigFile::format(s));
    EXPECT_EQ(ConfigFile::read(dir.filePath("none.ini"), back), ConfigFile::ReadResult::Missing);
    EXPECT_FALSE(ConfigFile::write(dir.filePath("no/dir/Verifex.ini"), s));
}

// applyDefaults also runs on a state already in use: the flag goes back to 0, the limit of 40
// stays, and the empty one becomes 120.
TEST(ConfigFile, RecoveryKeepsTimeLimitsThatHoldAValue) {
    SharedState s;
    s.PenalizeWrong = 1;
    s.MaxTestMinutes = NumText::number(40);
    ConfigFile::applyDefaults(s);
    EXPECT_EQ(s.PenalizeWrong, 0);
    EXPECT_TRUE(s.MaxTestMinutes.equals(40));
    EXPECT_TRUE(s.MaxQuestionSeconds.equals(120));
}

// The values are the awkward ones: texts that look like numbers, or hold blanks, a comma or a
// quote. The text "30" must come back as a text and not as the number 30, which is what the quotes
// are for.
TEST(ConfigFile, WhatIsWrittenReadsBackTheSame) {
    const NumText values[] = {
        NumText::text("dieci"),   NumText::text("12 3"), NumText::text("30"),
        NumText::text("a,b"),     NumText::text(""),     NumText::text("  x  "),
        NumText::number(2.5),     NumText::number(-7),   NumText(),
        NumText::text("di\"eci"),
    };
    for (const NumText& v : values) {
        SharedState s = defaults();
        if (!v.isEmpty()) // an empty value among the flags cannot be told from the blanks
            s.ListAllAnswers = v;
        s.MaxTestMinutes = v;
        s.MaxQuestionSeconds = v;
        const QByteArray written = ConfigFile::format(s);
        SharedState back;
        ASSERT_EQ(ConfigFile::parse(QString::fromUtf8(written), back), ConfigFile::ReadResult::Ok)
            << written.toStdString();
        // Holds even for the value with a quote inside. For that one only the bytes of a second
        // writing are compared, not the text itself.
        EXPECT_EQ(ConfigFile::format(back), written);
        if (!v.toText().contains(u'"')) {
            EXPECT_EQ(back.MaxTestMinutes.isText(), v.isText()) << written.toStdString();
            EXPECT_EQ(back.MaxTestMinutes.toText(), v.toText()) << written.toStdString();
        }
    }
    // A time limit written in quotes by hand is written back in quotes.
    SharedState s;
    ASSERT_EQ(ConfigFile::parse("1 1 1 1 1 1 1 0 0 1 0 0 \"15 2\" 120", s),
              ConfigFile::ReadResult::Ok);
    // "15 2" with its quotes is 6 characters, so 8 blanks fill up its zone of 14.
    EXPECT_EQ(ConfigFile::format(s).mid(12 * 14), "\"15 2\"" + QByteArray(8, ' ') + " 120 \r\n");
}

// A limit is kept only if it can be counted: empty, a text, zero, a fraction and 99999 are each
// replaced by the default.
TEST(ConfigFile, RecoveryReplacesTimeLimitsNoBarCanCount) {
    for (const NumText& bad : {NumText(), NumText::text("dieci"), NumText::number(0),
                               NumText::number(2.5), NumText::number(99999)}) {
        SharedState s;
        s.MaxTestMinutes = bad;
        s.MaxQuestionSeconds = bad;
        ConfigFile::applyDefaults(s);
        EXPECT_TRUE(s.MaxTestMinutes.equals(15)) << bad.toText().toStdString();
        EXPECT_TRUE(s.MaxQuestionSeconds.equals(120)) << bad.toText().toStdString();
    }
}

TEST(ConfigFile, AFullDiskKeepsTheOldFileAndSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Verifex.ini");
    SharedState s = defaults();
    ASSERT_TRUE(ConfigFile::write(path, s));
    const QByteArray before = ConfigFile::format(s);

    // The default is 1, so the new line differs from the old one and a file that had been
    // overwritten would be noticed.
    s.SoundsOn = 0;
    {
        // The block ends the shortage before the file is read back.
        FullDisk full(100); // the line is 189 bytes
        EXPECT_FALSE(ConfigFile::write(path, s));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Nothing but the settings file may remain, so a failed write has to clear away any file it
    // began.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Verifex.ini"});
}
