/*
 * Draws one drawing object into a given box with a QPainter, choosing the shape by the object's
 * kind. The pen and brush are first set from the object's own colours; charts and form controls
 * then replace them with fixed ones. Lines and polygons take their points from the outline
 * function, while charts and drop-downs also need the values or labels handed in as content.
 * Painter state is saved at the start and restored at the end, so the helpers may change font, pen
 * and brush freely.
 */
#include "sheet/drawingpainter.h"

#include "workbook/drawingobject.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace drawingpainter {

// Polygon points are fractions of the box, so (0.5, 1) lands at the middle of its bottom edge. Any
// other kind gives exactly two ends, which the line case relies on. A box alone cannot tell which
// diagonal is meant, so the flips do: with flipV only, the line runs from bottom left to top
// right.
std::vector<QPointF> outline(const DrawingObject& o, const QRectF& box) {
    std::vector<QPointF> pts;
    if (o.kind == DrawingObject::Polygon) {
        for (const QPointF& p : o.points)
            pts.emplace_back(box.left() + p.x() * box.width(), box.top() + p.y() * box.height());
        return pts;
    }
    const double x1 = o.flipH ? box.right() : box.left();
    const double x2 = o.flipH ? box.left() : box.right();
    const double y1 = o.flipV ? box.bottom() : box.top();
    const double y2 = o.flipV ? box.top() : box.bottom();
    pts.emplace_back(x1, y1);
    pts.emplace_back(x2, y2);
    return pts;
}

namespace {

void caption(QPainter& p, const QRectF& r, const QString& text, int flags) {
    QFont f = p.font();
    // In the painter's own units, so that paper and screen agree.
    f.setPixelSize(std::clamp(int(r.height() * 0.6), 4, 13));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, flags | Qt::TextSingleLine, text);
}

void chart(QPainter& p, const QRectF& box, const std::vector<double>& values) {
    const QRectF plot = box.adjusted(box.width() * 0.08, box.height() * 0.08, -box.width() * 0.05,
                                     -box.height() * 0.1);
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    if (values.empty()) {
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
        return;
    }
    // Both limits start at 0, so the zero line is always inside the plot, even when all values
    // share a sign.
    double hi = 0;
    double lo = 0;
    for (double v : values) {
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    // Only all-zero values get here; the range of 1 avoids dividing by zero below.
    if (hi == lo)
        hi = lo + 1;
    // With values 10 and -5, zero lies a third of the way up the plot.
    const double zeroY = plot.bottom() - (0 - lo) / (hi - lo) * plot.height();
    p.drawLine(QPointF(plot.left(), zeroY), QPointF(plot.right(), zeroY));
    const double slot = plot.width() / double(values.size());
    static const QColor colours[] = {QColor(0x2A, 0x62, 0xB8), QColor(0xC8, 0x28, 0x28),
                                     QColor(0x2E, 0x8B, 0x3A), QColor(0xE0, 0x9A, 0x20)};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double y = plot.bottom() - (values[i] - lo) / (hi - lo) * plot.height();
        // Each bar fills the middle 60% of its slot. Taking the smaller y and the absolute height
        // lets a negative value hang below the zero line with a valid rectangle.
        QRectF bar(plot.left() + slot * (double(i) + 0.2), std::min(y, zeroY), slot * 0.6,
                   std::abs(zeroY - y));
        p.fillRect(bar, colours[i % 4]);
    }
}

} // namespace

void paint(QPainter& p, const DrawingObject& o, const QRectF& box, const Content& content) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(o.lineColor.isValid() ? o.lineColor : QColor(Qt::black), std::max(0, o.lineWidth));
    // The width scales with the painter's transform, except that Qt draws a width of 0 as a
    // hairline at any scale.
    pen.setCosmetic(false);
    p.setPen(pen);
    p.setBrush(o.fillColor.isValid() && o.filled() ? QBrush(o.fillColor) : Qt::NoBrush);
    switch (o.kind) {
    case DrawingObject::Line: {
        const auto ends = outline(o, box);
        p.drawLine(ends[0], ends[1]);
        break;
    }
    case DrawingObject::Rectangle:
        p.drawRect(box);
        break;
    case DrawingObject::Oval:
        p.drawEllipse(box);
        break;
    case DrawingObject::Arc: {
        // A quarter of an ellipse whose centre is a corner of the box: the
        // bottom left one, or the one the flips give.
        const double w = box.width();
        const double h = box.height();
        const QRectF e(o.flipH ? box.left() : box.left() - w, o.flipV ? box.top() - h : box.top(),
                       2 * w, 2 * h);
        // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree. Unflipped,
        // the arc runs from the box's bottom right corner to its top left one.
        const int from = o.flipH ? (o.flipV ? 180 : 90) : (o.flipV ? 270 : 0);
        p.drawArc(e, from * 16, 90 * 16);
        break;
    }
    case DrawingObject::Polygon: {
        const auto pts = outline(o, box);
        // A polygon without points gives an empty outline and draws nothing.
        if (!pts.empty())
            p.drawPolygon(pts.data(), int(pts.size()));
        break;
    }
    case DrawingObject::Chart:
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(o.fillColor.isValid() ? QBrush(o.fillColor) : QBrush(Qt::white));
        p.drawRect(box);
        chart(p, box, content.values);
        break;
    case DrawingObject::Button:
        p.setPen(QPen(Qt::darkGray, 0));
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRoundedRect(box, 2, 2);
        caption(p, box, o.text, Qt::AlignCenter);
        break;
    case DrawingObject::CheckBox: {
        const double s = std::min(box.height() * 0.7, 10.0);
        const QRectF tick(box.left() + 2, box.center().y() - s / 2, s, s);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::white);
        p.drawRect(tick);
        if (o.checked) {
            p.drawLine(tick.topLeft() + QPointF(s * 0.2, s * 0.5),
                       tick.topLeft() + QPointF(s * 0.45, s * 0.8));
            p.drawLine(tick.topLeft() + QPointF(s * 0.45, s * 0.8),
                       tick.topLeft() + QPointF(s * 0.85, s * 0.2));
        }
        // The text starts 3 units past the tick box, which is itself inset by 2.
        caption(p, box.adjusted(s + 5, 0, 0, 0), o.text, Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case DrawingObject::DropDown: {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::white);
        p.drawRect(box);
        const double b = std::min(box.height(), 14.0);
        const QRectF arrow(box.right() - b, box.top(), b, box.height());
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRect(arrow);
        p.setBrush(Qt::black);
        const QPointF c = arrow.center();
        const QPointF tri[] = {c + QPointF(-b * 0.25, -b * 0.1), c + QPointF(b * 0.25, -b * 0.1),
                               c + QPointF(0, b * 0.2)};
        p.drawPolygon(tri, 3);
        if (!content.labels.isEmpty())
            caption(p, box.adjusted(3, 0, -b, 0), content.labels.first(),
                    Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    default:
        break;
    }
    p.restore();
}

} // namespace drawingpainter
