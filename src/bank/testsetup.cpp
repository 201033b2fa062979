/*
 * Works on the question tables of the shared state, whose questions and answers are counted from
 * 1. The bank is first kept aside in file order by keepLoaded(); after that the tables can be
 * reordered and cut freely, since drawForStudent() refills them from that copy. The order of steps
 * matters: reorder, then cut, then sum, so that a shortened test is a random choice from the whole
 * bank and the maximum score covers only the questions left.
 */
#include "bank/testsetup.h"

#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "core/numrules.h"
#include "core/randomsource.h"

#include <QList>
#include <algorithm>

namespace {

// What the drawing moves of one question, beside its bank copy.
struct QuestionCopy {
    SharedState::BankQuestion question;
    QString expected;
    QString expectedOf;
};

SharedState::BankQuestion copyOut(const SharedState& s, int q) {
    SharedState::BankQuestion c;
    c.text = s.QuestionText[q];
    c.correct = s.CorrectAnswer[q];
    c.answerCount = s.AnswerCount[q];
    c.weight = s.QuestionWeight[q];
    c.image = s.ImageFile[q];
    c.sound = s.SoundFile[q];
    c.var = s.QuestionVar[q];
    c.hint = s.HintText[q];
    c.category = s.Category[q];
    // The table holds the number as text; one that does not convert to 16 bits is kept as 0.
    c.number = numrules::toInt16(s.QuestionNumber[q].toDouble()).value_or(0);
    for (int a = 1; a <= 5; ++a)
        c.answers[a] = s.AnswerText[q][a];
    return c;
}

// Puts c at position k. With onlyItsAnswers, answer slots above the
// question's own count keep what they held.
void copyIn(SharedState& s, int k, const SharedState::BankQuestion& c, bool onlyItsAnswers) {
    s.QuestionText[k] = c.text;
    s.CorrectAnswer[k] = c.correct;
    s.AnswerCount[k] = c.answerCount;
    s.QuestionWeight[k] = c.weight;
    s.ImageFile[k] = c.image;
    s.SoundFile[k] = c.sound;
    s.QuestionVar[k] = c.var;
    s.HintText[k] = c.hint;
    s.Category[k] = c.category;
    s.QuestionNumber[k] = NumText::int16(c.number);
    // The count is rounded and held to 0..5 before it bounds the loop, so a count of 7 copies five
    // answers and a negative one copies none.
    const int answers =
        onlyItsAnswers ? std::clamp(int(numrules::roundHalfEven(c.answerCount.toDouble())), 0, 5)
                       : 5;
    for (int a = 1; a <= answers; ++a)
        s.AnswerText[k][a] = c.answers[a];
}

} // namespace

void TestSetup::reorder(SharedState& s, RandomSource& random) {
    const int n = s.QuestionCount;
    if (n <= 0)
        return;
    // All questions are copied out first, because the loop below overwrites positions whose
    // questions may not have been drawn yet. The extra element lets the index start at 1.
    QList<QuestionCopy> copies(n + 1);
    for (int q = 1; q <= n; ++q) {
        QuestionCopy& c = copies[q];
        c.question = copyOut(s, q);
        c.expected = s.ExpectedAnswer[q];
        c.expectedOf = s.ExpectedAnswerOf[q];
    }

    QList<bool> drawn(n + 1, false);
    for (int k = 1; k <= n; ++k) {
        // Draws again until an unused number comes up: with three questions, draws of 2, 2, 3, 1
        // give the order 2, 3, 1. The number of draws therefore varies from run to run.
        int r = 0;
        do {
            r = random.draw(n);
        } while (r < 1 || r > n || drawn[r]);
        drawn[r] = true;
        s.QuestionOrder[k] = qint16(r);

        const QuestionCopy& c = copies[r];
        copyIn(s, k, c.question, true);
        s.ExpectedAnswer[k] = c.expected;
        s.ExpectedAnswerOf[k] = c.expectedOf;
    }
}

// Call it before reorder() and cut(), or the copy would hold a shuffled or shortened bank. It
// replaces the earlier copy.
void TestSetup::keepLoaded(SharedState& s, const QString& file) {
    SharedState::BankCopy& copy = s.LoadedQuestions;
    copy.file = file;
    copy.questions.clear();
    const int n = std::clamp(int(s.QuestionCount), 0, SharedState::kMaxQuestions);
    copy.questions.reserve(n);
    for (int q = 1; q <= n; ++q)
        copy.questions.append(copyOut(s, q));
}

bool TestSetup::drawForStudent(SharedState& s, RandomSource& random) {
    const SharedState::BankCopy& copy = s.LoadedQuestions;
    // Only the bank the set-up confirmed: a bank picked since and not yet
    // confirmed is run as the tables hold it.
    if (copy.questions.isEmpty() || copy.file.isEmpty() || copy.file != s.ConfirmedSetUp.bankFile)
        return false;
    const int n = int(copy.questions.size());
    for (int q = 1; q <= n; ++q) {
        // All five answer slots are overwritten, so nothing from the previous student's test stays
        // behind.
        copyIn(s, q, copy.questions.at(q - 1), false);
        // The copy holds the bank's own texts: nothing judged earlier applies.
        s.ExpectedAnswer[q].clear();
        s.ExpectedAnswerOf[q].clear();
        if (s.RandomOrder == 1)
            BankLoader::shuffleAnswers(s, q, random);
    }
    // An earlier cut may have lowered the count; it goes back to the full bank before the drawing.
    // With 30 questions kept and 10 typed, each student gets 10 out of all 30.
    s.QuestionCount = qint16(n);
    reorder(s, random);
    cut(s, s.ConfirmedSetUp.countTyped);
    computeMaxScore(s);
    return true;
}

void TestSetup::cut(SharedState& s, const QString& typed) {
    // With 20 questions, 2.5 leaves 2, while 25, 0 or a negative number changes nothing.
    const double wanted = numrules::leadingNumber(typed);
    if (wanted <= 0 || wanted > s.QuestionCount)
        return;
    // 0.4 would round to no question at all: keep the test whole then.
    const auto count = numrules::toInt16(wanted);
    if (count && *count >= 1)
        s.QuestionCount = *count;
}

void TestSetup::computeMaxScore(SharedState& s) {
    qint32 sum = 0;
    for (int q = 1; q <= s.QuestionCount; ++q)
        sum += s.QuestionWeight[q];
    s.MaxScore = NumText::int32(sum);
}

bool TestSetup::replacedByRecord(const SharedState& s) {
    return s.LoadedBank.isEmpty() && !s.ConfirmedSetUp.bankFile.isEmpty();
}

BankLoadResult TestSetup::again(SharedState& s, RandomSource& random) {
    // A copy, so the values put back below do not depend on what loading does to the state.
    const SharedState::SetUp setUp = s.ConfirmedSetUp;
    random.seedFromClock();
    BankLoadResult result =
        BankLoader::loadFile(setUp.bankFile, s, random, {}, BankLoader::Detail::Outcome);
    // Returns before LoadedBank is set or any set-up field is put back.
    if (!result.read())
        return result;
    s.LoadedBank = result.path;
    // Taken now, while the questions are still in the order the load left them.
    keepLoaded(s, result.path);
    s.TestDir = setUp.testDir;
    s.TestName = setUp.testName;
    s.ClassName = setUp.className;
    s.ExerciseDate = setUp.exerciseDate;
    if (s.RandomOrder == 1)
        reorder(s, random);
    cut(s, setUp.countTyped);
    computeMaxScore(s);
    return result;
}
