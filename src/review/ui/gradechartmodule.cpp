// The class overview's chart of the grades, built as a module of its own
// (verifex_chart) and loaded when the first class overview opens: starting
// the program does not load the chart library and the OpenGL libraries
// behind it.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QString>
#include <QValueAxis>
#include <algorithm>

namespace {

// 1, 2, 5, 10, 20, 50...: the first step that gives at most ten ticks.
int tickStep(int top) {
    for (int magnitude = 1;; magnitude *= 10)
        for (int n : {1, 2, 5})
            if (top / (n * magnitude) <= 10)
                return n * magnitude;
}

} // namespace

// An empty chart view, child of parent.
extern "C" Q_DECL_EXPORT QWidget* verifex_grade_chart(QWidget* parent) {
    auto* view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// Shows in view (made by verifex_grade_chart) a bar for each grade from 0 up:
// counts[g] students had grade g; title above it.
extern "C" Q_DECL_EXPORT void verifex_fill_grade_chart(QWidget* view, const int* counts, int grades,
                                                       const QString& title) {
    auto* chartView = qobject_cast<QChartView*>(view);
    if (!chartView)
        return;
    auto* set = new QBarSet(QStringLiteral("Allievi"));
    int most = 0;
    for (int g = 0; g < grades; ++g) {
        *set << counts[g];
        most = std::max(most, counts[g]);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.7);

    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setTitle(title);

    auto* x = new QBarCategoryAxis;
    for (int g = 0; g < grades; ++g)
        x->append(QString::number(g));
    x->setTitleText(QStringLiteral("Voto"));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);

    auto* y = new QValueAxis;
    const int top = std::max(1, most);
    y->setRange(0, top);
    // Whole students only: a tick for every count up to ten, else fewer.
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(tickStep(top));
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("Allievi"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);

    QChart* old = chartView->chart();
    chartView->setChart(chart);
    delete old;
}
