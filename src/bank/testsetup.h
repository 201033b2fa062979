#pragma once

#include "bank/bankloadresult.h"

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

    // Keeps questions 1..QuestionCount, as the bank file gave them, for the
    // draws made for each student.
    static void keepLoaded(SharedState& state, const QString& file);

    // A student's own test: the questions kept from the bank the set-up
    // confirmed, their answers shuffled (random order on), drawn in a random
    // order, cut to the number the set-up was given, and the maximum score.
    // False, with the tables untouched, when no confirmed bank is kept.
    static bool drawForStudent(SharedState& state, RandomSource& random);

    // Cuts the test to the number typed (read with the leading-number rule,
    // halves to even) when it is at least 1 and not above QuestionCount;
    // otherwise every question stays.
    static void cut(SharedState& state, const QString& typed);

    // The sum of the weights of questions 1..QuestionCount.
    static void computeMaxScore(SharedState& state);

    // True when the tables no longer hold the confirmed test: a record read
    // back from a results file has replaced them since the set-up.
    static bool replacedByRecord(const SharedState& state);

    // Sets the confirmed test up again, as the set-up's confirmation does
    // after a record read: reseeds, reloads the bank file, draws the order
    // (random order on), cuts to the number typed and sums the weights, and
    // puts back the folder, bank, class and date the set-up was given. When
    // the bank cannot be read the result says so and the tables still hold
    // the record.
    static BankLoadResult again(SharedState& state, RandomSource& random);
};
