/*
 * Checks a table printing class in two parts: how it stores texts, fonts, widths and merge flags,
 * and what it draws. Drawing goes to a RecordingSurface, which keeps texts, boxes, lines and
 * pictures by page as operations the tests can read back. A Fixture sets up a table with round
 * sizes, so that page breaks and edges can be worked out by hand. The order of setup matters
 * throughout: resizing the table empties its stores, so sizes come first, then contents, then the
 * drawing.
 */
#include "tableprint/clstableprint.h"
#include "tableprint/recordingsurface.h"
#include "tableprint/tableprinterror.h"

#include <QFont>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Op = RecordingSurface::Op;
using Kind = Op::Kind;

// Turns an expected exception into a number that can be compared, with 0 for none. An exception of
// another type passes through and fails the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const TablePrintError& e) {
        return e.number();
    }
    return 0;
}

// Makes a new font object at each call, even for the same size. That matters where fonts are
// compared by object and not by looks.
FontRef points(double p, bool bold = false) {
    QFont f;
    f.setPointSizeF(p);
    f.setBold(bold);
    return makeFont(f);
}

TEST(TablePrintModel, StartsWithItsDefaults) {
    clsTablePrint t;
    EXPECT_EQ(t.Rows(), 5);
    EXPECT_EQ(t.Cols(), 2);
    EXPECT_EQ(t.HeaderRows(), 1);
    EXPECT_TRUE(t.HasFooter());
    EXPECT_FALSE(t.PrintHeaderOnEveryPage());
    EXPECT_EQ(t.LineThickness(), 1);
    EXPECT_EQ(t.HeaderLineThickness(), 1);
    EXPECT_EQ(t.FooterLineThickness(), 1);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(t.ColWidth(c), 15);
        EXPECT_EQ(t.FooterText(c), QString());
        // Null stands for no font of its own; such a cell is drawn with the font of the surface.
        EXPECT_EQ(t.HeaderFont(0, c), nullptr);
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(t.TextMatrix(r, c), QString());
            EXPECT_EQ(t.FontMatrix(r, c), nullptr);
        }
    }
}

// A caller has to set the sizes before the contents: setting the number of rows rebuilds the
// stores even when the number, here the default 5, stays the same.
TEST(TablePrintModel, ResizingEmptiesEveryStoreEvenForTheSameValue) {
    clsTablePrint t;
    t.setTextMatrix(1, 1, "x");
    t.setFontMatrix(1, 1, points(10));
    t.setPictureMatrix(1, 1, std::make_shared<const QImage>(4, 4, QImage::Format_RGB32));
    t.setColWidth(-1, 1000);
    t.setMergeCol(0, true);
    t.setRows(5);
    EXPECT_EQ(t.TextMatrix(1, 1), QString());
    EXPECT_EQ(t.FontMatrix(1, 1), nullptr);
    EXPECT_EQ(t.PictureMatrix(1, 1), nullptr);
    EXPECT_EQ(t.ColWidth(0), 15);
    EXPECT_FALSE(t.MergeCol(0));
}

// A negative index when writing means all rows or all columns, and two of them mean the whole
// table. The count is checked besides the listed cells, so that a value written where it does not
// belong shows too.
TEST(TablePrintModel, NegativeIndicesWriteWholeRowsAndColumns) {
    struct Case {
        int row, col;
        QList<QPoint> filled; // (col, row)
    };
    const Case cases[] = {
        {-1, -1, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 3}, {2, 3}}},
        {-1, 2, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {3, -1, {{0, 3}, {1, 3}, {2, 3}}},
    };
    for (const Case& c : cases) {
        clsTablePrint t;
        t.setRows(4);
        t.setCols(3);
        t.setTextMatrix(c.row, c.col, "v");
        int count = 0;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                count += t.TextMatrix(r, k) == "v";
        for (const QPoint& p : c.filled)
            EXPECT_EQ(t.TextMatrix(p.y(), p.x()), "v") << c.row << "," << c.col;
        // For 4 rows and 3 columns: both negative fill 12 cells, a negative row fills one column
        // of 4, a negative column fills one row of 3.
        EXPECT_EQ(count, c.row < 0 && c.col < 0 ? 12 : c.row < 0 ? 4 : 3);
    }
}

TEST(TablePrintModel, ColumnFontsAndWidths) {
    clsTablePrint t;
    t.setRows(3);
    t.setCols(3);
    const FontRef f = points(9);
    // Writes the font into the cells of the column, where FontMatrix finds the same object and not
    // a copy.
    t.setColFont(1, f);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(t.FontMatrix(r, 1), f);
    EXPECT_EQ(t.ColFont(1), f);
    EXPECT_EQ(t.FontMatrix(0, 0), nullptr);
    t.setColWidth(-1, 1000);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(t.ColWidth(c), 1000);
    t.setColAlignment(-1, 2);
    EXPECT_EQ(t.ColAlignment(2), 2);
}

// Sizes that are refused give 380, indices outside the table give 9. A negative index is fine for
// writing a text but not for reading one, nor for the merge flags.
TEST(TablePrintModel, RefusesBadValuesAndIndices) {
    clsTablePrint t;
    t.setRows(3);
    t.setCols(2);
    // Since a resize empties the table, finding this text at the end shows that the refused sizes
    // were turned down before anything was touched.
    t.setTextMatrix(0, 0, "kept");
    struct Case {
        const char* what;
        std::function<void()> f;
        int error;
    };
    // The cases run in turn on the same table of 3 rows and 2 columns, so row 3 and column 2 are
    // the first indices outside.
    const Case cases[] = {
        {"Rows -1", [&] { t.setRows(-1); }, 380},
        {"Cols 0", [&] { t.setCols(0); }, 380},
        {"HeaderRows 0", [&] { t.setHeaderRows(0); }, 380},
        {"MergeCol -1", [&] { t.setMergeCol(-1, true); }, 9},
        {"MergeRow -1", [&] { t.setMergeRow(-1, true); }, 9},
        {"MergeHeaderRow 1", [&] { t.setMergeHeaderRow(1, true); }, 9},
        {"TextMatrix read -1", [&] { (void)t.TextMatrix(-1, 0); }, 9},
        {"TextMatrix row 3", [&] { t.setTextMatrix(3, 0, "x"); }, 9},
        {"TextMatrix col 2", [&] { t.setTextMatrix(-1, 2, "x"); }, 9},
        {"ColWidth read 2", [&] { (void)t.ColWidth(2); }, 9},
        {"HeaderText row 1", [&] { t.setHeaderText(1, 0, "x"); }, 9},
        {"FooterText col 2", [&] { t.setFooterText(2, "x"); }, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.f), c.error) << c.what;
    EXPECT_EQ(t.Rows(), 3);
    EXPECT_EQ(t.Cols(), 2);
    EXPECT_EQ(t.TextMatrix(0, 0), "kept");
    // No rows is a legal size, while no columns is not. Index 0 is then already outside.
    t.setRows(0);
    EXPECT_EQ(t.Rows(), 0);
    EXPECT_EQ(errorOf([&] { (void)t.MergeRow(0); }), 9);
}

// The footer's stores are made, or left out, when the table is resized, by the flag as it stands
// then. Switching the flag on afterwards does not create them, and both writing and drawing fail
// until the next resize.
TEST(TablePrintModel, FooterStoresFollowTheLastResize) {
    clsTablePrint t;
    t.setHasFooter(false);
    t.setCols(3);
    t.setHasFooter(true);
    EXPECT_EQ(errorOf([&] { t.setFooterText(0, "x"); }), 9);
    // Width and height of the page in twips, then the twips of one pixel.
    RecordingSurface s(12000, 16840, 1);
    EXPECT_EQ(errorOf([&] { t.DrawTable(s, 0, 1); }), 9);
    t.setCols(3); // re-sized with the flag on: the footer is back
    EXPECT_EQ(errorOf([&] { t.setFooterText(-1, "x"); }), 0);
    EXPECT_EQ(t.FooterText(2), "x");
}

// --- Drawing -------------------------------------------------------------

// A table of rows x cols on a recording surface of 1 twip a pixel: every
// line of a 10-point font is 200 twips high. Column 0 holds "r<row>".
struct Fixture {
    clsTablePrint t;
    RecordingSurface s;
    QList<qint32> lastRows; // lLastPrintedRow of every NewPage

    // Sizes come first, since each resize empties the stores. The columns are then set a second
    // time with the footer off, because the first pass still had the default footer and made
    // stores for it. Only after that can widths, fonts and texts be filled in.
    Fixture(int rows, int cols, double pageHeight, double tpp = 1) : s(12000, pageHeight, tpp) {
        t.setRows(rows);
        t.setCols(cols);
        t.setHasFooter(false);
        t.setCols(cols); // no footer stores
        t.setColWidth(-1, 1000);
        t.setHeaderFont(-1, -1, points(10, true));
        t.setHeaderText(0, -1, "H");
        t.setFontMatrix(-1, -1, points(10));
        for (int r = 0; r < rows; ++r)
            t.setTextMatrix(r, 0, QStringLiteral("r%1").arg(r));
        // The table leaves the page change to this handler, which has to call newPage itself. It
        // holds a pointer to the fixture, so a Fixture must stay where it was built.
        t.NewPage = [this](DrawSurface& o, bool&, bool&, qint32 last) {
            lastRows << last;
            o.newPage();
        };
    }
    // Setting the same number of rows again makes the footer's stores but empties everything else,
    // so the contents are filled in a second time. Settings a test makes on cells have to come
    // after this call.
    void withFooter() {
        t.setHasFooter(true);
        const int rows = t.Rows();
        t.setRows(rows); // re-size with the footer on
        t.setColWidth(-1, 1000);
        t.setHeaderFont(-1, -1, points(10, true));
        t.setHeaderText(0, -1, "H");
        t.setFontMatrix(-1, -1, points(10));
        t.setFooterFont(-1, points(10));
        t.setFooterText(0, "F");
        for (int r = 0; r < rows; ++r)
            t.setTextMatrix(r, 0, QStringLiteral("r%1").arg(r));
    }
    // Puts the pen at startY and draws from row 0. The result is the number of the last page,
    // which the tests compare with the number of pages.
    qint32 draw(double startY = 0) {
        s.setCurrentY(startY);
        return t.DrawTable(s, 0, 1);
    }
    // Each page as the texts of column 0: "H" header, "r<n>" rows, "F" footer.
    QStringList page(int p) const {
        QStringList out;
        for (const Op& op : s.ops(Kind::Text, p))
            if (op.rect.left < 1000)
                out << op.text;
        return out;
    }
    QList<QStringList> pages() const {
        QList<QStringList> out;
        for (int p = 0; p < s.pageCount(); ++p)
            out << page(p);
        return out;
    }
};

// Writes a page as one line of words. An empty string gives an empty list, which stands for a page
// without text.
QStringList rows(const QString& spec) { return spec.split(' ', Qt::SkipEmptyParts); }

// All rows share one height, that of the tallest cell: the text is put in row 1 and the picture in
// row 2, and yet the three rows are measured and must agree.
TEST(TablePrintLayout, RowHeightsComeFromTheTallestTextOrPicture) {
    QImage tall(10, 100, QImage::Format_RGB32); // 100 pixels at 96 dpi: 1500 twips
    // 3780 dots a metre are 96 to the inch, so 100 pixels are 100 * 1440 / 96 = 1500 twips.
    tall.setDotsPerMeterX(3780);
    tall.setDotsPerMeterY(3780);
    struct Case {
        const char* what;
        QString text;
        double min, yOffset;
        bool picture, resize;
        int rowH;
    };
    // The spacing is added above and below the text, 30 + 200 + 30 = 260, and the sum is then held
    // against the minimum. With a minimum of 500 the row is thus 500 and not 560.
    const Case cases[] = {
        {"one line", "a", 0, 0, false, false, 200},
        {"three lines make every row taller", "a\nb\nc", 0, 0, false, false, 600},
        {"CR LF breaks", "a\r\nb", 0, 0, false, false, 400},
        {"minimum", "a", 500, 0, false, false, 500},
        {"minimum includes the spacing", "a", 500, 30, false, false, 500},
        {"spacing above and below", "a", 0, 30, false, false, 260},
        {"empty texts are one line high", "", 0, 0, false, false, 200},
        {"picture raises the row", "a", 0, 0, true, true, 1500},
        {"picture ignored", "a", 0, 0, true, false, 200},
    };
    for (const Case& c : cases) {
        Fixture f(3, 2, 20000);
        // Removes the row names the fixture wrote, so that the case's own text is the one that
        // sets the height.
        f.t.setTextMatrix(-1, -1, QString());
        f.t.setTextMatrix(1, 1, c.text);
        f.t.setRowHeightMin(c.min);
        f.t.setCellYOffset(c.yOffset);
        f.t.setResizeCellsToPicHeight(c.resize);
        if (c.picture)
            f.t.setPictureMatrix(2, 0, std::make_shared<const QImage>(tall));
        f.draw();
        // The outlines of column 1, row by row, after the header.
        QList<Op> boxes;
        // Column 1 begins at 1000. Its first box is the header's, which is why the loop below
        // starts at 1.
        for (const Op& op : f.s.ops(Kind::Box))
            if (op.rect.left == 1000 && op.lineWidth == 1)
                boxes << op;
        ASSERT_EQ(boxes.size(), 4) << c.what; // header + 3 rows
        // Edges are rounded from their running positions: a pixel either way.
        for (int r = 1; r <= 3; ++r)
            EXPECT_NEAR(boxes[r].rect.bottom - boxes[r].rect.top, c.rowH, 1) << c.what;
    }
}

TEST(TablePrintLayout, CountsTheRowsOfAPage) {
    Fixture f(10, 2, 16840);
    f.t.setFontMatrix(-1, -1, points(8));
    f.t.setRowHeightMin(300);
    f.t.setMarginTop(567);
    f.t.setMarginBottom(567);
    // The margins leave 16840 - 2 * 567 = 15706 twips, and 15706 / 300 gives 52 whole rows. Less
    // the header it is 15506 / 300, so 51. The 8-point text is lower than the minimum of 300,
    // which therefore decides.
    EXPECT_EQ(f.t.CalcNumRowsPerPage(f.s, false, false), 52);
    EXPECT_EQ(f.t.CalcNumRowsPerPage(f.s, true, false), 51); // header of 200 twips
}

// Two rules show in the cases. A page takes at least one row even if the row or the header is
// taller than the page, so the drawing comes to an end. And a footer does not stand alone: with 4
// rows it would be the sixth line, so r3 moves to the next page with it.
TEST(TablePrintLayout, PaginatesHeaderRowsAndFooter) {
    // Pages of 1000 twips, rows and header of 200: five lines a page.
    struct Case {
        const char* what;
        int rows;
        bool everyPage, footer;
        double headerMin = 0;
        int rowLines = 1;
        QList<QStringList> pages;
    };
    const QList<Case> cases = {
        {"header on the first page only",
         12,
         false,
         false,
         0,
         1,
         {rows("H r0 r1 r2 r3"), rows("r4 r5 r6 r7 r8"), rows("r9 r10 r11")}},
        {"header on every page",
         12,
         true,
         false,
         0,
         1,
         {rows("H r0 r1 r2 r3"), rows("H r4 r5 r6 r7"), rows("H r8 r9 r10 r11")}},
        {"footer after the last row", 3, false, true, 0, 1, {rows("H r0 r1 r2 F")}},
        {"footer carries a row to the next page",
         4,
         false,
         true,
         0,
         1,
         {rows("H r0 r1 r2"), rows("r3 F")}},
        {"no rows: header and footer", 0, false, true, 0, 1, {rows("H F")}},
        {"no rows: header alone", 0, false, false, 0, 1, {rows("H")}},
        {"rows taller than the page, one a page",
         3,
         false,
         false,
         0,
         8,
         {rows("H r0"), rows("r1"), rows("r2")}},
        {"header taller than the page", 2, true, false, 2000, 1, {rows("H r0"), rows("H r1")}},
    };
    for (const Case& c : cases) {
        Fixture f(c.rows, 2, 1000);
        // Has to come before the settings below, because it rebuilds the table and would empty the
        // texts of tall rows.
        if (c.footer)
            f.withFooter();
        f.t.setPrintHeaderOnEveryPage(c.everyPage);
        f.t.setHeaderRowHeightMin(c.headerMin);
        // Eight lines of 200 twips make a row of 1600 on a page of 1000. The text goes to column
        // 1, so the row names in column 0 stay readable.
        if (c.rowLines > 1)
            f.t.setTextMatrix(-1, 1, QString("x\n").repeated(c.rowLines - 1) + "x");
        const qint32 last = f.draw();
        EXPECT_EQ(f.pages(), c.pages) << c.what;
        EXPECT_EQ(last, c.pages.size()) << c.what;
        // The handler is called between pages, so once less than there are pages, and not after
        // the last.
        EXPECT_EQ(f.lastRows.size(), c.pages.size() - 1) << c.what;
        // The bottom line closes every page that has no footer.
        for (int p = 0; p < f.s.pageCount(); ++p) {
            const bool footerHere = c.footer && p == f.s.pageCount() - 1;
            // Counts level lines that start at the left edge. The footer's own outline closes the
            // table on the page where it stands, so none is expected there.
            int across = 0;
            for (const Op& op : f.s.ops(Kind::Line, p))
                across += op.rect.top == op.rect.bottom && op.rect.left == 0;
            EXPECT_EQ(across, footerHere ? 0 : 1) << c.what << " page " << p;
        }
    }
}

// The table starts low on a page of 1000 with lines of 200. From 850 not even a row fits; from 700
// a row would end at 900 but header and row at 1100; from 600 they end exactly at 1000, which
// still counts as fitting.
TEST(TablePrintLayout, SkipsALowFirstPageWithoutLeavingTheHeaderAlone) {
    struct Case {
        const char* what;
        double startY;
        QList<QStringList> pages;
    };
    const Case cases[] = {
        {"no room for a row", 850, {rows(""), rows("H r0 r1 r2 r3"), rows("r4")}},
        {"room for a row, not for the header too",
         700,
         {rows(""), rows("H r0 r1 r2 r3"), rows("r4")}},
        {"room for the header and a row", 600, {rows("H r0"), rows("r1 r2 r3 r4")}},
    };
    for (const Case& c : cases) {
        Fixture f(5, 2, 1000);
        f.t.setMarginTop(0);
        EXPECT_EQ(f.draw(c.startY), c.pages.size()) << c.what;
        EXPECT_EQ(f.pages(), c.pages) << c.what;
    }
}

// The handler can choose where the next page starts or stop the printing, through the two flags it
// gets by reference.
TEST(TablePrintLayout, NewPageHandlerPlacesOrCancels) {
    Fixture f(12, 2, 1000);
    f.t.setMarginTop(100);
    int calls = 0;
    f.t.NewPage = [&](DrawSurface& o, bool& topSet, bool&, qint32 last) {
        f.lastRows << last;
        o.newPage();
        if (++calls == 1) {
            o.setCurrentY(300);
            // Tells the table to go on from the position just set. On later calls the flag stays
            // false and the top margin applies.
            topSet = true;
        }
    };
    f.draw(100);
    // From 100 there is room for four lines, the header and rows 0 to 2. From 300 three rows fit,
    // up to 5, and from 100 again four, up to 9.
    EXPECT_EQ(f.lastRows, (QList<qint32>{2, 5, 9}));
    // Page 2 starts where the handler put it, page 3 at the top margin.
    EXPECT_EQ(f.s.ops(Kind::Text, 1).first().rect.top, 300);
    EXPECT_EQ(f.s.ops(Kind::Text, 2).first().rect.top, 100);

    Fixture g(12, 2, 1000);
    // Cancels without starting a page. The first page stays complete, the rows after r3 are
    // dropped, and the result is still 1.
    g.t.NewPage = [](DrawSurface&, bool&, bool& cancel, qint32) { cancel = true; };
    EXPECT_EQ(g.draw(), 1);
    EXPECT_EQ(g.s.pageCount(), 1);
    EXPECT_EQ(g.page(0), rows("H r0 r1 r2 r3"));
}

// Heights are measured over the whole table, also over rows before the starting one, so a part
// printed later has the same row height as the full table.
TEST(TablePrintLayout, StartsFromAGivenRowMeasuringEveryRow) {
    Fixture f(12, 2, 20000);
    f.t.setTextMatrix(0, 1, "a\nb"); // row 0 is not drawn but makes every row 400 high
    f.s.setCurrentY(0);
    EXPECT_EQ(f.t.DrawTable(f.s, 10, 1), 1);
    EXPECT_EQ(f.page(0), rows("H r10 r11"));
    const QList<Op> boxes = f.s.ops(Kind::Box);
    EXPECT_EQ(boxes.last().rect.bottom - boxes.last().rect.top, 400);
}

// --- Cells, merging, alignment --------------------------------------------

struct Drawn {
    QString text;
    int left, right, top, bottom, align;
};

QList<Drawn> drawnTexts(const RecordingSurface& s, int page = -1) {
    // The two lowest bits of the flags hold the alignment, in the same numbers as setColAlignment:
    // 0 left, 1 centre, 2 right.
    QList<Drawn> out;
    for (const Op& op : s.ops(Kind::Text, page))
        out.append(
            {op.text, op.rect.left, op.rect.right, op.rect.top, op.rect.bottom, op.flags & 3});
    return out;
}

// Neighbouring equal texts in the header row become one cell. If centring is on, a merged cell is
// centred; a single cell keeps its column's alignment, as a merged one does with centring off.
TEST(TablePrintCells, MergesHeaderTextsAcrossARow) {
    struct Case {
        QStringList texts;
        bool center;
        QList<QPair<QString, int>> cells; // text, width in columns
        QList<int> aligns;
    };
    const Case cases[] = {
        {{"A", "A", "B", "C"}, true, {{"A", 2}, {"B", 1}, {"C", 1}}, {1, 0, 2}},
        {{"A", "A", "B", "C"}, false, {{"A", 2}, {"B", 1}, {"C", 1}}, {0, 0, 2}},
        {{"A", "B", "B", "C"}, true, {{"A", 1}, {"B", 2}, {"C", 1}}, {0, 1, 2}},
        {{"A", "A", "B"}, true, {{"A", 2}, {"B", 1}}, {1, 2}},
        {{"A", "B", "B"}, true, {{"A", 1}, {"B", 2}}, {0, 1}},
    };
    for (const Case& c : cases) {
        // No rows, so the header's texts are the only ones drawn.
        Fixture f(0, int(c.texts.size()), 20000);
        f.t.setCellXOffset(60);
        f.t.setCenterMergedHeader(c.center);
        f.t.setColAlignment(-1, 0);
        f.t.setColAlignment(int(c.texts.size()) - 1, 2);
        for (int i = 0; i < c.texts.size(); ++i)
            f.t.setHeaderText(0, i, c.texts[i]);
        f.t.setMergeHeaderRow(0, true);
        f.draw();
        const QList<Drawn> d = drawnTexts(f.s);
        ASSERT_EQ(d.size(), c.cells.size()) << c.texts.join(',').toStdString();
        // Runs along in columns. For A over two columns the text goes from 60 to 2000 - 60 = 1940,
        // and B starts at 2060: the spacing is taken once on each side of the merged cell, not at
        // the border inside it.
        int col = 0;
        for (int i = 0; i < d.size(); ++i) {
            EXPECT_EQ(d[i].text, c.cells[i].first);
            EXPECT_EQ(d[i].left, col * 1000 + 60);
            col += c.cells[i].second;
            EXPECT_EQ(d[i].right, col * 1000 - 60);
            EXPECT_EQ(d[i].align, c.aligns[i]) << c.texts.join(',').toStdString() << " " << i;
        }
    }
}

TEST(TablePrintCells, MergesHeaderTextsDownAColumn) {
    Fixture f(0, 3, 20000);
    f.t.setHeaderRows(2);
    f.t.setColWidth(-1, 1000);
    f.t.setHeaderText(0, -1, "top");
    f.t.setHeaderText(1, -1, "low");
    f.t.setHeaderText(0, 1, "same");
    f.t.setHeaderText(1, 1, "same");
    f.t.setMergeHeaderCol(1, true);
    f.draw();
    QStringList texts;
    for (const Drawn& d : drawnTexts(f.s))
        texts << QStringLiteral("%1@%2").arg(d.text).arg(d.left / 1000);
    // The merged cell is drawn with the row where its run ends, so "same" appears once, among the
    // texts of the second header row, and not among those of the first.
    EXPECT_EQ(texts, (QStringList{"top@0", "top@2", "low@0", "same@1", "low@2"}));
    // The merged cell spans both header rows.
    for (const Op& op : f.s.ops(Kind::Box))
        if (op.rect.left == 1000) {
            EXPECT_EQ(op.rect.bottom - op.rect.top, 400);
        }
}

TEST(TablePrintCells, MergesDataDownAColumnWithinAPage) {
    // X X X Y on one page: one X three rows high, centred in them.
    Fixture f(4, 2, 20000);
    f.t.setHeaderText(0, -1, QString());
    const QStringList column = {"X", "X", "X", "Y"};
    for (int r = 0; r < 4; ++r)
        f.t.setTextMatrix(r, 1, column[r]);
    f.t.setMergeCol(1, true);
    f.draw();
    QList<Drawn> col1;
    for (const Drawn& d : drawnTexts(f.s))
        if (d.left >= 1000)
            col1 << d;
    ASSERT_EQ(col1.size(), 3); // header, X, Y
    EXPECT_EQ(col1[1].text, "X");
    // The header takes 200 twips. Below it the merged cell is 600 high and its text 200, which
    // leaves 200 above the text, so it starts at 400.
    EXPECT_EQ(col1[1].top, 200 + 200); // (600 - 200) / 2 below the rows' top
    EXPECT_EQ(col1[2].text, "Y");

    // The page ends after the second X: the next page starts a new X.
    Fixture g(4, 2, 600);
    for (int r = 0; r < 4; ++r)
        g.t.setTextMatrix(r, 1, column[r]);
    g.t.setMergeCol(1, true);
    g.draw();
    // A page of 600 holds the header and two rows. The run of three X is therefore cut after the
    // second: one merged X on page 0, then the third and the Y on page 1.
    QStringList perPage;
    for (const Op& op : g.s.ops(Kind::Text))
        if (op.rect.left >= 1000 && op.text != "H")
            perPage << QStringLiteral("%1@%2").arg(op.text).arg(op.page);
    EXPECT_EQ(perPage, (QStringList{"X@0", "X@1", "Y@1"}));
}

// Merging is switched on for row 0 alone; row 1 also holds equal texts and has to stay three
// cells.
TEST(TablePrintCells, MergesDataAcrossARow) {
    Fixture f(2, 3, 20000);
    f.t.setColAlignment(2, 2);
    f.t.setTextMatrix(0, -1, "same");
    f.t.setMergeRow(0, true);
    f.t.setTextMatrix(1, -1, "x & y");
    f.draw();
    // Header of three cells, one cell across row 0, three cells in row 1.
    QList<Drawn> same;
    int other = 0;
    for (const Drawn& d : drawnTexts(f.s)) {
        if (d.text == "same")
            same << d;
        other += d.text == "x & y";
    }
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same[0].left, 0);
    EXPECT_EQ(same[0].right, 3000);
    EXPECT_EQ(same[0].align, 2); // the last column's alignment
    EXPECT_EQ(other, 3);
    // Without this flag an ampersand in a text would be taken as the mark for an underlined letter
    // and not be printed. It has to be set for header and rows alike.
    for (const Op& op : f.s.ops(Kind::Text))
        EXPECT_TRUE(op.flags & DrawSurface::kNoPrefix);
}

// Positions are worked out in twips and end up in whole pixels. The header ends at 200 / 15 =
// 13.3, so 13, and row 0 at 500 / 15 = 33.3, so 33. The text has 7 pixels to spare, of which 3 go
// above it, and starts at 16.
TEST(TablePrintCells, CentresTextsAndAlignsColumnsOnScreenPixels) {
    // 15 twips a pixel: rows of 300 twips are 20 pixels, a 10-point line 13.
    Fixture f(2, 3, 20000, 15);
    f.t.setRowHeightMin(300);
    f.t.setColAlignment(0, 0);
    f.t.setColAlignment(1, 1);
    f.t.setColAlignment(2, 2);
    f.t.setTextMatrix(0, -1, "a");
    f.draw(0);
    const QList<Drawn> d = drawnTexts(f.s);
    // Three columns of a header and two rows. The header's texts come first, then two for each
    // column, so row 0 of the columns is found at 3, 5 and 7.
    ASSERT_EQ(d.size(), 9);
    // Header 200 twips high: 13 pixels; row 0 from 13 to 33.
    EXPECT_EQ(d[3].top, 13 + (20 - 13) / 2);
    // Columns are drawn one after the other, each from the top down.
    EXPECT_EQ(d[3].align, 0);
    EXPECT_EQ(d[5].align, 1);
    EXPECT_EQ(d[7].align, 2);
}

TEST(TablePrintCells, OutlinesMeetTheClosingLinesOnEveryPage) {
    // Widths and heights that are no whole number of pixels: every edge is
    // rounded from its running position, so nothing drifts apart.
    Fixture f(200, 7, 16840, 15);
    // A width of 400 twips is 26.7 pixels. Three of them rounded one by one would be 81 pixels,
    // while the edge at 1200 twips lies at 80: this is the drift the test rules out.
    const double widths[] = {400, 400, 400, 450, 7500, 400, 450};
    for (int c = 0; c < 7; ++c)
        f.t.setColWidth(c, widths[c]);
    f.t.setMarginLeft(567);
    f.t.setMarginTop(567);
    f.t.setMarginBottom(567);
    // Makes a row 30 + 200 + 30 = 260 twips high, 17.3 pixels, so the heights do not come out even
    // either.
    f.t.setCellYOffset(30);
    f.t.setPrintHeaderOnEveryPage(true);
    f.draw(567);
    ASSERT_GT(f.s.pageCount(), 2);
    for (int p = 0; p < f.s.pageCount(); ++p) {
        // The smallest left edge starts from a number larger than the pages, so the first box
        // replaces it.
        int maxRight = 0, maxBottom = 0, minLeft = 1 << 30;
        for (const Op& b : f.s.ops(Kind::Box, p)) {
            maxRight = std::max(maxRight, b.rect.right);
            maxBottom = std::max(maxBottom, b.rect.bottom);
            minLeft = std::min(minLeft, b.rect.left);
        }
        const QList<Op> lines = f.s.ops(Kind::Line, p);
        // The line down the right side comes first, then the one across the bottom. Both have to
        // end exactly where the outermost boxes do.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].rect.left, maxRight) << "right line, page " << p;
        EXPECT_EQ(lines[0].rect.bottom, maxBottom) << "page " << p;
        EXPECT_EQ(lines[1].rect.top, maxBottom) << "bottom line, page " << p;
        EXPECT_EQ(lines[1].rect.left, minLeft);
        EXPECT_EQ(lines[1].rect.right, maxRight);
        // Neighbouring outlines share their edges.
        QList<int> lefts, rights;
        // Takes the boxes of the last row, those with the same top as the last box drawn, from
        // left to right.
        for (const Op& b : f.s.ops(Kind::Box, p))
            if (b.rect.top == f.s.ops(Kind::Box, p).last().rect.top) {
                lefts << b.rect.left;
                rights << b.rect.right;
            }
        for (int i = 1; i < lefts.size(); ++i)
            EXPECT_EQ(lefts[i], rights[i - 1]);
    }
}

// Null takes the font away from the cells and the header. The drawing then has to use the font
// that was on the surface when it began, and put it back at the end.
TEST(TablePrintCells, CellsWithoutAFontUseTheSurfaceFont) {
    Fixture f(2, 2, 20000);
    f.t.setFontMatrix(-1, -1, nullptr);
    f.t.setHeaderFont(-1, -1, nullptr);
    QFont own;
    own.setPointSizeF(12);
    f.s.setFont(own);
    f.draw();
    for (const Op& op : f.s.ops(Kind::Text))
        EXPECT_EQ(op.font.pointSizeF(), 12);
    EXPECT_EQ(f.s.font().pointSizeF(), 12); // given back
}

TEST(TablePrintCells, ReselectsAFontOnlyWhenTheObjectChanges) {
    Fixture f(4, 1, 20000);
    const FontRef shared = points(10);
    f.t.setColFont(0, shared);
    f.t.setHeaderFont(0, 0, shared);
    // The surface counts from its creation, so the test compares differences and not totals.
    const int before = f.s.fontSelections();
    f.draw();
    // The shared font while measuring, the surface's own for an empty line,
    // the shared font to draw, the surface's own given back.
    EXPECT_EQ(f.s.fontSelections() - before, 4);
    f.t.setFontMatrix(1, 0, points(10)); // equal but another object
    const int again = f.s.fontSelections();
    f.draw();
    // The other font in row 1 adds two changes, to it and back, both in the measuring pass and in
    // the drawing pass: 4 + 2 + 2 = 8. An equal look does not save them, since the objects are
    // compared.
    EXPECT_EQ(f.s.fontSelections() - again, 8);
}

TEST(TablePrintCells, PicturesAreCutToTheirCell) {
    QImage wide(200, 40, QImage::Format_RGB32); // 3000 x 600 twips at 96 dpi
    wide.setDotsPerMeterX(3780);
    wide.setDotsPerMeterY(3780);
    // The row keeps its height of 200, as raising rows to their pictures is not switched on. The
    // picture of 3000 by 600 is thus larger than its cell both ways.
    Fixture f(1, 2, 20000);
    f.t.setCellXOffset(60);
    f.t.setColAlignment(0, 0);
    f.t.setPictureMatrix(0, 0, std::make_shared<const QImage>(wide));
    f.draw();
    const QList<Op> pics = f.s.ops(Kind::Picture);
    ASSERT_EQ(pics.size(), 1);
    EXPECT_NEAR(pics[0].area.width(), 1000 - 120, 0.01); // the column's inner width
    EXPECT_NEAR(pics[0].area.height(), 200, 0.01);       // the cell's height
    EXPECT_NEAR(pics[0].area.y(), 200, 0.01);            // from the cell's top
    EXPECT_NEAR(pics[0].area.x(), 60, 0.01);
}

} // namespace
