#pragma once

#include "workbook/cellrange.h"
#include "workbook/drawingobject.h"
#include "workbook/sheetcell.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// How a sheet goes onto paper. Margins are in inches, the file's unit.
struct PageSetup {
    bool landscape = false;
    int paperSize = 9; // the file's paper codes: 9 is A4, 1 is Letter
    int scale = 100;   // percent
    double leftMargin = 0.75;
    double rightMargin = 0.75;
    double topMargin = 1.0;
    double bottomMargin = 1.0;
    double headerMargin = 0.5;
    double footerMargin = 0.5;
    bool centerHorizontally = false;
    bool centerVertically = false;
    bool printGridlines = false;
    bool printHeadings = false;

    friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// A run of rows or columns, counted from 0, both ends included.
struct LineSpan {
    int first = 0;
    int last = 0;
    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// One sheet of a workbook: its cells and their formats, the sizes of its rows
// and columns, its view and how it prints. Rows and columns count from 0,
// within the limits of the file (65536 rows, 256 columns).
class Worksheet {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;

    struct ColumnInfo {
        int width = -1; // 1/256 of a character width; -1: the sheet's default
        bool hidden = false;
        friend bool operator==(const ColumnInfo&, const ColumnInfo&) = default;
    };
    struct RowInfo {
        int height = -1; // twips; -1: the sheet's default
        bool hidden = false;
        friend bool operator==(const RowInfo&, const RowInfo&) = default;
    };

    explicit Worksheet(QString name = QStringLiteral("Foglio1")) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    static bool validCell(int row, int column) {
        return row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns;
    }

    // The cell, or nullptr when it was never set.
    const SheetCell* cell(int row, int column) const;
    // The cell, created empty when missing. The place must be valid.
    SheetCell& cellAt(int row, int column);
    void setCell(int row, int column, SheetCell cell);
    void setValue(int row, int column, CellValue value);
    void clearCell(int row, int column);
    void clear(); // every cell, size, setting and view, as a new sheet

    // Cells in reading order: row by row, left to right. The key is
    // row * kMaxColumns + column.
    using CellMap = std::map<quint32, SheetCell>;
    const CellMap& cells() const { return m_cells; }
    // The cells taken out and put back whole: the edit history compares and
    // restores the rest of a sheet without copying its cells.
    CellMap takeCells() { return std::exchange(m_cells, CellMap()); }
    void putCells(CellMap cells) { m_cells = std::move(cells); }
    static quint32 key(int row, int column) { return quint32(row) * kMaxColumns + quint32(column); }
    static int rowOf(quint32 key) { return int(key / kMaxColumns); }
    static int columnOf(quint32 key) { return int(key % kMaxColumns); }

    // A cell centred across the selection spreads over the empty cells to its
    // right that are centred across too: the last column of that run (the
    // cell's own column when it does not spread).
    int centreAcrossLast(int row, int column) const;

    // The cells in use and those the drawing objects lie on: what prints
    // when no print area is set.
    std::optional<CellRange> printedRange() const;

    // The smallest block that holds every cell set; nothing for an empty sheet.
    std::optional<CellRange> usedRange() const;

    // Columns and rows that differ from the default.
    std::map<int, ColumnInfo> columns;
    std::map<int, RowInfo> rows;
    int columnWidth(int column) const; // 1/256 character, default applied
    void setColumnWidth(int column, int width);
    bool columnHidden(int column) const;
    void setColumnHidden(int column, bool hidden);
    // Twips: the row's own height, or the default grown to fit the
    // tallest font of its cells, as spreadsheet programs fit rows.
    int rowHeight(int row) const;
    // The height a font needs in a row of no height of its own.
    static int fittedHeight(const CellFont& font) { return font.height * 51 / 40; }
    void setRowHeight(int row, int height);
    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);

    int defaultColumnWidth = 8; // characters, the file's unit for it
    int defaultRowHeight = 255; // twips

    // Printing.
    QString pageHeader; // "&P" stands for the page number, "&&" for "&"
    QString pageFooter;
    std::optional<CellRange> printArea;
    std::optional<LineSpan> printTitleRows;
    std::optional<LineSpan> printTitleColumns;
    PageSetup page;
    std::set<int> rowBreaks; // a new page starts at each of these rows

    // Drawing objects, from the back to the front.
    std::vector<DrawingObject> objects;
    // Adds the object in front of the others with an id not yet used; the id.
    int addObject(DrawingObject object);
    DrawingObject* object(int id);
    const DrawingObject* object(int id) const;

    // View.
    int frozenRows = 0; // rows kept in view at the top
    int frozenColumns = 0;
    int zoom = 100; // percent
    bool showGridlines = true;
    bool protectedSheet = false;

    friend bool operator==(const Worksheet&, const Worksheet&) = default;

private:
    QString m_name;
    CellMap m_cells;
};
