/*
 * Checks how mdlTPHelper::LoadTableFromGrid carries a GridTable into a clsTablePrint: size,
 * widths, alignment, fonts, pictures, merge flags and refusals. The tests build a grid, load it
 * into a fresh table with a fit width as the last argument and read the table back through its
 * getters. The grid's fixed row becomes the table's header, so with one fixed row data row r of
 * the table is grid row r + 1.
 */
#include "tableprint/clstableprint.h"
#include "tableprint/gridtable.h"
#include "tableprint/mdltphelper.h"
#include "tableprint/tableprinterror.h"

#include <gtest/gtest.h>

namespace {

// The results grid's shape: 10 rows, 1 fixed, 7 columns.
GridTable resultsGrid() {
    GridTable g(10, 7, 1);
    const int widths[] = {400, 400, 400, 450, 7500, 400, 450};
    for (int c = 0; c < 7; ++c) {
        g.setColWidth(c, widths[c]);
        // The text of a cell names its own place, "4/2" being row 4 and column 2, so a misplaced
        // cell shows where it came from.
        for (int r = 0; r < 10; ++r)
            g.setText(r, c, QStringLiteral("%1/%2").arg(r).arg(c));
    }
    QFont f;
    f.setFamily(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    g.setFont(f);
    g.setGridLineWidth(1);
    g.setRowHeightMin(240);
    return g;
}

TEST(GridImport, CarriesTheGridOverWithFixedSettings) {
    const GridTable g = resultsGrid();
    clsTablePrint t;
    mdlTPHelper::LoadTableFromGrid(t, g, -1);
    // The fixed row is taken out of the data: 10 grid rows give 1 header row and 9 data rows.
    EXPECT_EQ(t.Rows(), 9);
    EXPECT_EQ(t.HeaderRows(), 1);
    EXPECT_EQ(t.Cols(), 7);
    EXPECT_FALSE(t.HasFooter());
    EXPECT_EQ(t.LineThickness(), 1);
    EXPECT_EQ(t.HeaderLineThickness(), 2);
    EXPECT_EQ(t.RowHeightMin(), 240);
    // The grid's one minimum height serves the data rows and the header rows alike.
    EXPECT_EQ(t.HeaderRowHeightMin(), 240);
    EXPECT_EQ(t.CellXOffset(), 60);
    EXPECT_EQ(t.CellYOffset(), 30);
    EXPECT_TRUE(t.PrintHeaderOnEveryPage());
    EXPECT_TRUE(t.ResizeCellsToPicHeight());
    EXPECT_FALSE(t.CenterMergedHeader());
    EXPECT_EQ(t.HeaderText(0, 4), "0/4");
    EXPECT_EQ(t.TextMatrix(0, 4), "1/4");
    // Data row 8 is the last one and comes from grid row 9, as grid row 0 went to the header.
    EXPECT_EQ(t.TextMatrix(8, 6), "9/6");
    EXPECT_EQ(t.ColWidth(4), 7500); // the grid's twips as they are
}

TEST(GridImport, FitsTheWidthsInProportion) {
    struct Case {
        double fit;
        QList<int> widths;
        QList<double> expected;
    };
    // The usual widths add up to 10000, so a fit of 5000 halves them: 450 * 5000 / 10000 = 225. A
    // fit of -1 or 0 leaves the widths as they are.
    const Case cases[] = {
        {10000, {400, 400, 400, 450, 7500, 400, 450}, {400, 400, 400, 450, 7500, 400, 450}},
        {5000, {400, 400, 400, 450, 7500, 400, 450}, {200, 200, 200, 225, 3750, 200, 225}},
        {-1, {400, 400, 400, 450, 7500, 400, 450}, {400, 400, 400, 450, 7500, 400, 450}},
        {0, {400, 400, 400, 450, 7500, 400, 450}, {400, 400, 400, 450, 7500, 400, 450}},
        // Every column of width 0: equal shares instead of a division by 0.
        {7000, {0, 0, 0, 0, 0, 0, 0}, {1000, 1000, 1000, 1000, 1000, 1000, 1000}},
    };
    for (const Case& c : cases) {
        GridTable g = resultsGrid();
        for (int i = 0; i < 7; ++i)
            g.setColWidth(i, c.widths[i]);
        clsTablePrint t;
        mdlTPHelper::LoadTableFromGrid(t, g, c.fit);
        for (int i = 0; i < 7; ++i)
            EXPECT_DOUBLE_EQ(t.ColWidth(i), c.expected[i]) << c.fit << " column " << i;
    }
}

TEST(GridImport, MapsTheAlignmentSettings) {
    // The settings go in runs of three: 0 to 2 give 0, 3 to 5 give 1 and 6 to 8 give 2. The values
    // tried beyond 8 fall back to 0.
    const int settings[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
    const int expected[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0};
    GridTable g(2, 11, 1);
    for (int c = 0; c < 11; ++c)
        g.setColAlignment(c, settings[c]);
    clsTablePrint t;
    mdlTPHelper::LoadTableFromGrid(t, g, -1);
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(t.ColAlignment(c), expected[c]) << "setting " << settings[c];
}

TEST(GridImport, SharesFontObjectsBetweenNeighbours) {
    GridTable g(2, 4, 1);
    QFont arial;
    arial.setFamily(QStringLiteral("Arial"));
    arial.setPointSizeF(10);
    g.setFont(arial);
    // Data row: bold, bold, regular, bold.
    g.setBold(1, 0, true);
    g.setBold(1, 1, true);
    g.setBold(1, 3, true);
    clsTablePrint t;
    mdlTPHelper::LoadTableFromGrid(t, g, -1);
    // Pointers are compared here, not fonts: equal pointers mean that two cells share one object.
    EXPECT_EQ(t.FontMatrix(0, 0), t.FontMatrix(0, 1));
    EXPECT_NE(t.FontMatrix(0, 1), t.FontMatrix(0, 2));
    EXPECT_NE(t.FontMatrix(0, 2), t.FontMatrix(0, 3));
    EXPECT_NE(t.FontMatrix(0, 0), t.FontMatrix(0, 3)); // built anew after another
    EXPECT_TRUE(t.FontMatrix(0, 3)->bold());
    EXPECT_FALSE(t.FontMatrix(0, 2)->bold());
    EXPECT_EQ(t.FontMatrix(0, 2)->family(), "Arial");
    EXPECT_EQ(t.FontMatrix(0, 2)->pointSizeF(), 10);
}

TEST(GridImport, CarriesPicturesAndMergeFlags) {
    GridTable g(3, 2, 1);
    g.cell(1, 0).picture = QImage(8, 8, QImage::Format_RGB32);
    g.cell(2, 0).picture = QImage(); // an empty picture is no picture
    // A column's flag reaches both the header and the data. A row's flag goes to one of them: grid
    // row 0 to header row 0, grid row 2 to data row 1.
    g.setMergeCol(1, true);
    g.setMergeRow(0, true);
    g.setMergeRow(2, true);
    clsTablePrint t;
    mdlTPHelper::LoadTableFromGrid(t, g, -1);
    EXPECT_NE(t.PictureMatrix(0, 0), nullptr);
    EXPECT_EQ(t.PictureMatrix(1, 0), nullptr);
    EXPECT_TRUE(t.MergeCol(1));
    EXPECT_TRUE(t.MergeHeaderCol(1));
    EXPECT_FALSE(t.MergeCol(0));
    EXPECT_TRUE(t.MergeHeaderRow(0));
    EXPECT_FALSE(t.MergeRow(0));
    EXPECT_TRUE(t.MergeRow(1));
}

TEST(GridImport, RefusesAGridWithoutFixedRowsOrColumns) {
    // Each pair breaks one condition only: no fixed row with 3 columns, then 1 fixed row with no
    // column.
    for (const auto& [fixed, cols] : {std::pair{0, 3}, std::pair{1, 0}}) {
        GridTable g(4, cols, fixed);
        clsTablePrint t;
        // Stays 0 when nothing is thrown, so a load that is accepted fails the check below too.
        int error = 0;
        try {
            mdlTPHelper::LoadTableFromGrid(t, g, 1000);
        } catch (const TablePrintError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, 380) << fixed << " fixed rows, " << cols << " columns";
    }
}

} // namespace
