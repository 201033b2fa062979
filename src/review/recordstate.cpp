#include "review/recordstate.h"

#include "app/configfile.h"
#include "app/sharedstate.h"

#include <algorithm>
#include <memory>

namespace recordstate {

void readListSettings(const QString& home, SharedState& state) {
    // Read into a state of its own: a file that cannot be read changes nothing.
    auto config = std::make_unique<SharedState>();
    if (home.isEmpty() || ConfigFile::read(home + QStringLiteral("Verifex.ini"), *config) !=
                              ConfigFile::ReadResult::Ok)
        ConfigFile::applyDefaults(*config);
    state.ListCorrectAnswer = config->ListCorrectAnswer;
    state.ListAllAnswers = config->ListAllAnswers;
}

void apply(const ResultsReader::Header& header, const ResultsReader::Record& record,
           SharedState& s) {
    s.ClassName = header.className;
    s.ExerciseDate = header.exerciseDate;
    s.TestName = header.testName;
    s.StudentName = record.student;
    s.QuestionCount =
        qint16(std::min<qsizetype>(record.questions.size(), SharedState::kMaxQuestions));
    s.CorrectCount = record.correctCount;
    s.Score = record.score;
    s.Grade = record.grade;
    s.MaxScore = record.maxScore;
    for (int i = 1; i <= s.QuestionCount; ++i) {
        const ResultsReader::Question& q = record.questions.at(i - 1);
        s.QuestionText[i] = q.text;
        s.QuestionWeight[i] = q.weight;
        s.GivenAnswer[i] = q.given;
        s.CorrectAnswer[i] = q.correct;
        s.AnswerCount[i] = NumText();
        s.QuestionOrder[i] = 0;
        for (auto& a : s.AnswerText[i])
            a.clear();
        if (q.given >= 0 && q.given < SharedState::kAnswerSlots)
            s.AnswerText[i][q.given] = q.answerText;
    }
}

} // namespace recordstate
