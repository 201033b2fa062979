/*
 * Checks the rules that turn an answer into points, points into a grade, and typed text into a
 * verdict or a time limit. Four of the five tests walk a table of inputs and expected results and
 * print the input on failure, so a new rule is mostly a new row. The remaining one is a sequence
 * on a single slot of SharedState, where each step depends on what the earlier ones left there. No
 * window or file is involved.
 */
#include "app/sharedstate.h"
#include "testrun/grading.h"
#include "testrun/openanswer.h"
#include "testrun/scoring.h"
#include "testrun/timelimit.h"

#include <gtest/gtest.h>
#include <memory>

// The points of the answer and the change to the score differ only for a penalized wrong answer:
// the points stay 0 while the score loses half the weight, 0.5 at weight 1 and 1.5 at weight 3.
// With weights off every question counts as 1.
TEST(Scoring, PointsAndScoreChangeOfOneQuestion) {
    const struct {
        const char* what;
        bool correct, answered, partial, hint;
        qint16 weight;
        bool weights, penalize;
        // A hint costs one whole point, so weight 3 gives 2 and a partial answer of 0.5 falls to
        // -0.5. The exception is a correct answer worth 1, which keeps 0.5 instead of dropping to
        // nothing.
        double points, change;
    } cases[] = {
        {"correct", true, true, false, false, 1, false, false, 1, 1},
        {"correct after a hint", true, true, false, true, 1, false, false, 0.5, 0.5},
        {"partial", true, true, true, false, 1, false, false, 0.5, 0.5},
        {"partial after a hint", true, true, true, true, 1, false, false, -0.5, -0.5},
        {"wrong, penalized", false, true, false, false, 1, false, true, 0, -0.5},
        {"wrong", false, true, false, false, 1, false, false, 0, 0},
        {"none, penalized", false, false, false, false, 1, false, true, 0, 0},
        {"weight ignored", true, true, false, false, 3, false, false, 1, 1},
        {"w3 correct", true, true, false, false, 3, true, false, 3, 3},
        {"w3 after a hint", true, true, false, true, 3, true, false, 2, 2},
        {"w3 partial", true, true, true, false, 3, true, false, 1.5, 1.5},
        {"w3 partial after a hint", true, true, true, true, 3, true, false, 0.5, 0.5},
        {"w3 wrong, penalized", false, true, false, false, 3, true, true, 0, -1.5},
        {"w1 after a hint", true, true, false, true, 1, true, false, 0.5, 0.5},
        {"w0 after a hint", true, true, false, true, 0, true, false, -1, -1},
        {"w0 correct", true, true, false, false, 0, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        const Scoring::Result r = Scoring::score(
            {c.correct, c.answered, c.partial, c.hint, c.weight}, {c.weights, c.penalize});
        EXPECT_DOUBLE_EQ(r.points, c.points) << c.what;
        EXPECT_DOUBLE_EQ(r.scoreChange, c.change) << c.what;
    }
}

// The grade is the score scaled to tenths of ten, with .499 added before the fraction is cut: 2
// out of 3 gives 66.67, then 67.17, then 6.7. A maximum that is empty, zero or negative gives an
// empty grade rather than a division.
TEST(Grading, GradeAndResultLine) {
    const struct {
        double score;
        NumText max;
        NumText grade;
        // The line keeps a column for the sign, so 7 is preceded by two spaces and -2 by one, and
        // a fraction below one has no leading zero. An empty grade leaves the line without a
        // number.
        const char* line; // of 15 right out of 20
    } cases[] = {
        {7, NumText::number(10), NumText::number(7), "Risposte Esatte   15/ 20 --->   Voto =  7"},
        {2, NumText::int16(3), NumText::number(6.7), "Risposte Esatte   15/ 20 --->   Voto =  6.7"},
        {6.5, NumText::number(10), NumText::number(6.5), nullptr},
        {1.5, NumText::number(4), NumText::number(3.7), nullptr}, // 37.5 + .499 stays 37
        {-2, NumText::number(10), NumText::number(-2), "Risposte Esatte   15/ 20 --->   Voto = -2"},
        {7.5, NumText::number(10), NumText::number(7.5),
         "Risposte Esatte   15/ 20 --->   Voto =  7.5"},
        {0.5, NumText::number(10), NumText::number(0.5),
         "Risposte Esatte   15/ 20 --->   Voto =  .5"},
        {1, NumText::number(1), NumText::number(10), nullptr}, // a MaxScore of 1 is graded too
        {0, NumText::number(0), NumText(), "Risposte Esatte   15/ 20 --->   Voto = "},
        {1, NumText(), NumText(), nullptr},
        {1, NumText::number(-3), NumText(), nullptr},
    };
    for (const auto& c : cases) {
        const NumText g = Grading::grade(NumText::number(c.score), c.max);
        EXPECT_EQ(g.isEmpty(), c.grade.isEmpty()) << c.score << "/" << c.max.toText().toStdString();
        EXPECT_DOUBLE_EQ(g.toDouble(), c.grade.toDouble()) << c.score;
        if (c.line) {
            EXPECT_EQ(Grading::resultLine(15, 20, g), c.line);
        }
    }
}

// Case and outer spaces do not count on either side. The partial rows cover both directions: ROM
// is part of the expected text, and ROMA CAPITALE contains it. ROME shares three letters but
// neither holds the other, so it is wrong.
TEST(OpenAnswer, JudgesTheTypedAnswerAgainstTheExpectedText) {
    const struct {
        const char* typed;
        OpenAnswer::Match match;
    } cases[] = {
        {"ROMA", OpenAnswer::Match::Exact},   {"  roma ", OpenAnswer::Match::Exact},
        {"ROM", OpenAnswer::Match::Partial},  {"ROMA CAPITALE", OpenAnswer::Match::Partial},
        {"MILANO", OpenAnswer::Match::Wrong}, {"rome", OpenAnswer::Match::Wrong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenAnswer::evaluate(QStringLiteral(" Roma "), OpenAnswer::typed(c.typed)),
                  c.match)
            << c.typed;
    EXPECT_EQ(OpenAnswer::typed(QStringLiteral("  perché ")), QStringLiteral("PERCHÉ"));
}

// The steps run in order on slot 4. The first call sees the bank's text before a code overwrites
// it, and the later ones show when that text still applies.
TEST(OpenAnswer, TheExpectedTextOutlivesTheCodeThatReplacesIt) {
    auto s = std::make_unique<SharedState>();
    s->QuestionText[4] = QStringLiteral("Capitale d'Italia?");
    s->CorrectAnswer[4] = NumText::text(QStringLiteral(" Roma "));
    EXPECT_EQ(OpenAnswer::expected(*s, 4), QStringLiteral(" Roma "));

    // A test judged it: the code stands in CorrectAnswer, the text is still known.
    s->CorrectAnswer[4] = NumText::int16(OpenAnswer::kWrong);
    EXPECT_EQ(OpenAnswer::expected(*s, 4), QStringLiteral(" Roma "));

    // A new bank load writes its own text, which counts from then on.
    s->CorrectAnswer[4] = NumText::text(QStringLiteral("Parigi"));
    s->QuestionText[4] = QStringLiteral("Capitale di Francia?");
    EXPECT_EQ(OpenAnswer::expected(*s, 4), QStringLiteral("Parigi"));

    // A record of another question read back into the slot: only its code is known.
    s->CorrectAnswer[4] = NumText::number(1);
    // The changed question text is what sets this step apart from the judged one above: a number
    // under the same question still yields the old text, under another question it yields only
    // itself.
    s->QuestionText[4] = QStringLiteral("Quanto fa 2 + 3?");
    EXPECT_EQ(OpenAnswer::expected(*s, 4), QStringLiteral("1"));
}

// The accepted range is 1 to 32767, the largest qint16. Outer spaces and leading zeros pass;
// signs, fractions, exponents and trailing words are refused as a whole, not read up to the first
// bad character.
TEST(TimeLimit, OnlyWholeNumbersFromOneUp) {
    const struct {
        const char* text;
        // Zero can stand for a refusal because 0 is itself not a valid limit.
        int limit; // 0: refused
    } cases[] = {{"15", 15}, {" 120 ", 120}, {"007", 7},   {"1", 1},   {"32767", 32767},
                 {"0", 0},   {"", 0},        {"2.5", 0},   {"1,5", 0}, {"abc", 0},
                 {"-3", 0},  {"90 sec", 0},  {"32768", 0}, {"1e2", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeLimit::fromText(c.text).value_or(0), c.limit) << c.text;

    // A stored value may be a number or text, and both forms follow the same rule.
    EXPECT_EQ(TimeLimit::fromValue(NumText::number(15)).value_or(0), 15);
    EXPECT_EQ(TimeLimit::fromValue(NumText::text(QStringLiteral("20"))).value_or(0), 20);
    EXPECT_FALSE(TimeLimit::fromValue(NumText()));
    EXPECT_FALSE(TimeLimit::fromValue(NumText::number(2.5)));
    EXPECT_FALSE(TimeLimit::fromValue(NumText::number(0)));
    EXPECT_FALSE(TimeLimit::fromValue(NumText::text(QStringLiteral("abc"))));
}
