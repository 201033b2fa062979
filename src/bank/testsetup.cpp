#include "bank/testsetup.h"

#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "core/numrules.h"
#include "core/randomsource.h"

#include <QList>
#include <algorithm>

namespace {

// What the drawing moves of one question.
struct QuestionCopy {
    QString text;
    NumText correct;
    NumText answerCount;
    qint16 weight = 0;
    QString image;
    QString sound;
    QString var;
    QString hint;
    QString category;
    qint16 number = 0;
    std::array<QString, 6> answers;
    QString expected;
    QString expectedOf;
};

} // namespace

void TestSetup::reorder(SharedState& s, RandomSource& random) {
    const int n = s.QuestionCount;
    if (n <= 0)
        return;
    QList<QuestionCopy> copies(n + 1);
    for (int q = 1; q <= n; ++q) {
        QuestionCopy& c = copies[q];
        c.text = s.QuestionText[q];
        c.correct = s.CorrectAnswer[q];
        c.answerCount = s.AnswerCount[q];
        c.weight = s.QuestionWeight[q];
        c.image = s.ImageFile[q];
        c.sound = s.SoundFile[q];
        c.var = s.QuestionVar[q];
        c.hint = s.HintText[q];
        c.category = s.Category[q];
        c.number = numrules::toInt16(s.QuestionNumber[q].toDouble()).value_or(0);
        for (int a = 1; a <= 5; ++a)
            c.answers[a] = s.AnswerText[q][a];
        c.expected = s.ExpectedAnswer[q];
        c.expectedOf = s.ExpectedAnswerOf[q];
    }

    QList<bool> drawn(n + 1, false);
    for (int k = 1; k <= n; ++k) {
        int r = 0;
        do {
            r = random.draw(n);
        } while (r < 1 || r > n || drawn[r]);
        drawn[r] = true;
        s.QuestionOrder[k] = qint16(r);

        const QuestionCopy& c = copies[r];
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
        const int answers =
            std::clamp(int(numrules::roundHalfEven(c.answerCount.toDouble())), 0, 5);
        for (int a = 1; a <= answers; ++a)
            s.AnswerText[k][a] = c.answers[a];
        s.ExpectedAnswer[k] = c.expected;
        s.ExpectedAnswerOf[k] = c.expectedOf;
    }
}

void TestSetup::cut(SharedState& s, const QString& typed) {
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
    const SharedState::SetUp setUp = s.ConfirmedSetUp;
    random.seedFromClock();
    BankLoadResult result =
        BankLoader::loadFile(setUp.bankFile, s, random, {}, BankLoader::Detail::Outcome);
    if (!result.read())
        return result;
    s.LoadedBank = result.path;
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
