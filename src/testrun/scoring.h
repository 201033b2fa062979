#pragma once

#include <QtGlobal>

// The points one question earns and what it does to the test's score.
class Scoring {
public:
    struct Answer {
        bool correct = false;     // the given answer is the right one
        bool answered = false;    // an answer was given at all
        bool openPartial = false; // an open answer that only partly matches
        bool hintUsed = false;
        qint16 weight = 1;
    };
    struct Rules {
        bool useWeights = false;
        bool penalizeWrong = false;
    };
    struct Result {
        double points = 0;      // shown as the question's points
        double scoreChange = 0; // added to the score
    };

    // A right answer earns the weight (1 without weights), half of it for a
    // partial open answer, one point less after a hint (0.5 when that leaves
    // exactly 0). A wrong answer earns nothing and, with penalties, costs half
    // the weight; an unanswered one costs nothing.
    static Result score(const Answer& answer, const Rules& rules);
};
