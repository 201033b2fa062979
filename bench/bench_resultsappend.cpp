// The end of a test after the results file was read back (the stream closed,
// so the append reopens the file and looks at its tail), on a results file of
// 1,000 and of 100,000 records, against appending the same bytes with one
// write and a sync. Counter "ratio": the append's time over the plain
// write's, the two taking turns in the same run; "peak_MB": how far the
// append raised the program's peak memory.
#include "app/sharedstate.h"
#include "benchtiming.h"
#include "core/textfile.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kQuestions = 5;

void fill(SharedState& s, int student) {
    s.StudentName = QStringLiteral("Allievo numero %1").arg(student);
    s.QuestionCount = kQuestions;
    s.CorrectCount = 0;
    for (int i = 1; i <= kQuestions; ++i) {
        s.QuestionText[i] = QStringLiteral("Domanda %1: in quale anno?").arg(i);
        for (int a = 1; a <= 5; ++a)
            s.AnswerText[i][a] = QStringLiteral("Anno %1").arg(1800 + a);
        s.QuestionWeight[i] = qint16(1 + i % 3);
        s.GivenAnswer[i] = qint16((student + i) % 6);
        s.CorrectAnswer[i] = NumText::int16(qint16(1 + i % 5));
        s.CorrectCount += s.GivenAnswer[i] == 1 + i % 5;
    }
    s.Score = NumText::number(s.CorrectCount * 1.5);
    s.MaxScore = NumText::int16(10);
    s.Grade = NumText::number(s.CorrectCount / 2.0);
}

// A results file of the given number of records, written once per run.
class SampleFile {
public:
    explicit SampleFile(int records) : m_state(std::make_unique<SharedState>()) {
        SharedState& s = *m_state;
        s.TestDir = m_dir.path() + u'/';
        s.TestName = QStringLiteral("STORIA");
        s.ClassName = QStringLiteral("3B");
        s.ExerciseDate = QStringLiteral("141203");
        s.WriteResults = 1;
        QFile f(ResultsFile::path(s));
        m_ok = f.open(QIODevice::WriteOnly) &&
               f.write(textfile::joinLines(ResultsFile::headerLines(s))) > 0;
        QByteArray chunk;
        for (int k = 1; k <= records && m_ok; ++k) {
            fill(s, k);
            chunk += textfile::joinLines(ResultsFile::recordLines(s));
            if (chunk.size() > (1 << 20) || k == records) {
                m_ok = f.write(chunk) == chunk.size();
                chunk.clear();
            }
        }
        fill(s, records + 1);
        m_record = textfile::joinLines(ResultsFile::recordLines(s));
    }
    bool ok() const { return m_ok; }
    QString path() const { return ResultsFile::path(*m_state); }
    SharedState& state() { return *m_state; }
    const QByteArray& record() const { return m_record; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SharedState> m_state;
    QByteArray m_record;
    bool m_ok = false;
};

SampleFile& sample(int records) {
    static std::map<int, std::unique_ptr<SampleFile>> files;
    auto& file = files[records];
    if (!file)
        file = std::make_unique<SampleFile>(records);
    return *file;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QByteArray want = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(want))
            return line.mid(want.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The peak resets to what is held now.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

bool rawAppend(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok =
        ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void BM_AppendAfterReopen(benchmark::State& bench) {
    const int records = int(bench.range(0));
    SampleFile& file = sample(records);
    if (!file.ok()) {
        bench.SkipWithError("cannot write the results file");
        return;
    }
    ResultsStream stream;
    double baseline = 0;
    double total = 0;
    long peakKb = 0;
    for (auto _ : bench) {
        baseline += benchtiming::seconds([&] {
            if (!rawAppend(file.path(), file.record()))
                bench.SkipWithError("cannot append");
        });
        stream.close(); // as after a record read back
        resetPeak();
        const long before = statusKb("VmRSS");
        const double t = benchtiming::seconds([&] {
            if (!ResultsFile::appendRecord(stream, file.state()))
                bench.SkipWithError("the record was not appended");
        });
        peakKb = std::max(peakKb, statusKb("VmHWM") - before);
        total += t;
        bench.SetIterationTime(t);
    }
    bench.counters["records"] = records;
    bench.counters["peak_MB"] = double(peakKb) / 1024.0;
    if (bench.iterations() > 0 && baseline > 0)
        bench.counters["ratio"] = total / baseline;
}

} // namespace

BENCHMARK(BM_AppendAfterReopen)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
