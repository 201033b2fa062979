#pragma once

#include "workbook/cellrange.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

// A drawing object of a sheet: a shape, a form control or a chart, lying
// over the cells. Its corners are kept in cells (a column or row index from
// 0 plus the part of that cell), so it stays on its cells at any zoom and
// on paper, as the file's anchors keep it.
struct DrawingObject {
    // The kinds, numbered as the drawing modes that draw them.
    enum Kind : int {
        Line = 1,
        Rectangle = 2,
        Oval = 3,
        Arc = 4,
        Chart = 5,
        Button = 7,
        Polygon = 8,
        CheckBox = 9,
        DropDown = 10,
    };

    int id = 0;
    int kind = Rectangle;
    double left = 0; // columns
    double top = 0;  // rows
    double right = 1;
    double bottom = 1;
    // A line or an arc drawn towards the left (up): its ends are the
    // other corners of the box.
    bool flipH = false;
    bool flipV = false;
    // A polygon's points, as parts (0 to 1) of its box.
    std::vector<QPointF> points;
    QString text; // a button's or check box's caption
    bool checked = false;
    QColor lineColor = QColor(Qt::black);
    QColor fillColor;  // invalid: not filled
    int lineWidth = 1; // points
    // The cells a chart shows (a drop-down list lists).
    std::optional<CellRange> source;

    static bool validKind(int kind) {
        return kind == Line || kind == Rectangle || kind == Oval || kind == Arc || kind == Chart ||
               kind == Button || kind == Polygon || kind == CheckBox || kind == DropDown;
    }
    // Shapes that have a fill.
    bool filled() const {
        return kind == Rectangle || kind == Oval || kind == Polygon || kind == Chart;
    }

    friend bool operator==(const DrawingObject&, const DrawingObject&) = default;
};
