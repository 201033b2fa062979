/*
 * Fills the shared state with a made-up test, as the review reads it, in place of a bank and a
 * run. Questions go in from slot 1, so list index 0 lands in slot 1, and slots past the new count
 * keep their former content.
 */
#pragma once

#include "app/sharedstate.h"

#include <QList>
#include <QStringList>

// A question of a test as the review reads it from the shared state.
struct ReviewQuestion {
    QString text;
    NumText answerCount;
    QStringList answers; // answers 1..n
    NumText correct;
    qint16 given = 0;
    qint16 weight = 1;
    qint16 order = 0;
};

inline void setTest(SharedState& s, const QList<ReviewQuestion>& questions) {
    s.QuestionCount = qint16(questions.size());
    for (int q = 1; q <= questions.size(); ++q) {
        const ReviewQuestion& r = questions[q - 1];
        s.QuestionText[q] = r.text;
        s.AnswerCount[q] = r.answerCount;
        // Emptied first, so a question with fewer answers than the one held before leaves none of
        // the old texts behind its own.
        s.AnswerText[q] = {};
        for (int a = 1; a <= r.answers.size(); ++a)
            s.AnswerText[q][a] = r.answers[a - 1];
        s.CorrectAnswer[q] = r.correct;
        s.GivenAnswer[q] = r.given;
        s.QuestionWeight[q] = r.weight;
        s.QuestionOrder[q] = r.order;
    }
}

// count questions of n answers each, all answered correctly.
inline void setUniformTest(SharedState& s, int count, int answers) {
    QList<ReviewQuestion> qs;
    QStringList texts;
    for (int a = 1; a <= answers; ++a)
        texts << QStringLiteral("risposta %1").arg(a);
    for (int q = 1; q <= count; ++q)
        qs.append({QStringLiteral("domanda %1").arg(q), NumText::int16(qint16(answers)), texts,
                   NumText::int16(1), 1, 1, qint16(q)});
    setTest(s, qs);
}
