/*
 * Turns a table held in flat row-by-row stores into header, data and footer blocks on the pages of
 * a DrawSurface. DrawTable first has measure() reduce the stores to one height per kind of row and
 * a list of rounded column edges. It then loops over pages, works out how many rows fit, and hands
 * that range to Run, which joins equal neighbouring texts and draws. measure() and Run share one
 * FontSelector, so both see which font the surface currently has. CalcNumRowsPerPage takes the
 * same measurements but draws nothing.
 */
#include "tableprint/clstableprint.h"

#include "tableprint/drawsurface.h"
#include "tableprint/tableprinterror.h"

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void outOfRange() {
    throw TablePrintError(TablePrintError::kOutOfRange, QStringLiteral("indice fuori intervallo"));
}

[[noreturn]] void invalidValue() {
    throw TablePrintError(TablePrintError::kInvalidValue,
                          QStringLiteral("valore della proprietà non valido"));
}

void check(qint32 index, qsizetype count) {
    if (index < 0 || index >= count)
        outOfRange();
}

// Writes value into one cell of a rows x cols store, or into every row
// and/or column for a negative index.
template <class T>
void writeCells(QList<T>& store, qint32 rows, qint32 cols, qint32 row, qint32 col, const T& value) {
    // Only the upper bounds are tested, because a negative index is the wildcard. With 5 rows and
    // 3 columns, row -1 and column 2 write the positions 2, 5, 8, 11 and 14.
    if (row >= rows || col >= cols)
        outOfRange();
    const qint32 r0 = row < 0 ? 0 : row;
    const qint32 r1 = row < 0 ? rows : row + 1;
    const qint32 c0 = col < 0 ? 0 : col;
    const qint32 c1 = col < 0 ? cols : col + 1;
    // The product is formed in qsizetype, as in resize() and readCell, so a large table does not
    // overflow 32 bits.
    for (qint32 r = r0; r < r1; ++r)
        for (qint32 c = c0; c < c1; ++c)
            store[qsizetype(r) * cols + c] = value;
}

template <class T>
const T& readCell(const QList<T>& store, qint32 rows, qint32 cols, qint32 row, qint32 col) {
    // Both indices are checked separately: a column that is too large would otherwise land
    // silently in the next row of the flat store.
    check(row, rows);
    check(col, cols);
    return store[qsizetype(row) * cols + col];
}

// The one-row counterpart of writeCells. On an empty store, which the footer has when resize() ran
// without one, a negative index writes nothing and any other index raises the error.
template <class T> void writeColumns(QList<T>& store, qint32 col, const T& value) {
    if (col >= store.size())
        outOfRange();
    if (col < 0)
        std::fill(store.begin(), store.end(), value);
    else
        store[col] = value;
}

} // namespace

// Selects a cell's font on the surface only when the object changes from
// the one selected last; a cell without a font gets the surface's own.
class FontSelector {
public:
    // Takes a copy of the surface's font before anything is selected, so it can stand in for cells
    // without one and be put back at the end.
    FontSelector(DrawSurface& s) : m_surface(s), m_own(s.font()) {}
    void select(const FontRef& font) {
        // Addresses are compared, not font contents: two equal fonts in separate objects still
        // cause a switch. m_selected may point at m_own inside this object, so an instance must
        // not be copied once it is in use.
        const QFont* wanted = font ? font.get() : &m_own;
        if (wanted == m_selected)
            return;
        m_surface.setFont(*wanted);
        m_selected = wanted;
    }
    // Meant for the end of a run: it does not touch m_selected, so a later select() would still
    // compare with the font chosen before.
    void restore() { m_surface.setFont(m_own); }

private:
    DrawSurface& m_surface;
    QFont m_own;
    const QFont* m_selected = nullptr;
};

// What measure() works out once for a whole drawing. The doubles are in twips and include the
// vertical cell spacing; edgeX and cxPx are in device pixels.
struct clsTablePrint::Measures {
    double rowH = 0;
    double hdrH = 0;
    double footH = 0;
    double rightEdge = 0;
    QList<int> edgeX; // pixel edge of every column, and the table's right edge last
    int cxPx = 0;
};

clsTablePrint::clsTablePrint() { resize(); }

// Rebuilds every store from the current sizes, so texts, fonts, pictures, widths, alignments and
// merge flags all fall back to their defaults. The footer stores get entries only if m_hasFooter
// is set at this moment.
void clsTablePrint::resize() {
    const qsizetype cells = qsizetype(m_rows) * m_cols;
    const qsizetype headerCells = qsizetype(m_headerRows) * m_cols;
    m_text = QList<QString>(cells);
    m_font = QList<FontRef>(cells);
    m_picture = QList<PictureRef>(cells);
    m_headerText = QList<QString>(headerCells);
    m_headerFont = QList<FontRef>(headerCells);
    m_alignment = QList<qint32>(m_cols, 0);
    m_width = QList<double>(m_cols, 15);
    m_mergeCol = QList<bool>(m_cols, false);
    m_mergeHeaderCol = QList<bool>(m_cols, false);
    m_mergeRow = QList<bool>(m_rows, false);
    m_mergeHeaderRow = QList<bool>(m_headerRows, false);
    if (m_hasFooter) {
        m_footerText = QList<QString>(m_cols);
        m_footerFont = QList<FontRef>(m_cols);
    } else {
        m_footerText.clear();
        m_footerFont.clear();
    }
}

void clsTablePrint::setRows(qint32 v) {
    // The value is tested before it is stored, so a rejected size leaves the table and its
    // contents as they were. Zero rows are allowed, while columns and header rows need at least
    // one.
    if (v < 0)
        invalidValue();
    m_rows = v;
    resize();
}

void clsTablePrint::setCols(qint32 v) {
    if (v < 1)
        invalidValue();
    m_cols = v;
    resize();
}

void clsTablePrint::setHeaderRows(qint32 v) {
    if (v < 1)
        invalidValue();
    m_headerRows = v;
    resize();
}

QString clsTablePrint::TextMatrix(qint32 row, qint32 col) const {
    return readCell(m_text, m_rows, m_cols, row, col);
}
void clsTablePrint::setTextMatrix(qint32 row, qint32 col, const QString& text) {
    writeCells(m_text, m_rows, m_cols, row, col, text);
}
FontRef clsTablePrint::FontMatrix(qint32 row, qint32 col) const {
    return readCell(m_font, m_rows, m_cols, row, col);
}
void clsTablePrint::setFontMatrix(qint32 row, qint32 col, const FontRef& font) {
    writeCells(m_font, m_rows, m_cols, row, col, font);
}
PictureRef clsTablePrint::PictureMatrix(qint32 row, qint32 col) const {
    return readCell(m_picture, m_rows, m_cols, row, col);
}
void clsTablePrint::setPictureMatrix(qint32 row, qint32 col, const PictureRef& picture) {
    writeCells(m_picture, m_rows, m_cols, row, col, picture);
}
// Reads through row 0, so a table without rows raises the index error here, while setColFont on
// the same table simply writes nothing.
FontRef clsTablePrint::ColFont(qint32 col) const { return FontMatrix(0, col); }
void clsTablePrint::setColFont(qint32 col, const FontRef& font) { setFontMatrix(-1, col, font); }

QString clsTablePrint::HeaderText(qint32 row, qint32 col) const {
    return readCell(m_headerText, m_headerRows, m_cols, row, col);
}
void clsTablePrint::setHeaderText(qint32 row, qint32 col, const QString& text) {
    writeCells(m_headerText, m_headerRows, m_cols, row, col, text);
}
FontRef clsTablePrint::HeaderFont(qint32 row, qint32 col) const {
    return readCell(m_headerFont, m_headerRows, m_cols, row, col);
}
void clsTablePrint::setHeaderFont(qint32 row, qint32 col, const FontRef& font) {
    writeCells(m_headerFont, m_headerRows, m_cols, row, col, font);
}

QString clsTablePrint::FooterText(qint32 col) const {
    check(col, m_footerText.size());
    return m_footerText[col];
}
void clsTablePrint::setFooterText(qint32 col, const QString& text) {
    writeColumns(m_footerText, col, text);
}
FontRef clsTablePrint::FooterFont(qint32 col) const {
    check(col, m_footerFont.size());
    return m_footerFont[col];
}
void clsTablePrint::setFooterFont(qint32 col, const FontRef& font) {
    writeColumns(m_footerFont, col, font);
}

qint32 clsTablePrint::ColAlignment(qint32 col) const {
    check(col, m_alignment.size());
    return m_alignment[col];
}
// Any number is stored as given; Run::alignment() brings it into the range 0 to 2 when the cell is
// drawn.
void clsTablePrint::setColAlignment(qint32 col, qint32 alignment) {
    writeColumns(m_alignment, col, alignment);
}
double clsTablePrint::ColWidth(qint32 col) const {
    check(col, m_width.size());
    return m_width[col];
}
void clsTablePrint::setColWidth(qint32 col, double width) { writeColumns(m_width, col, width); }

bool clsTablePrint::MergeCol(qint32 col) const {
    check(col, m_mergeCol.size());
    return m_mergeCol[col];
}
void clsTablePrint::setMergeCol(qint32 col, bool v) {
    // check() refuses negative indices, so unlike the text and font setters, the merge flags have
    // to be set one column or row at a time.
    check(col, m_mergeCol.size());
    m_mergeCol[col] = v;
}
bool clsTablePrint::MergeRow(qint32 row) const {
    check(row, m_mergeRow.size());
    return m_mergeRow[row];
}
void clsTablePrint::setMergeRow(qint32 row, bool v) {
    check(row, m_mergeRow.size());
    m_mergeRow[row] = v;
}
bool clsTablePrint::MergeHeaderCol(qint32 col) const {
    check(col, m_mergeHeaderCol.size());
    return m_mergeHeaderCol[col];
}
void clsTablePrint::setMergeHeaderCol(qint32 col, bool v) {
    check(col, m_mergeHeaderCol.size());
    m_mergeHeaderCol[col] = v;
}
bool clsTablePrint::MergeHeaderRow(qint32 row) const {
    check(row, m_mergeHeaderRow.size());
    return m_mergeHeaderRow[row];
}
void clsTablePrint::setMergeHeaderRow(qint32 row, bool v) {
    check(row, m_mergeHeaderRow.size());
    m_mergeHeaderRow[row] = v;
}

// Finds the tallest cell of each block over the whole table, not just one page, so all data rows
// share one height and page counts do not depend on the starting row. Texts are measured without
// passing a column width.
clsTablePrint::Measures clsTablePrint::measure(DrawSurface& s, FontSelector& fonts) const {
    Measures m;
    const double yOff2 = 2 * m_cellYOffset;
    // The spacing is taken off the minimum here and added back below, so the minimum covers the
    // whole row. With a minimum of 300 and an offset of 20, the start is 260: a text of 240 gives
    // a row of 300, one of 280 gives 320.
    double rowMax = m_rowHeightMin - yOff2;
    for (qint32 c = 0; c < m_cols; ++c) {
        for (qint32 r = 0; r < m_rows; ++r) {
            fonts.select(FontMatrix(r, c));
            rowMax = std::max(rowMax, s.textHeight(TextMatrix(r, c)));
            if (m_resizeCellsToPicHeight)
                if (const PictureRef& p = PictureMatrix(r, c); p && !p->isNull())
                    rowMax = std::max(rowMax, pictureHeightTwips(*p));
        }
    }
    double hdrMax = m_headerRowHeightMin - yOff2;
    for (qint32 c = 0; c < m_cols; ++c)
        for (qint32 r = 0; r < m_headerRows; ++r) {
            fonts.select(HeaderFont(r, c));
            hdrMax = std::max(hdrMax, s.textHeight(HeaderText(r, c)));
        }
    double footMax = m_footerRowHeightMin - yOff2;
    if (m_hasFooter)
        for (qint32 c = 0; c < m_cols; ++c) {
            fonts.select(FooterFont(c));
            footMax = std::max(footMax, s.textHeight(FooterText(c)));
        }

    // A row is never 0 high (a table of empty texts with no spacing): it
    // would fit on a page without end.
    fonts.select(nullptr);
    // Selecting no font makes this the line height of the surface's own font. It also leaves that
    // font set on the surface when measure() returns.
    const double oneLine = std::max(1.0, s.textHeight(QString()));
    m.rowH = rowMax + yOff2;
    // Written as a negation so that a height that is not a number is replaced as well. DrawTable
    // and CalcNumRowsPerPage divide by rowH.
    if (!(m.rowH > 0))
        m.rowH = oneLine;
    m.hdrH = hdrMax + yOff2;
    if (!(m.hdrH > 0))
        m.hdrH = oneLine;
    // The footer may have no height at all, since nothing is divided by it. Without a footer, the
    // value still follows FooterRowHeightMin.
    m.footH = footMax > 0 ? footMax + yOff2 : 0;

    // Each edge is rounded from the running sum, so rounding errors do not add up. At 15 twips per
    // pixel, three widths of 100 give edges at 7, 13 and 20 from a zero margin, where adding
    // rounded widths would give 7, 14 and 21.
    double x = m_marginLeft;
    m.edgeX.append(s.pixelsX(x));
    for (qint32 c = 0; c < m_cols; ++c) {
        x += m_width[c];
        m.edgeX.append(s.pixelsX(x));
    }
    m.rightEdge = x;
    m.cxPx = s.pixelsX(m_cellXOffset);
    return m;
}

// One drawing run: the header, data and footer blocks of a page, on whole
// device pixels.
class clsTablePrint::Run {
public:
    Run(const clsTablePrint& t, DrawSurface& s, FontSelector& fonts, const Measures& m)
        : t(t), s(s), fonts(fonts), m(m) {}

    // Callers pass the inner rectangle. Widening it by cxPx on both sides brings the box back to
    // the column edges, so neighbouring boxes share a line.
    void outline(int left, int top, int right, int bottom) {
        s.box({left - m.cxPx, top, right + m.cxPx, bottom});
    }

    void text(const QString& text, int left, int top, int right, int bottom, int align) {
        // This call only obtains the height, which depends on the font, so the cell's font must be
        // selected before text() is called. With top 100, bottom 140 and a height of 20, the text
        // starts at 110; one taller than the cell starts above its top.
        const int h = s.drawText(text, {}, DrawSurface::kNoPrefix | DrawSurface::kCalcRect);
        const int moved = top + (bottom - top - h) / 2;
        // A text a little wider than the inner rectangle may use the spacing
        // up to the outline, so a narrow heading is not cut short.
        s.drawText(text, {left, moved, right, bottom}, align | DrawSurface::kNoPrefix, m.cxPx);
    }

    int alignment(qint32 c) const { return std::clamp(t.m_alignment[c], 0, 2); }

    void header(double top) {
        s.setLineWidth(t.m_headerLineThickness);
        const qint32 cols = t.m_cols;
        // For each column, the header row where a vertical run still waiting to be drawn began, or
        // -1 when none is waiting.
        QList<qint32> vStart(cols, -1);
        for (qint32 r = 0; r < t.m_headerRows; ++r) {
            int left = m.edgeX[0] + m.cxPx;
            bool drawNow = false;
            bool inRun = false;
            for (qint32 c = 0; c < cols; ++c) {
                bool visible = true;
                if (t.m_mergeHeaderCol[c]) {
                    // A cell equal to the one below is held back and the last cell of the run
                    // draws for all. If rows 0 and 1 match, row 0 stores 0 in vStart, and row 1
                    // draws from the top of row 0 to the bottom of row 1.
                    if (r < t.m_headerRows - 1 && t.HeaderText(r + 1, c) == t.HeaderText(r, c)) {
                        visible = false;
                        if (vStart[c] == -1)
                            vStart[c] = r;
                    }
                } else {
                    vStart[c] = -1;
                }
                const int right = m.edgeX[c + 1] - m.cxPx;
                if (visible) {
                    const qint32 first = vStart[c] == -1 ? r : vStart[c];
                    vStart[c] = -1;
                    const int cellTop = s.pixelsY(top + m.hdrH * first);
                    const int cellBottom = s.pixelsY(top + m.hdrH * (r + 1));
                    fonts.select(t.HeaderFont(r, c));
                    // While the next text in the row is equal, nothing is drawn and left stays at
                    // the start of the run. The last cell then draws the whole width with its own
                    // text and font.
                    if (t.m_mergeHeaderRow[r] && c < cols - 1 &&
                        t.HeaderText(r, c + 1) == t.HeaderText(r, c)) {
                        drawNow = false;
                        inRun = true;
                    } else {
                        // A cell after a drawn run starts a run of its own.
                        if (inRun && drawNow)
                            inRun = false;
                        // On the cell that closes a run, drawNow is still false from the cell
                        // before, so inRun survives and the merged heading can be centred. On the
                        // following cell drawNow is true, which ends inRun.
                        drawNow = true;
                    }
                    if (drawNow) {
                        outline(left, cellTop, right, cellBottom);
                        const int align =
                            inRun && t.m_centerMergedHeader ? DrawSurface::kCenter : alignment(c);
                        text(t.HeaderText(r, c), left, cellTop, right, cellBottom, align);
                    }
                }
                // right lies cxPx before the column edge, so adding twice cxPx gives the inner
                // left side of the next column.
                if (drawNow)
                    left = right + 2 * m.cxPx;
            }
        }
    }

    // Draws rows first to last, both included. DrawTable passes last = first - 1 when no rows
    // remain, and then nothing is drawn.
    void data(double top, qint32 first, qint32 last) {
        s.setLineWidth(t.m_lineThickness);
        const qint32 cols = t.m_cols;
        // The columns form the outer loop, so a horizontal run has to be remembered per row: each
        // entry holds the pixel where a run still waiting in that row began, or -1.
        QList<int> hStart(std::max<qint32>(0, last - first + 1), -1);
        bool drawNow = false;
        for (qint32 c = 0; c < cols; ++c) {
            const int left = m.edgeX[c] + m.cxPx;
            const int right = m.edgeX[c + 1] - m.cxPx;
            double x = t.m_marginLeft;
            for (qint32 k = 0; k < c; ++k)
                x += t.m_width[k];
            // Vertical runs start afresh on each page, and the test r < last keeps them from
            // looking at a row of the next page. A run cut by a page break is therefore drawn on
            // both pages.
            qint32 runStart = first;
            for (qint32 r = first; r <= last; ++r) {
                const FontRef font = t.FontMatrix(r, c);
                fonts.select(font);
                const QString& cell = t.m_text[qsizetype(r) * cols + c];
                if (t.m_mergeCol[c] && r < last && t.TextMatrix(r + 1, c) == cell)
                    continue; // the run goes on: the cell is drawn at its end
                // With first 10 and equal texts in rows 12 and 13, row 12 is skipped and row 13
                // draws from 2 to 4 row heights below top.
                const int cellTop = s.pixelsY(top + m.rowH * (runStart - first));
                const int cellBottom = s.pixelsY(top + m.rowH * (r - first + 1));
                runStart = r + 1;
                int& start = hStart[r - first];
                if (t.m_mergeRow[r] && c < cols - 1) {
                    // A cell equal to its right neighbour only leaves its left side in hStart. The
                    // closing cell takes that as its own left side and draws across the run.
                    if (t.TextMatrix(r, c + 1) != cell) {
                        drawNow = true;
                    } else {
                        drawNow = false;
                        if (start == -1)
                            start = left;
                    }
                } else {
                    drawNow = true;
                    if (!t.m_mergeRow[r])
                        start = -1;
                }
                if (!drawNow)
                    continue;
                const int cellLeft = start != -1 ? start : left;
                // The picture goes first, so the outline and the text are painted over it.
                if (const PictureRef& p = t.m_picture[qsizetype(r) * cols + c]; p && !p->isNull())
                    picture(*p, c, x, top + m.rowH * (r - first), cellLeft, cellTop, cellBottom);
                outline(cellLeft, cellTop, right, cellBottom);
                text(cell, cellLeft, cellTop, right, cellBottom, alignment(c));
                start = -1;
            }
        }
    }

    void picture(const QImage& p, qint32 c, double x, double y, int left, int top, int bottom) {
        const double colW = t.m_width[c];
        double w = pictureWidthTwips(p);
        double h = pictureHeightTwips(p);
        // The width is limited to this column, even in a merged cell, and the height is fitted
        // separately below, so a picture that is too large loses its proportions.
        w = std::min(w, colW - 2 * t.m_cellXOffset);
        double oy = (s.twipsY(bottom - top) - h) / 2;
        // A negative offset means the picture is too tall. In a cell of 300 a picture of 500 gives
        // -100, so the height becomes 500 - 200 = 300 and the offset 0.
        if (oy < 0) {
            h += 2 * oy;
            oy = 0;
        }
        // Left alignment starts from the cell's pixel position, which may be the start of a
        // horizontal run; right and centre are placed within this column, from x in twips.
        double px = s.twipsX(left);
        if (alignment(c) == 2)
            px = x + colW - t.m_cellXOffset - w;
        else if (alignment(c) == 1)
            px = x + (colW - w) / 2;
        try {
            s.drawPicture(p, px, y + oy, w, h);
        } catch (...) {
            // A picture that cannot be painted leaves its cell without it.
        }
    }

    void footer(double top) {
        s.setLineWidth(t.m_footerLineThickness);
        const int top0 = s.pixelsY(top);
        const int bottom = s.pixelsY(top + m.footH);
        // One box surrounds the whole footer, so only the inner column edges need a separating
        // line, hence the test c > 0 below.
        s.box({m.edgeX[0], top0, m.edgeX[t.m_cols], bottom});
        for (qint32 c = 0; c < t.m_cols; ++c) {
            fonts.select(t.FooterFont(c));
            const int left = m.edgeX[c] + m.cxPx;
            const int right = m.edgeX[c + 1] - m.cxPx;
            text(t.FooterText(c), left, top0, right, bottom, alignment(c));
            if (c > 0)
                s.line(m.edgeX[c], top0, m.edgeX[c], bottom);
        }
    }

private:
    const clsTablePrint& t;
    DrawSurface& s;
    FontSelector& fonts;
    const Measures& m;
};

qint32 clsTablePrint::DrawTable(DrawSurface& s, qint32 lRowToStart, qint32 lStartPage) {
    FontSelector fonts(s);
    const Measures m = measure(s, fonts);
    Run run(*this, s, fonts, m);

    qint32 page = lStartPage;
    // last is the index of the last row already drawn. It starts one before the first wanted row,
    // which makes it -1 for a start at row 0 or below.
    qint32 last = std::max<qint32>(lRowToStart, 0) - 1;
    double y = 0;
    bool drawnAny = false;
    int freshPages = 0; // pages started by NewPage in this run
    // Every fresh page takes a row, so this is never reached by a table; it
    // guards against a surface whose pages never grow.
    const qint64 pageCap = qint64(std::max<qint32>(0, m_rows - last - 1)) + 3;
    const double headerBlock = m.hdrH * m_headerRows;

    for (;;) {
        const double avail = s.scaleHeight() - s.currentY() - m_marginBottom;
        const qint32 remaining = std::max<qint32>(0, m_rows - 1 - last);
        // When the header is not repeated, it appears only above the first block of a run that
        // starts at page 1. A run resumed with a higher page number goes without it.
        const bool headerDue = m_printHeaderOnEveryPage || (lStartPage == 1 && !drawnAny);
        const double hdr = headerDue ? headerBlock : 0;
        // A page counts as fresh if this run started it or if the position is still at the top
        // margin, give or take half a twip. Only there may a row be forced in.
        const bool fresh = freshPages > 0 || s.currentY() <= m_marginTop + 0.5;

        auto rowsIn = [&](double room) {
            // The limit to the remaining rows is applied while the value is still a double, so a
            // huge quotient never reaches the integer conversion.
            const double n = std::floor(room / m.rowH);
            return n > 0 ? qint32(std::min<double>(n, remaining)) : 0;
        };
        qint32 n = rowsIn(avail - hdr);
        // The page of the last row keeps room for the footer below it; when
        // it does not fit, a row goes with it to the next page.
        if (m_hasFooter && n == remaining && remaining > 0 && hdr + n * m.rowH + m.footH > avail)
            n = std::min(rowsIn(avail - hdr - m.footH), remaining - 1);
        if (remaining > 0 && n == 0 && fresh)
            n = 1; // taller than a page: drawn clipped rather than never

        // With no rows left at the outset, as in an empty table or a start past the end, the block
        // is still drawn, so the header, if due, and the footer appear.
        if (remaining == 0 || n > 0) {
            const double tableTop = s.currentY();
            y = tableTop;
            if (headerDue) {
                run.header(y);
                y += headerBlock;
            }
            const double dataTop = y;
            run.data(dataTop, last + 1, last + n);
            last += n;
            y += m.rowH * n;
            s.setLineWidth(m_lineThickness);
            s.line(m.edgeX[m_cols], s.pixelsY(dataTop), m.edgeX[m_cols], s.pixelsY(y));
            if (last >= m_rows - 1 && m_hasFooter) {
                run.footer(y);
                y += m.footH;
            } else {
                s.line(m.edgeX[0], s.pixelsY(y), m.edgeX[m_cols], s.pixelsY(y));
            }
            s.setCurrentY(y);
            drawnAny = true;
        } else {
            s.setCurrentY(y); // nothing fits under what is already on this page
        }

        if (last >= m_rows - 1)
            break;
        bool topSet = false;
        bool cancel = false;
        // A handler replaces newPage() entirely and has to start the page itself. It gets the
        // zero-based index of the last row drawn, or -1 if none has been.
        if (NewPage)
            NewPage(s, topSet, cancel, last);
        else
            s.newPage();
        // Cancelling leaves before page is raised, so the number returned is that of the last page
        // drawn on.
        if (cancel)
            break;
        if (!topSet)
            s.setCurrentY(m_marginTop);
        ++page;
        if (++freshPages > pageCap)
            throw TablePrintError(TablePrintError::kTooManyPages,
                                  QStringLiteral("la tabella non entra nelle pagine"));
    }
    fonts.restore();
    return page;
}

double clsTablePrint::CalcNumRowsPerPage(DrawSurface& s, bool bWithHeader,
                                         std::optional<bool> bWithFooter) {
    const bool withFooter = bWithFooter.value_or(m_hasFooter);
    // No restore() is needed here, because measure() ends with the surface's own font selected.
    FontSelector fonts(s);
    const Measures m = measure(s, fonts);
    double avail = s.scaleHeight() - m_marginBottom - m_marginTop;
    if (bWithHeader)
        avail -= m.hdrH * m_headerRows;
    if (withFooter)
        avail -= m.footH;
    // With 10000 left between the margins, a header block of 500, a footer of 300 and rows of 400,
    // this gives 9200 / 400 = 23. The result is negative when header and footer alone exceed the
    // page.
    return std::floor(avail / m.rowH);
}
