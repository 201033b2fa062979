/*
 * Grades typed answers, and keeps the bank's text with its question's text, so that it is reused
 * only while that question is still at the same index.
 */
#include "testrun/openanswer.h"

#include "app/sharedstate.h"

QString OpenAnswer::typed(const QString& boxText) { return boxText.trimmed().toUpper(); }

// typedAnswer must already have gone through typed(); only expected is normalised here.
OpenAnswer::Match OpenAnswer::evaluate(const QString& expected, const QString& typedAnswer) {
    const QString c = expected.trimmed().toUpper();
    const QString& t = typedAnswer;
    if (c == t)
        return Match::Exact;
    // "ROMA" against "ROMA ANTICA" is Partial either way round. An empty text is contained in any
    // other, so it is Partial too.
    if (c.contains(t) || t.contains(c))
        return Match::Partial;
    return Match::Wrong;
}

void OpenAnswer::restoreExpected(SharedState& s, int q) {
    if (!s.AnswerCount.at(q).equals(0) || !s.CorrectAnswer.at(q).isNumber())
        return;
    if (!s.ExpectedAnswerOf.at(q).isNull() && s.ExpectedAnswerOf.at(q) == s.QuestionText.at(q))
        s.CorrectAnswer.at(q) = NumText::text(s.ExpectedAnswer.at(q));
}

QString OpenAnswer::expected(SharedState& s, int q) {
    const NumText& correct = s.CorrectAnswer.at(q);
    if (!correct.isNumber()) {
        // The bank's own text (the loader keeps it as written).
        s.ExpectedAnswer.at(q) = correct.toText();
        s.ExpectedAnswerOf.at(q) = s.QuestionText.at(q);
        return correct.toText();
    }
    if (!s.ExpectedAnswerOf.at(q).isNull() && s.ExpectedAnswerOf.at(q) == s.QuestionText.at(q))
        return s.ExpectedAnswer.at(q);
    return correct.toText();
}
