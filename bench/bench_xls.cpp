// Writing and reading a workbook of 5,000 rows of seven cells, texts and
// numbers as a class's results give them, against moving the same number of
// bytes to and from the disk once. Counter "ratio": the workbook's time over
// the plain file's.
#include "benchtiming.h"
#include "workbook/workbook.h"
#include "workbook/xls/xlsreader.h"
#include "workbook/xls/xlswriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kRows = 5000;

// The workbook both benchmarks use. Every row fills all seven columns, 35,000 cells in total,
// which BM_ReadWorkbook counts on when it checks what came back.
Workbook results() {
    Workbook book;
    Worksheet& ws = book.sheet(0);
    for (int c = 0; c < 7; ++c)
        ws.setColumnWidth(c, c == 4 ? 16000 : 1200);
    for (int r = 0; r < kRows; ++r) {
        // Integer division puts four rows under each question: rows 0 to 3 give 1, row 4 gives 2,
        // the last row 1,250.
        ws.setValue(r, 0, CellValue::ofNumber(r / 4 + 1));
        ws.setValue(r, 1, CellValue::ofText(QStringLiteral("%1)").arg(r % 4 + 1)));
        ws.setValue(r, 2, CellValue::ofNumber(r % 5));
        ws.setValue(r, 3, CellValue::ofNumber(r % 3 * 0.5));
        ws.setValue(r, 4,
                    CellValue::ofText(
                        QStringLiteral("Domanda %1: in quale anno avvenne l'evento descritto?")
                            .arg(r / 4 + 1)));
        ws.setValue(r, 5, CellValue::ofNumber(1 + r % 3));
        ws.setValue(r, 6, CellValue::ofNumber(r % 20));
    }
    ws.pageHeader = QStringLiteral("Rossi Mario  3B - STORIA  141203      Pag. &P");
    // Rows count from 0, so the last is 4,999; stopping at column 5 leaves column 6 out of the
    // printed area.
    ws.printArea = CellRange{0, 0, kRows - 1, 5};
    return book;
}

using benchtiming::seconds;

using benchtiming::best;

void BM_WriteWorkbook(benchmark::State& bench) {
    QTemporaryDir dir;
    const Workbook book = results();
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    // Encoded once outside the timing, to give the baseline the same number of bytes to move as
    // the workbook takes.
    const QByteArray bytes = XlsWriter(book).toBytes();
    // The file closes as the lambda ends, so flushing what QFile still buffers counts in the
    // baseline too.
    const double baseline = best([&] {
        QFile f(dir.filePath(QStringLiteral("plain.bin")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    });
    double total = 0;
    for (auto _ : bench) {
        total += seconds([&] {
            if (!XlsWriter(book).write(path))
                bench.SkipWithError("cannot write the workbook");
        });
    }
    bench.counters["rows"] = kRows;
    bench.counters["bytes"] = double(bytes.size());
    // The ratio is the mean time of one write over the baseline: 3 seconds for 10 writes against
    // 0.1 gives 3.
    if (bench.iterations() > 0 && baseline > 0)
        bench.counters["ratio"] = total / double(bench.iterations()) / baseline;
}

void BM_ReadWorkbook(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    if (!XlsWriter(results()).write(path)) {
        bench.SkipWithError("cannot write the workbook");
        return;
    }
    // The workbook is written once, untimed; this baseline and the timed loop then read that same
    // file.
    const double baseline = best([&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    });
    double total = 0;
    for (auto _ : bench) {
        total += seconds([&] {
            const auto book = XlsReader::read(path);
            // An empty result is caught before it is dereferenced; then 5,000 * 7 = 35,000 cells
            // must be there, or a reader that dropped cells would pass for a fast one.
            if (!book || book->sheet(0).cells().size() != std::size_t(kRows) * 7)
                bench.SkipWithError("the workbook did not read back whole");
        });
    }
    bench.counters["rows"] = kRows;
    if (bench.iterations() > 0 && baseline > 0)
        bench.counters["ratio"] = total / double(bench.iterations()) / baseline;
}

} // namespace

BENCHMARK(BM_WriteWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
