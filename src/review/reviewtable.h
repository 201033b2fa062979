#pragma once

#include "core/numtext.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

struct SharedState;

// DESIGN: what the review windows show, built from the shared state without
// changing it. The results grid and the question list are tables of text
// cells; the windows only copy them into their grids. The results keep two
// adjustments to what they show, never to the state, so that a later test
// on the same bank still asks and grades as the bank says: a question with a
// single answer lists no answer rows, and a right answer that reads as 0
// counts as 1. The workbook export goes by the same rules (listedAnswerCount,
// shownCorrectAnswer, answeredCorrectly) so that it matches the grid.
class ReviewTable {
public:
    struct Cell {
        QString text;
        bool bold = false;
    };
    using Row = QVector<Cell>; // cells past the end of a row are empty

    int columns = 0;
    QStringList headings;              // row 0 of the grid
    QVector<int> widths;               // twips; columns past the end keep the grid's default
    QVector<Qt::Alignment> alignments; // columns past the end align left
    QVector<Row> rows;                 // below the headings

    static constexpr int kResultColumns = 7;
    static constexpr int kListColumns = 500;

    // The results of one test: a block per question (question row, the
    // answer rows when all answers are listed, the given-answer row, an empty
    // row), the empty row after the last block dropped.
    static ReviewTable results(const SharedState& s, const QLocale& locale = QLocale::system());

    // The questions of the loaded test with their answers, a block per
    // question ending with an empty row, the last one kept.
    static ReviewTable questionList(const SharedState& s,
                                    const QLocale& locale = QLocale::system());

    // The questions held: QuestionCount within the slots of the state.
    static int questionCount(const SharedState& s);
    // The answer rows the results list for question q: none for a single
    // answer, never more than the answer slots.
    static int listedAnswerCount(const SharedState& s, int q);
    // The right answer of question q as the results show and grade it.
    static NumText shownCorrectAnswer(const SharedState& s, int q);
    // The same for a right answer as recorded (a results file's line).
    static NumText shownCorrectAnswer(const NumText& correct);
    static bool answeredCorrectly(const SharedState& s, int q);
    // The text of answer a of question q; empty for a number outside the slots
    // (an out-of-range answer left in the test window's box).
    static QString answerText(const SharedState& s, int q, int a);

    // A value as the user reads it: numbers in the locale's format, texts as
    // held, nothing for an empty value.
    static QString valueText(const NumText& v, const QLocale& locale = QLocale::system());
    // "12,5/20" under Italian settings.
    static QString scoreText(const SharedState& s, const QLocale& locale = QLocale::system());
};
