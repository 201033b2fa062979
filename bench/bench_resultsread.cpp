// Reading the last record of a busy results file: 1,000 tests of 20
// questions, the results window's worst case.
#include "app/sharedstate.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kRecords = 1000;
constexpr int kQuestions = 20;

void fill(SharedState& s, int student) {
    s.StudentName = QStringLiteral("Allievo numero %1").arg(student);
    s.QuestionCount = kQuestions;
    s.CorrectCount = 0;
    for (int i = 1; i <= kQuestions; ++i) {
        s.QuestionText[i] =
            QStringLiteral("Domanda %1: in quale anno avvenne l'evento descritto qui?").arg(i);
        for (int a = 1; a <= 5; ++a)
            s.AnswerText[i][a] = QStringLiteral("Risposta %1, anno %2").arg(a).arg(1800 + a);
        s.QuestionWeight[i] = qint16(1 + i % 3);
        s.GivenAnswer[i] = qint16((student + i) % 6);
        s.CorrectAnswer[i] = NumText::int16(qint16(1 + i % 5));
        s.CorrectCount += s.GivenAnswer[i] == 1 + i % 5;
    }
    s.Score = NumText::number(s.CorrectCount * 1.5);
    s.MaxScore = NumText::int16(40);
    s.Grade = NumText::number(s.CorrectCount / 2.0);
}

void BM_ReadLastRecord(benchmark::State& bench) {
    QTemporaryDir dir;
    auto s = std::make_unique<SharedState>();
    s->TestDir = dir.path() + u'/';
    s->TestName = QStringLiteral("STORIA");
    s->ClassName = QStringLiteral("3B");
    s->ExerciseDate = QStringLiteral("141203");
    s->WriteResults = 1;
    ResultsStream stream;
    if (!ResultsFile::start(stream, *s)) {
        bench.SkipWithError("cannot write the results file");
        return;
    }
    // One write for the whole file: a sync per record would time the disk.
    QStringList lines = ResultsFile::headerLines(*s);
    for (int k = 1; k <= kRecords; ++k) {
        fill(*s, k);
        lines += ResultsFile::recordLines(*s);
    }
    stream.close();
    stream.create(ResultsFile::path(*s));
    stream.append(lines);
    stream.close();

    for (auto _ : bench) {
        s->ResultsFile = NumText::text(QStringLiteral("STORIA"));
        s->ResultIndex = NumText::int16(kRecords);
        const auto outcome = ResultsFile::LeggeAllievo(stream, *s);
        if (outcome.record != kRecords) {
            bench.SkipWithError("the last record was not read");
            return;
        }
        benchmark::DoNotOptimize(s->QuestionText[kQuestions]);
    }
    bench.counters["records"] = kRecords;
}

} // namespace

BENCHMARK(BM_ReadLastRecord)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
