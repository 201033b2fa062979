/*
 * Builds grids in memory, from any other grid or from a review table, for the table import to
 * read. Cells lie in one flat list, row after row, so the grid has to be sized before anything is
 * stored in it; both builders do that first and then fill in texts, widths and alignments. One
 * font serves the whole grid: a cell keeps only its bold flag, which is put back when its font is
 * asked for.
 */
#include "tableprint/gridtable.h"

#include "review/reviewtable.h"

GridTable::GridTable(int rows, int cols, int fixedRows) : m_fixedRows(fixedRows) {
    resize(rows, cols);
}

// Starts over instead of keeping what fits: cells, widths, alignments and merge flags go back to
// defaults, while the font and the fixed rows stay. Negative counts become 0.
void GridTable::resize(int rows, int cols) {
    m_rows = std::max(0, rows);
    m_cols = std::max(0, cols);
    m_cells = QList<Cell>(qsizetype(m_rows) * m_cols);
    m_widths = QList<int>(m_cols, 960); // the grid's default column width
    m_alignments = QList<int>(m_cols, 9);
    m_mergeRows = QList<bool>(m_rows, false);
    m_mergeCols = QList<bool>(m_cols, false);
}

QFont GridTable::cellFont(int row, int col) const {
    QFont f = m_font;
    f.setBold(cell(row, col).bold);
    return f;
}

int GridTable::alignmentSetting(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return 4;
    if (a & Qt::AlignRight)
        return 7;
    return 1;
}

GridTable GridTable::copyOf(const GridSource& grid) {
    GridTable t(grid.rows(), grid.cols(), grid.fixedRows());
    // A grid without cells has no cell (0, 0) to take the font from.
    if (grid.rows() > 0 && grid.cols() > 0) {
        QFont f = grid.cellFont(0, 0);
        f.setBold(false);
        t.setFont(f);
    }
    for (int r = 0; r < grid.rows(); ++r) {
        t.setMergeRow(r, grid.mergeRow(r));
        for (int c = 0; c < grid.cols(); ++c) {
            Cell& cell = t.cell(r, c);
            cell.text = grid.text(r, c);
            cell.bold = grid.cellFont(r, c).bold();
            cell.picture = grid.picture(r, c);
        }
    }
    for (int c = 0; c < grid.cols(); ++c) {
        t.setColWidth(c, grid.colWidth(c));
        t.setColAlignment(c, grid.colAlignment(c));
        t.setMergeCol(c, grid.mergeCol(c));
    }
    t.setGridLineWidth(grid.gridLineWidth());
    t.setRowHeightMin(grid.rowHeightMin());
    return t;
}

GridTable GridTable::fromReviewTable(const ReviewTable& table, const QFont& font) {
    GridTable t(1 + int(table.rows.size()), table.columns, 1);
    t.setFont(font);
    for (int c = 0; c < table.columns; ++c) {
        if (c < table.headings.size())
            t.setText(0, c, table.headings[c]);
        if (c < table.widths.size())
            t.setColWidth(c, table.widths[c]);
        t.setColAlignment(c,
                          c < table.alignments.size() ? alignmentSetting(table.alignments[c]) : 1);
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const ReviewTable::Row& row = table.rows[r];
        // Cells beyond the table's columns are dropped; a shorter row leaves the rest of its cells
        // empty.
        for (int c = 0; c < row.size() && c < table.columns; ++c) {
            t.setText(1 + r, c, row[c].text);
            t.setBold(1 + r, c, row[c].bold);
        }
    }
    return t;
}
