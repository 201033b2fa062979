#pragma once

#include <QString>

class RandomSource;
struct SharedState;

// The steps that turn a loaded bank into a test when the set-up is
// confirmed: the random drawing of the questions, the cut to the number
// asked, and the maximum score.
class TestSetup {
public:
    // Puts questions 1..QuestionCount in a random order drawn from random:
    // position k gets the question that stood at QuestionOrder(k). Answers
    // above a question's count stay where they were.
    static void reorder(SharedState& state, RandomSource& random);

    // Cuts the test to the number typed (read with the leading-number rule,
    // halves to even) when it is at least 1 and not above QuestionCount;
    // otherwise every question stays.
    static void cut(SharedState& state, const QString& typed);

    // The sum of the weights of questions 1..QuestionCount.
    static void computeMaxScore(SharedState& state);
};
