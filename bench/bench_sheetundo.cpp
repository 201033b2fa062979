// Typing into a workbook of 5,000 rows of seven cells in the spreadsheet
// editor, each cell one step of the edit history, then undoing and redoing
// it, against comparing the workbook with a copy of it once (what any step
// that looks at the whole workbook costs at least). Counter "ratio": the
// edit's time over the comparison's.
#include "benchtiming.h"
#include "sheet/sheetdocument.h"
#include "workbook/workbook.h"

#include <QUndoStack>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;

void fill(Workbook& book) {
    Worksheet& ws = book.sheet(0);
    for (int r = 0; r < kRows; ++r) {
        ws.setValue(r, 0, CellValue::ofNumber(r / 4 + 1));
        ws.setValue(r, 1, CellValue::ofText(QStringLiteral("%1)").arg(r % 4 + 1)));
        ws.setValue(r, 2, CellValue::ofNumber(r % 5));
        ws.setValue(r, 3, CellValue::ofNumber(r % 3 * 0.5));
        ws.setValue(r, 4, CellValue::ofText(QStringLiteral("Domanda %1").arg(r / 4 + 1)));
        ws.setValue(r, 5, CellValue::ofNumber(1 + r % 3));
        ws.cellAt(r, 6).formula = QStringLiteral("C%1*2").arg(r + 1);
    }
}

using benchtiming::seconds;

using benchtiming::best;

void BM_TypeUndoRedo(benchmark::State& bench) {
    Workbook book;
    fill(book);
    SheetDocument doc(book);
    doc.reset();
    doc.startHistory();
    const Workbook copy = book;
    const double baseline = best([&] { benchmark::DoNotOptimize(book == copy); });
    double total = 0;
    int n = 0;
    for (auto _ : bench) {
        total += seconds([&] {
            doc.setInput(0, n % kRows, 2, QString::number(n % 7));
            doc.history().undo();
            doc.history().redo();
        });
        ++n;
    }
    bench.counters["rows"] = kRows;
    if (bench.iterations() > 0 && baseline > 0)
        bench.counters["ratio"] = total / double(bench.iterations()) / baseline;
}

} // namespace

BENCHMARK(BM_TypeUndoRedo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
