/*
 * Works out a test's mark and the line that shows it, with an empty NumText standing for no mark.
 */
#include "testrun/grading.h"

#include "core/numrules.h"

#include <cmath>

NumText Grading::grade(const NumText& score, const NumText& maxScore) {
    const double max = maxScore.toDouble();
    // Negated so that NaN also gives no mark.
    if (!(max > 0.0))
        return NumText();
    // 7 of 9: 77.78 + 0.499 = 78.28, cut to 78, gives 7.8.
    return NumText::number(std::floor(score.toDouble() / max * 100.0 + 0.499) / 10.0);
}

QString Grading::resultLine(int correctCount, int questionCount, const NumText& grade) {
    QString line = QStringLiteral("Risposte Esatte  ") + numrules::blankSigned(correctCount) +
                   u'/' + numrules::blankSigned(questionCount) + QStringLiteral(" --->   Voto = ");
    if (!grade.isEmpty())
        line += numrules::blankSigned(grade.toDouble());
    return line;
}
