// Laying out and drawing a results table of 5,000 rows and 7 columns: to a
// PDF file, and as the preview's recorded pages. The baseline paints the
// same texts and cell outlines straight onto PDF pages with no layout at
// all. Counter "ratio": the table's time over the baseline's.
#include "benchtiming.h"
#include "tableprint/clstableprint.h"
#include "tableprint/paintersurface.h"
#include "tableprint/recordingsurface.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kRows = 5000;
constexpr int kCols = 7;
// The widths add up to 10,000, of which column 4 takes 7,500 for its long sentence. The table and
// the plain painting share them.
constexpr double kWidths[kCols] = {400, 400, 400, 450, 7500, 400, 450};

// Text of one cell, the same for the table and the baseline. Column 4 gets a sentence, the others
// a number from 0 to 99: row 20, column 3 gives 143 % 100 = 43.
QString cellText(int r, int c) {
    if (c == 4)
        return QStringLiteral("Domanda %1: in quale anno avvenne l'evento descritto qui?").arg(r);
    return QString::number((r * 7 + c) % 100);
}

// The bold form is for the header row alone; the cells of both sides use the plain one.
QFont gridFont(bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans")});
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

// Gives the table the baseline's texts, widths and cell font, plus one header row, H0 to H6, that
// the baseline does not draw.
void fill(clsTablePrint& t) {
    t.setRows(kRows);
    t.setCols(kCols);
    t.setHeaderRows(1);
    t.setHasFooter(false);
    t.setHeaderLineThickness(2);
    t.setCellXOffset(60);
    t.setCellYOffset(30);
    t.setPrintHeaderOnEveryPage(true);
    t.setHeaderFont(-1, -1, makeFont(gridFont(true)));
    t.setFontMatrix(-1, -1, makeFont(gridFont()));
    for (int c = 0; c < kCols; ++c) {
        t.setColWidth(c, kWidths[c]);
        t.setHeaderText(0, c, QStringLiteral("H%1").arg(c));
        for (int r = 0; r < kRows; ++r)
            t.setTextMatrix(r, c, cellText(r, c));
    }
    t.setMarginTop(567);
    t.setMarginBottom(567);
    t.setMarginLeft(567);
}

// Has to run before a painter opens on the writer, so that the first page already has this size.
// paintPlain scales by the same 1200, so the two must change together.
void setUpWriter(QPdfWriter& w) {
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
}

// The same texts and outlines painted straight onto pages of 60 rows.
qint64 paintPlain() {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    setUpWriter(writer);
    QPainter p(&writer);
    p.setFont(gridFont());
    // From the units of kWidths to the writer's: a column 400 wide becomes about 333.
    const double px = 1200.0 / 1440;
    for (int r = 0; r < kRows; ++r) {
        // Row 0 uses the page the writer opens with. Rows 60, 120 and so on start another: 84
        // pages in all, the last with 20 rows.
        if (r > 0 && r % 60 == 0)
            writer.newPage();
        double x = 567;
        const double y = 567 + (r % 60) * 250;
        for (int c = 0; c < kCols; ++c) {
            const QRectF cell(x * px, y * px, kWidths[c] * px, 250 * px);
            p.drawRect(cell);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, cellText(r, c));
            x += kWidths[c];
        }
    }
    // Ending the painter finishes the PDF; a size read before that would miss its tail.
    p.end();
    return out.size();
}

qint64 tableToPdf() {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    setUpWriter(writer);
    QPainter p(&writer);
    PainterSurface surface(p, writer);
    clsTablePrint t;
    fill(t);
    // fill must come first, since it sets the top margin read here.
    surface.setCurrentY(t.MarginTop());
    const qint32 pages = t.DrawTable(surface, 0, 1);
    p.end();
    benchmark::DoNotOptimize(pages);
    return out.size();
}

// The preview: every page recorded, the first one painted for the screen.
int tablePreview() {
    RecordingSurface pages(11906, 16838, 1.2, RecordingSurface::Metrics::Real);
    clsTablePrint t;
    fill(t);
    pages.setCurrentY(t.MarginTop());
    t.DrawTable(pages, 0, 1);
    QImage screen(800, 1130, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    QPainter p(&screen);
    // One factor both ways keeps the page's proportions: 11906 / 1.2 is about 9922 across, brought
    // down to the image's 800 pixels.
    p.scale(800.0 / (11906 / 1.2), 800.0 / (11906 / 1.2));
    pages.replay(p, 0);
    return pages.pageCount();
}

using benchtiming::seconds;

// Measured on first use, the fastest of three runs, then kept, so both table benchmarks divide by
// the same number. They ask for it after their loops, which leaves it out of their timing.
double baselineSeconds() {
    static const double best = [] {
        double b = 1e9;
        for (int i = 0; i < 3; ++i)
            b = std::min(b, seconds([] { benchmark::DoNotOptimize(paintPlain()); }));
        return b;
    }();
    return best;
}

void BM_PlainPaintToPdf(benchmark::State& bench) {
    for (auto _ : bench)
        benchmark::DoNotOptimize(paintPlain());
    bench.counters["rows"] = kRows;
}

void BM_TableToPdf(benchmark::State& bench) {
    double total = 0;
    for (auto _ : bench)
        total += seconds([] { benchmark::DoNotOptimize(tableToPdf()); });
    bench.counters["rows"] = kRows;
    bench.counters["ratio"] = total / double(bench.iterations()) / baselineSeconds();
}

void BM_TablePreview(benchmark::State& bench) {
    double total = 0;
    int pages = 0;
    for (auto _ : bench)
        total += seconds([&] { pages = tablePreview(); });
    bench.counters["rows"] = kRows;
    bench.counters["pages"] = pages;
    bench.counters["ratio"] = total / double(bench.iterations()) / baselineSeconds();
}

} // namespace

BENCHMARK(BM_PlainPaintToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablePreview)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Fonts and PDF pages need the GUI library, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built after the variable is set, because Qt picks its platform here, and alive until the
    // last benchmark has run.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
