#pragma once

#include <QString>

struct SharedState;

// Open questions: the student types the answer, which is compared with the
// expected text ignoring case and the blanks around it.
class OpenAnswer {
public:
    enum class Match { Exact, Partial, Wrong };

    // The codes that replace CorrectAnswer once an answer has been judged:
    // Right equals the given answer of a typed answer (1).
    static constexpr qint16 kRight = 1;
    static constexpr qint16 kWrong = 5;

    // The typed answer as it is compared: blanks cut at both ends, upper case.
    static QString typed(const QString& boxText);

    // Exact when equal; Partial when either contains the other; else Wrong.
    static Match evaluate(const QString& expected, const QString& typedAnswer);

    // The text open question q is graded against. CorrectAnswer holds the
    // bank's text until a test replaces it by a code; the text is then kept
    // beside it, so the next test on the same question is graded against the
    // text again and not against the code. A code read back from a results
    // file, for a question never graded in this run, is all there is.
    static QString expected(SharedState& state, int q);

    // Puts the bank's text back into CorrectAnswer of open question q when a
    // test has replaced it by a code, so that the next test starts as the
    // bank does: graded against the text, and recording the text for a
    // question it never reaches.
    static void restoreExpected(SharedState& state, int q);
};
