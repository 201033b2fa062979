/*
 * Pins down how numbers are read from text, rounded to sixteen bits and written back, and how a
 * date becomes six digits. The wider groups of cases stand in tables, and a mismatch prints the
 * input that caused it. Reading and the blank-signed form keep the point as decimal mark even in
 * the Italian run, while plainNumber follows a locale, the given one or else the system's.
 */
#include "core/numrules.h"

#include <QDate>
#include <cfloat>
#include <gtest/gtest.h>

using namespace numrules;

// Blanks are dropped wherever they stand, so "3 .2 5" reads as 3.25. Reading stops where the text
// can no longer continue a number: "1.2.3" gives 1.2, and an exponent without digits is left out,
// so "1e+" gives 1. D marks an exponent as E does.
TEST(LeadingNumber, ReadsTheLongestLeadingNumber) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {" 12abc", 12}, {"1,5", 1},  {"abc", 0},       {"", 0},          {"1 2 3", 123},
        {"  - 4", -4},  {"+3", 3},   {"-1.5e2", -150}, {".5", 0.5},      {"1.2.3", 1.2},
        {"1e", 1},      {"1e+", 1},  {"2D3", 2000},    {"-", 0},         {".", 0},
        {"0012", 12},   {"12.", 12}, {"\t7\n", 7},     {"3 .2 5", 3.25}, {"1e-2x", 0.01},
        {"--1", 0},     {"١٢", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(LeadingNumber, SaturatesInsteadOfOverflowing) {
    EXPECT_EQ(leadingNumber(u"1e999"), DBL_MAX);
    EXPECT_EQ(leadingNumber(u"-1e999"), -DBL_MAX);
    EXPECT_EQ(leadingNumber(u"1e-999"), 0.0);
}

// Rounding comes before the range check: 32767.4 becomes 32767 and fits, while 32767.5 goes to the
// even 32768 and gives no value. At the low end -32768.5 goes to -32768, which still fits.
TEST(WholeNumber, RoundsHalvesToEvenWithinSixteenBits) {
    const struct {
        double in;
        std::optional<qint16> out;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999, 2},
        {2.5001, 3},
        {0.5, 0},
        {1.5, 2},
        {32767, 32767},
        {32767.4, 32767},
        {32767.5, std::nullopt},
        {-32768, -32768},
        {-32768.5, -32768},
        {-32768.6, std::nullopt},
        {1e9, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toInt16(c.in), c.out) << c.in;
}

// A blank holds the place of a plus sign, and a zero before the point is dropped: 0.5 gives " .5".
// One third stops at fifteen digits.
TEST(NumberText, BlankSignedAndShortForms) {
    const struct {
        double in;
        const char* blankSigned;
    } cases[] = {
        {12, " 12"},        {0.5, " .5"},     {-1, "-1"},
        {0, " 0"},          {-0.5, "-.5"},    {7.5, " 7.5"},
        {120, " 120"},      {1e20, " 1E+20"}, {1.0 / 3, " .333333333333333"},
        {-12.25, "-12.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blankSigned(c.in), QString::fromLatin1(c.blankSigned)) << c.in;
}

TEST(NumberText, PlainFollowsTheLocale) {
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QLocale c = QLocale::c();
    EXPECT_EQ(plainNumber(7.5, italian), "7,5");
    EXPECT_EQ(plainNumber(12.5, italian), "12,5");
    // Thousands get no separator, even where the locale has one.
    EXPECT_EQ(plainNumber(1234.5, italian), "1234,5");
    EXPECT_EQ(plainNumber(-2, italian), "-2");
    EXPECT_EQ(plainNumber(0.5, italian), "0,5");
    EXPECT_EQ(plainNumber(7.5, c), "7.5");
    EXPECT_EQ(plainNumber(0, c), "0");
}

// The suite runs once under C.UTF-8 and once under it_IT.UTF-8: make sure the
// second run really shows numbers the Italian way, and files never do.
TEST(NumberText, TheSystemLocaleIsTheOneTheTestsRunUnder) {
    const QByteArray env = qgetenv("LC_ALL");
    if (!env.startsWith("it_IT"))
        GTEST_SKIP() << "not the Italian run";
    EXPECT_EQ(QLocale::system().decimalPoint(), ",");
    EXPECT_EQ(plainNumber(7.5), "7,5");
    EXPECT_EQ(blankSigned(7.5), " 7.5");
    EXPECT_DOUBLE_EQ(leadingNumber(u" 7.5"), 7.5);
    EXPECT_DOUBLE_EQ(leadingNumber(u"7,5"), 7);
}

TEST(DateText, IsDayMonthYearInSixDigits) {
    EXPECT_EQ(dateText(QDate(2026, 12, 15)), "151226");
    EXPECT_EQ(dateText(QDate(2005, 3, 7)), "070305");
    EXPECT_EQ(dateText(QDate(1999, 1, 1)), "010199");
}
