#pragma once

#include "tableprint/gridsource.h"

#include <QList>

class ReviewTable;

// A grid held in memory: what the print preview copies from the results
// grid and prints, and what a printout made without any window is built
// from.
class GridTable : public GridSource {
public:
    struct Cell {
        QString text;
        bool bold = false;
        QImage picture;
    };

    GridTable(int rows = 0, int cols = 0, int fixedRows = 1);

    void resize(int rows, int cols);
    void setFixedRows(int n) { m_fixedRows = n; }
    Cell& cell(int row, int col) { return m_cells[qsizetype(row) * m_cols + col]; }
    const Cell& cell(int row, int col) const { return m_cells[qsizetype(row) * m_cols + col]; }
    void setText(int row, int col, const QString& text) { cell(row, col).text = text; }
    void setBold(int row, int col, bool bold) { cell(row, col).bold = bold; }
    void setColWidth(int col, int twips) { m_widths[col] = twips; }
    void setColAlignment(int col, int setting) { m_alignments[col] = setting; }
    void setMergeRow(int row, bool v) { m_mergeRows[row] = v; }
    void setMergeCol(int col, bool v) { m_mergeCols[col] = v; }
    void setFont(const QFont& font) { m_font = font; }
    const QFont& font() const { return m_font; }
    void setGridLineWidth(int px) { m_gridLineWidth = px; }
    void setRowHeightMin(int twips) { m_rowHeightMin = twips; }

    int rows() const override { return m_rows; }
    int cols() const override { return m_cols; }
    int fixedRows() const override { return m_fixedRows; }
    QString text(int row, int col) const override { return cell(row, col).text; }
    QFont cellFont(int row, int col) const override;
    QImage picture(int row, int col) const override { return cell(row, col).picture; }
    int colWidth(int col) const override { return m_widths[col]; }
    int colAlignment(int col) const override { return m_alignments[col]; }
    bool mergeRow(int row) const override { return m_mergeRows[row]; }
    bool mergeCol(int col) const override { return m_mergeCols[col]; }
    int gridLineWidth() const override { return m_gridLineWidth; }
    int rowHeightMin() const override { return m_rowHeightMin; }

    // A copy of any grid: texts, bold, pictures, widths, alignments, merge
    // flags; the font is the grid's font of cell (0, 0) without bold.
    static GridTable copyOf(const GridSource& grid);

    // The grid of the results window built from its table: the headings in
    // row 0 (fixed), then the rows, in font.
    static GridTable fromReviewTable(const ReviewTable& table, const QFont& font);

    // The grid alignment setting of a Qt alignment (left, centre, right at
    // centre height).
    static int alignmentSetting(Qt::Alignment a);

private:
    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 1;
    QList<Cell> m_cells;
    QList<int> m_widths;
    QList<int> m_alignments;
    QList<bool> m_mergeRows;
    QList<bool> m_mergeCols;
    QFont m_font;
    int m_gridLineWidth = 1;
    int m_rowHeightMin = 0;
};
