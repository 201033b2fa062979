#pragma once

#include <QRectF>
#include <QStringList>
#include <functional>
#include <vector>

class QPainter;
struct DrawingObject;

// Draws a drawing object in its box, on the screen or on paper: the same
// lines, fills, captions and chart bars on both. The chart's numbers and
// the list's first entry come from the caller, who knows the cells.
namespace drawingpainter {

struct Content {
    std::vector<double> values; // a chart's numbers, in reading order
    QStringList labels;         // a drop-down list's entries
};

void paint(QPainter& p, const DrawingObject& o, const QRectF& box, const Content& content);

// The polygon's points, or a line's two ends, in the box.
std::vector<QPointF> outline(const DrawingObject& o, const QRectF& box);

} // namespace drawingpainter
