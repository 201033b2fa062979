// The class overview of a results file of 10,000 tests of 20 questions,
// against reading the file's bytes once. Counter "ratio": the overview's
// time over the plain read's, the two taking turns in the same run.
#include "benchtiming.h"
#include "review/classreport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kRecords = 10000;
constexpr int kQuestions = 20;
constexpr int kBank = 40; // each test draws 20 of 40 questions

QString whole(int v) { return u' ' + QString::number(v) + u' '; }

// Written once per run, as the program writes it.
class SampleFile {
public:
    SampleFile() {
        QStringList lines{QStringLiteral("3B"), QString(), QStringLiteral("141203"),
                          QStringLiteral("STORIA")};
        for (int k = 1; k <= kRecords; ++k) {
            int correct = 0;
            QStringList questions;
            for (int i = 0; i < kQuestions; ++i) {
                const int q = (k * 7 + i * 3) % kBank;
                const int given = (k + i) % 6;
                const int right = 1 + q % 5;
                correct += given == right;
                questions
                    << QStringLiteral("Domanda %1: in quale anno avvenne l'evento descritto "
                                      "qui?")
                           .arg(q)
                    << (given ? QStringLiteral("Risposta %1, anno %2").arg(given).arg(1800 + given)
                              : QString())
                    << whole(1 + q % 3) << whole(given) << whole(right);
            }
            lines << QStringLiteral("Allievo numero %1").arg(k) << whole(kQuestions)
                  << whole(correct) << QString::number(correct * 1.5)
                  << QString::number(correct / 2.0) << whole(40);
            lines += questions;
        }
        m_path = m_dir.filePath(QStringLiteral("STORIA.RST"));
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly))
            f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

const SampleFile& sample() {
    static const SampleFile file;
    return file;
}

using benchtiming::readBytes;

using benchtiming::seconds;

void BM_ReadBytesOnce(benchmark::State& bench) {
    for (auto _ : bench)
        benchmark::DoNotOptimize(readBytes(sample().path()));
    bench.counters["records"] = kRecords;
}

// Every record read and dropped: what the overview adds to the reading.
void BM_ReadRecordsOnly(benchmark::State& bench) {
    for (auto _ : bench) {
        auto reader = ResultsReader::fromFile(sample().path(), ResultsReader::Mode::Strict);
        ResultsReader::Record record;
        while (reader && reader->next(record) == ResultsReader::Next::Record)
            benchmark::DoNotOptimize(record.questions.size());
        if (!reader || reader->recordsRead() != kRecords)
            bench.SkipWithError("not every record was read");
    }
    bench.counters["records"] = kRecords;
}

void BM_ClassReport(benchmark::State& bench) {
    // The baseline runs before every overview, so a busy machine weighs on both alike.
    double baseline = 0;
    double total = 0;
    for (auto _ : bench) {
        baseline += seconds([] { readBytes(sample().path()); });
        const double t = seconds([&] {
            const ClassReport report = ClassReport::fromFile(sample().path());
            if (report.students.size() != kRecords)
                bench.SkipWithError("not every record was read");
            benchmark::DoNotOptimize(report.questions.size());
        });
        total += t;
        bench.SetIterationTime(t);
    }
    bench.counters["records"] = kRecords;
    if (baseline > 0)
        bench.counters["ratio"] = total / baseline;
}

} // namespace

BENCHMARK(BM_ReadBytesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassReport)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
