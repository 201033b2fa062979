/*
 * Loads a grid into a table printer in two passes: the fixed rows first, for header fonts, texts
 * and alignments, then the data, column by column. The first pass also adds up the column widths,
 * which the second needs to scale them to the fit width. Fonts go through a cache of one entry
 * that lives between calls and is reset at each import.
 */
#include "tableprint/mdltphelper.h"

#include "tableprint/clstableprint.h"
#include "tableprint/gridsource.h"

namespace {

// The font object built last; replaced by a fresh default at every import.
FontRef& cachedCellFont() {
    static FontRef font;
    return font;
}

int tableAlignment(int setting, int current) {
    if (setting >= 0 && setting <= 2)
        return 0;
    if (setting >= 3 && setting <= 5)
        return 1;
    if (setting >= 6 && setting <= 8)
        return 2;
    if (setting == 9)
        return 0;
    return current;
}

} // namespace

namespace mdlTPHelper {

FontRef GetGridCellFont(const GridSource& grid, int row, int col) {
    const QFont f = grid.cellFont(row, col);
    FontRef& cached = cachedCellFont();
    // Only the last font is remembered, so cells with fonts A, A, B, A get three objects: the
    // final A is built again.
    if (cached && cached->underline() == f.underline() && cached->italic() == f.italic() &&
        cached->bold() == f.bold() && cached->family() == f.family() &&
        cached->pointSizeF() == f.pointSizeF())
        return cached;
    QFont made;
    made.setFamilies(f.families().isEmpty() ? QStringList{f.family()} : f.families());
    // A font sized in pixels reports a point size of -1, which cannot be set as a size; 8.25 is
    // used for it.
    made.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() : 8.25);
    made.setBold(f.bold());
    made.setItalic(f.italic());
    made.setUnderline(f.underline());
    cached = makeFont(made);
    return cached;
}

void LoadTableFromGrid(clsTablePrint& table, const GridSource& grid, double fitWidth) {
    const int fixed = grid.fixedRows();
    const int cols = grid.cols();
    table.setRows(std::max(0, grid.rows() - fixed));
    table.setCols(cols);
    table.setHeaderRows(fixed);

    table.setHasFooter(false);
    table.setLineThickness(qint16(grid.gridLineWidth()));
    table.setHeaderLineThickness(qint16(2 * table.LineThickness()));
    table.setRowHeightMin(grid.rowHeightMin());
    table.setFooterRowHeightMin(table.RowHeightMin());
    table.setHeaderRowHeightMin(table.RowHeightMin());
    table.setCellXOffset(60);
    table.setCellYOffset(30);
    table.setCenterMergedHeader(false);
    table.setResizeCellsToPicHeight(true);
    table.setPrintHeaderOnEveryPage(true);

    cachedCellFont() = makeFont(QFont());
    double sum = 0;
    for (int j = 0; j < fixed; ++j) {
        for (int i = 0; i < cols; ++i) {
            table.setHeaderFont(j, i, GetGridCellFont(grid, j, i));
            // Alignment and width belong to the column, so they are taken once, in the first
            // header row. Adding the widths for each of two header rows would double the sum and
            // halve the scaled columns.
            if (j == 0) {
                table.setColAlignment(i,
                                      tableAlignment(grid.colAlignment(i), table.ColAlignment(i)));
                sum += grid.colWidth(i);
            }
            table.setHeaderText(j, i, grid.text(j, i));
        }
        table.setMergeHeaderRow(j, grid.mergeRow(j));
    }

    const int rows = table.Rows();
    for (int i = 0; i < cols; ++i) {
        // Rows run innermost, so equal fonts are shared down a column. Data row j is grid row
        // fixed + j.
        for (int j = 0; j < rows; ++j) {
            table.setFontMatrix(j, i, GetGridCellFont(grid, fixed + j, i));
            const QImage picture = grid.picture(fixed + j, i);
            if (!picture.isNull())
                table.setPictureMatrix(j, i, std::make_shared<const QImage>(picture));
            table.setTextMatrix(j, i, grid.text(fixed + j, i));
            if (i == 0)
                table.setMergeRow(j, grid.mergeRow(fixed + j));
        }
        // Columns of no width at all share the fit width equally.
        double width = grid.colWidth(i);
        // Widths 1000 and 3000 with a fit width of 8000: the sum is 4000, so the columns become
        // 2000 and 6000.
        if (fitWidth > 0)
            width = sum > 0 ? fitWidth * (width / sum) : fitWidth / cols;
        table.setColWidth(i, width);
        table.setMergeCol(i, grid.mergeCol(i));
        table.setMergeHeaderCol(i, grid.mergeCol(i));
    }
}

} // namespace mdlTPHelper
