/*
 * Scores one answer: a correct one changes the score by its points, a penalised wrong one by minus
 * half its base.
 */
#include "testrun/scoring.h"

Scoring::Result Scoring::score(const Answer& answer, const Rules& rules) {
    const double base = rules.useWeights ? double(answer.weight) : 1.0;
    Result r;
    if (answer.correct) {
        r.points = answer.openPartial ? base / 2 : base;
        if (answer.hintUsed) {
            r.points -= 1;
            // Base 1 with a hint: 1 - 1 = 0, raised to 0.5.
            if (r.points == 0.0)
                r.points = 0.5;
        }
        r.scoreChange = r.points;
    } else if (answer.answered && rules.penalizeWrong) {
        r.scoreChange = -base / 2;
    }
    return r;
}
