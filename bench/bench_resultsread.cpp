// Showing record N of a results file, as the results window reads it: the
// last record of 1,000 and of 10,000 tests of 20 questions, against reading
// the file's bytes once; and the window's ">", the next record read on from
// the one shown. Counter "ratio": the record's time over the plain read's,
// the two taking turns in the same run.
#include "app/sharedstate.h"
#include "benchtiming.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace {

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

// A results file of the given number of records, written once per run as
// the program writes it.
class SampleFile {
public:
    explicit SampleFile(int records) : m_state(std::make_unique<SharedState>()) {
        SharedState& s = *m_state;
        s.TestDir = m_dir.path() + u'/';
        s.TestName = QStringLiteral("STORIA");
        s.ClassName = QStringLiteral("3B");
        s.ExerciseDate = QStringLiteral("141203");
        s.WriteResults = 1;
        QStringList lines = ResultsFile::headerLines(s);
        for (int k = 1; k <= records; ++k) {
            fill(s, k);
            lines += ResultsFile::recordLines(s);
        }
        // One write for the whole file: a sync per record would time the disk.
        ResultsStream stream;
        m_ok = stream.create(ResultsFile::path(s)) && stream.append(lines);
        stream.close();
    }
    bool ok() const { return m_ok; }
    QString path() const { return ResultsFile::path(*m_state); }
    SharedState& state() { return *m_state; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SharedState> m_state;
    bool m_ok = false;
};

SampleFile& sample(int records) {
    static std::map<int, std::unique_ptr<SampleFile>> files;
    auto& file = files[records];
    if (!file)
        file = std::make_unique<SampleFile>(records);
    return *file;
}

using benchtiming::readBytes;

using benchtiming::seconds;

// The baseline alone: the file's bytes read once.
void BM_ResultsBytesRead(benchmark::State& bench) {
    const int records = int(bench.range(0));
    SampleFile& file = sample(records);
    if (!file.ok()) {
        bench.SkipWithError("cannot write the results file");
        return;
    }
    for (auto _ : bench)
        benchmark::DoNotOptimize(readBytes(file.path()));
    bench.counters["records"] = records;
}

// Reads record recordOf(i) at iteration i into the shared state, as "File
// Ris" does, through one stream for the whole run (a window's) or a new one
// for every read (the first read of the file, nothing remembered).
template <typename RecordOf>
void timeRecordReads(benchmark::State& bench, bool streamPerRead, RecordOf&& recordOf) {
    const int records = int(bench.range(0));
    SampleFile& file = sample(records);
    if (!file.ok()) {
        bench.SkipWithError("cannot write the results file");
        return;
    }
    SharedState& s = file.state();
    ResultsStream windowStream;
    // The baseline runs before every read, so a busy machine weighs on both alike.
    double baseline = 0;
    double total = 0;
    int i = 0;
    for (auto _ : bench) {
        baseline += seconds([&] { readBytes(file.path()); });
        const int record = recordOf(i++, records);
        const double t = seconds([&] {
            std::optional<ResultsStream> ownStream;
            if (streamPerRead)
                ownStream.emplace();
            s.ResultsFile = NumText::text(QStringLiteral("STORIA"));
            s.ResultIndex = NumText::int32(record);
            const auto outcome =
                ResultsFile::LeggeAllievo(ownStream ? *ownStream : windowStream, s);
            if (outcome.record != record)
                bench.SkipWithError("the record asked for was not read");
            benchmark::DoNotOptimize(s.QuestionText[kQuestions]);
        });
        total += t;
        bench.SetIterationTime(t);
    }
    bench.counters["records"] = records;
    if (bench.iterations() > 0 && baseline > 0)
        bench.counters["ratio"] = total / baseline;
}

// Record N, the last, read first.
void BM_RecordNRead(benchmark::State& bench) {
    timeRecordReads(bench, true, [](int, int records) { return records; });
}

// The results window's ">": record k + 1 read right after record k, k
// going round the whole file.
void BM_RecordStepNext(benchmark::State& bench) {
    timeRecordReads(bench, false, [](int i, int records) { return i % records + 1; });
}

} // namespace

BENCHMARK(BM_ResultsBytesRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordNRead)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordStepNext)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
