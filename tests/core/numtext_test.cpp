/*
 * Checks a value that may be empty, a boolean, a number or a text and is converted only when it is
 * read. Conversions report failure through an optional flag and give 0, so the result alone cannot
 * tell a failure from a real zero. Equality builds on the same reading.
 */
#include "core/numtext.h"

#include <gtest/gtest.h>

TEST(NumText, ConvertsOnUse) {
    EXPECT_TRUE(NumText().isEmpty());
    EXPECT_EQ(NumText().toDouble(), 0.0);
    EXPECT_EQ(NumText().toText(), "");
    EXPECT_EQ(NumText::boolean(true).toDouble(), -1.0);
    EXPECT_EQ(NumText::int16(7).toText(), "7");
    EXPECT_EQ(NumText::number(0.5).toText(), ".5");
    EXPECT_EQ(NumText::number(2.5).toInt16(), 2);
    EXPECT_EQ(NumText::number(3.5).toInt16(), 4);
    EXPECT_EQ(NumText::text(" 12 ").toDouble(), 12.0);

    bool ok = true;
    EXPECT_EQ(NumText::text("ROMA").toDouble(&ok), 0.0);
    EXPECT_FALSE(ok);
    // 40000 is a good number but does not fit sixteen bits, so the result is 0 and the flag turns
    // false.
    EXPECT_EQ(NumText::number(40000).toInt16(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(NumText::text("3").toInt16(&ok), 3);
    EXPECT_TRUE(ok);
}

// Two texts that both read as numbers compare by value, so "1.0" equals "1"; otherwise letters and
// case must match. "ROMA" differs from 0 although it converts to 0, while the empty value equals
// 0.
TEST(NumText, ComparesNumericallyWithNumbers) {
    const struct {
        NumText a;
        NumText b;
        bool equal;
    } cases[] = {
        {NumText::text("1"), NumText::int16(1), true},
        {NumText::text("01"), NumText::number(1.0), true},
        {NumText::text("1.0"), NumText::text("1"), true},
        {NumText::text("ROMA"), NumText::text("ROMA"), true},
        {NumText::text("ROMA"), NumText::text("roma"), false},
        {NumText::text("ROMA"), NumText::int16(0), false},
        {NumText(), NumText::int16(0), true},
        {NumText::int32(5), NumText::number(5.0), true},
        {NumText::number(0.5), NumText::text(".5"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal)
            << c.a.toText().toStdString() << " vs " << c.b.toText().toStdString();

    EXPECT_TRUE(NumText::text(" 5 ").equals(5));
    // The whole text must read as a number, blanks around it aside: a leading 5 is not enough.
    EXPECT_FALSE(NumText::text("5x").equals(5));
    EXPECT_TRUE(NumText().equals(0));
    EXPECT_TRUE(NumText::text("5x").isText());
    EXPECT_FALSE(NumText::text("5x").readsAsNumber());
}
