#pragma once

#include "core/numtext.h"

#include <QString>

// The mark out of ten of a finished test and the line that shows it.
class Grading {
public:
    // Int(Score / MaxScore x 100 + 0.499) / 10: one decimal, a hundredfold
    // ratio raised only from .501 up. Empty when MaxScore is 0 or less, so a
    // test with nothing to score never carries an earlier student's grade.
    static NumText grade(const NumText& score, const NumText& maxScore);

    // "Risposte Esatte   15/ 20 --->   Voto =  7.5"; nothing after the equals
    // sign and its blank for an empty grade.
    static QString resultLine(int correctCount, int questionCount, const NumText& grade);
};
