/*
 * Turns the shared state into two tables of text cells, one for the results of a test and one for
 * its list of questions. Both builders walk the questions from 1 to questionCount and append rows
 * whose cells follow the order of the headings. The results take their answer rows, right answers
 * and points from the small rule methods here, while the question list shows the counts and right
 * answers as they are held.
 */
#include "review/reviewtable.h"

#include "app/sharedstate.h"
#include "core/numrules.h"

#include <algorithm>

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

bool flagOn(const NumText& flag) { return flag.equals(1); }

QString number(double v, const QLocale& locale) { return numrules::plainNumber(v, locale); }

// A count read from the state, kept within the answer slots.
int answerSlots(const NumText& count) {
    const double n = count.toDouble();
    // Written as a negated test so that a NaN ends here too, along with zero and negative counts.
    if (!(n > 0))
        return 0;
    // The limit is applied while the value is still a double, so a huge count cannot overflow the
    // int. Halves round to even: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(
        std::min<double>(numrules::roundHalfEven(n), SharedState::kAnswerSlots - 1));
}

ReviewTable::Cell bold(QString text) { return {std::move(text), true}; }

} // namespace

int ReviewTable::questionCount(const SharedState& s) {
    // A negative count becomes 0, so the loops over the questions do not run; kMaxQuestions itself
    // is still a usable index.
    return std::clamp<int>(s.QuestionCount, 0, SharedState::kMaxQuestions);
}

int ReviewTable::listedAnswerCount(const SharedState& s, int q) {
    const int n = answerSlots(s.AnswerCount[q]);
    return n == 1 ? 0 : n;
}

NumText ReviewTable::shownCorrectAnswer(const SharedState& s, int q) {
    return shownCorrectAnswer(s.CorrectAnswer[q]);
}

NumText ReviewTable::shownCorrectAnswer(const NumText& v) {
    const double read = v.isText() ? numrules::leadingNumber(v.toText()) : v.toDouble();
    // Only a value that reads as 0 is replaced; any other is returned as held, so a text stays a
    // text.
    return read == 0 ? NumText::int16(1) : v;
}

bool ReviewTable::answeredCorrectly(const SharedState& s, int q) {
    // With a recorded right answer of 0, a given answer of 1 earns the points and a given answer
    // of 0 does not.
    return shownCorrectAnswer(s, q).equals(s.GivenAnswer[q]);
}

QString ReviewTable::answerText(const SharedState& s, int q, int a) {
    // Only the answer number is checked; q must already lie within the question slots.
    if (a < 0 || a >= SharedState::kAnswerSlots)
        return QString();
    return s.AnswerText[q][a];
}

QString ReviewTable::valueText(const NumText& v, const QLocale& locale) {
    if (v.isEmpty())
        return QString();
    if (v.isText())
        return v.toText();
    return number(v.toDouble(), locale);
}

QString ReviewTable::scoreText(const SharedState& s, const QLocale& locale) {
    return valueText(s.Score, locale).trimmed() + u'/' + valueText(s.MaxScore, locale).trimmed();
}

ReviewTable ReviewTable::results(const SharedState& s, const QLocale& locale) {
    ReviewTable t;
    t.columns = kResultColumns;
    t.headings = {QStringLiteral("N.D"),
                  QStringLiteral("Ris"),
                  QStringLiteral("R.D"),
                  QStringLiteral("P.ti"),
                  QStringLiteral("TESTO DELLA DOMANDA E RISPOSTA DATA"),
                  QStringLiteral("P.T"),
                  QStringLiteral("NDO")};
    t.widths = {400, 400, 400, 450, 7500, 400, 450};
    t.alignments = {kCentre, kCentre, kCentre, kCentre, kLeft, kCentre, kCentre};

    const bool allAnswers = flagOn(s.ListAllAnswers);
    const bool correctAnswer = flagOn(s.ListCorrectAnswer);
    const int count = questionCount(s);
    for (int q = 1; q <= count; ++q) {
        const QString weight = number(s.QuestionWeight[q], locale);
        t.rows.append({bold(number(q, locale)),
                       {},
                       {},
                       {},
                       bold(s.QuestionText[q]),
                       bold(weight),
                       {number(s.QuestionOrder[q], locale)}});

        if (allAnswers) {
            const int answers = listedAnswerCount(s, q);
            for (int i = 1; i <= answers; ++i)
                t.rows.append({{}, {number(i, locale)}, {}, {}, {answerText(s, q, i)}});
        }

        const qint16 given = s.GivenAnswer[q];
        const bool correct = answeredCorrectly(s, q);
        // A wrong answer leaves the points cell blank instead of showing 0. The row stops at the
        // text column, so P.T and NDO stay empty.
        t.rows.append({{},
                       correctAnswer ? bold(valueText(shownCorrectAnswer(s, q), locale)) : Cell{},
                       {given != 0 ? number(given, locale) : QString()},
                       correct ? bold(weight) : Cell{},
                       bold(answerText(s, q, given))});

        if (q < count) // the empty row after the last block is dropped
            t.rows.append(Row{});
    }
    return t;
}

ReviewTable ReviewTable::questionList(const SharedState& s, const QLocale& locale) {
    ReviewTable t;
    t.columns = kListColumns;
    t.headings = {QStringLiteral("N.D"),
                  QStringLiteral("N.R"),
                  QStringLiteral("R.G"),
                  QStringLiteral("P"),
                  QStringLiteral("TESTO DELLA DOMANDA E RISPOSTE"),
                  QStringLiteral("NOTE")};
    t.widths = {300, 300, 300, 200, 7000};
    t.alignments = {kCentre, kCentre, kCentre, kCentre, kLeft};

    const bool correctAnswer = flagOn(s.ListCorrectAnswer);
    const int count = questionCount(s);
    for (int q = 1; q <= count; ++q) {
        t.rows.append({{number(q, locale)},
                       {valueText(s.AnswerCount[q], locale)},
                       {correctAnswer ? valueText(s.CorrectAnswer[q], locale) : QString()},
                       {number(s.QuestionWeight[q], locale)},
                       {s.QuestionText[q]}});
        // Uses answerSlots and not listedAnswerCount, so a question with a single answer still
        // lists it here.
        const int answers = answerSlots(s.AnswerCount[q]);
        for (int i = 1; i <= answers; ++i)
            t.rows.append({{}, {number(i, locale)}, {}, {}, {s.AnswerText[q][i]}});
        t.rows.append(Row{});
    }
    return t;
}
