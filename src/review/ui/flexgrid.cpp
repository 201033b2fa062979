#include "review/ui/flexgrid.h"

#include "app/ui/layout.h"
#include "review/reviewtable.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QProxyStyle>
#include <algorithm>

namespace {

// The number columns are a few characters wide ("N.D" in 20 pixels); the
// usual heading margin would cut their headings, a cell's margin does not.
class NarrowHeaderStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_HeaderMargin)
            return FlexGrid::kHeadingRoom;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    // Narrow number columns keep the width they are given.
    horizontalHeader()->setMinimumSectionSize(1);
    auto* headerStyle = new NarrowHeaderStyle;
    headerStyle->setParent(horizontalHeader());
    horizontalHeader()->setStyle(headerStyle);
}

void FlexGrid::setTable(const ReviewTable& table) {
    setUpdatesEnabled(false);
    clearContents();
    setRowCount(0);
    setColumnCount(table.columns);
    m_twips = QList<int>(table.columns, 0);
    setRowCount(kFixedRows + int(table.rows.size()));

    // A heading reads whole: its column is never narrower than the heading
    // with a little room at each side, as the results grid's number columns
    // have at their widths ("N.D" does not fit the list's 300 twips).
    const QFontMetrics headingMetrics(horizontalHeader()->font());
    QStringList labels;
    for (int c = 0; c < table.columns; ++c) {
        const QString heading = c < table.headings.size() ? table.headings[c] : QString();
        labels << heading;
        const int needed =
            heading.isEmpty() ? 0 : headingMetrics.horizontalAdvance(heading) + 2 * kHeadingRoom;
        if (!heading.isEmpty())
            setItem(0, c, new QTableWidgetItem(heading));
        if (c < table.widths.size()) {
            setColWidthTwips(c, table.widths[c]);
            // On screen only: the twips given stay what printing reads.
            if (columnWidth(c) < needed)
                setColumnWidth(c, needed);
        } else if (needed > 0) {
            setColumnWidth(c, needed); // a headed column with no width of its own
        }
    }
    setHorizontalHeaderLabels(labels);
    setRowHidden(0, true);

    QFont boldFont = font();
    boldFont.setBold(true);
    for (int r = 0; r < table.rows.size(); ++r) {
        const ReviewTable::Row& row = table.rows[r];
        for (int c = 0; c < row.size() && c < table.columns; ++c) {
            const ReviewTable::Cell& cell = row[c];
            if (cell.text.isEmpty() && !cell.bold)
                continue;
            auto* item = new QTableWidgetItem(cell.text);
            item->setTextAlignment(c < table.alignments.size()
                                       ? table.alignments[c]
                                       : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
            if (cell.bold)
                item->setFont(boldFont);
            setItem(kFixedRows + r, c, item);
        }
    }
    setUpdatesEnabled(true);
}

void FlexGrid::setColWidthTwips(int column, int twips) {
    if (column < 0 || column >= columnCount())
        return;
    if (m_twips.size() < columnCount())
        m_twips.resize(columnCount(), 0);
    m_twips[column] = twips;
    setColumnWidth(column, layout::px(twips));
}

int FlexGrid::colWidthTwips(int column) const {
    if (column >= 0 && column < m_twips.size() && m_twips[column] > 0)
        return m_twips[column];
    return columnWidth(column) * 15;
}

QString FlexGrid::text(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

bool FlexGrid::isBold(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it && it->font().bold();
}
