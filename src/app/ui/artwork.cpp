/*
 * Paints two pictures into new pixmaps with QPainter. Shapes are placed by fractions of the
 * requested size, so one drawing serves a small icon and a large panel alike; only most line
 * widths are fixed in pixels.
 */
#include "app/ui/artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace artwork {

QPixmap testSheet(const QSize& size) {
    QPixmap pm(size);
    pm.fill(QColor(230, 240, 255));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    const QRectF sheet(w * 0.08, h * 0.08, w * 0.84, h * 0.84);
    p.setPen(QPen(QColor(40, 60, 120), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    const int rows = 3;
    for (int r = 0; r < rows; ++r) {
        // The centre of row r: with three rows they fall at 1/6, 1/2 and 5/6 of the sheet's
        // height.
        const double y = sheet.top() + sheet.height() * (r + 0.5) / rows;
        // Half a row's height, so a sheet 84 high has rows of 28 and boxes of 14, with a gap of 14
        // between boxes.
        const double box = sheet.height() / (rows * 2.0);
        const QRectF b(sheet.left() + box * 0.6, y - box / 2, box, box);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 60, 120), 1));
        p.drawRect(b);
        p.setPen(QPen(QColor(120, 120, 140), 1.5));
        p.drawLine(QPointF(b.right() + box * 0.6, y), QPointF(sheet.right() - box * 0.6, y));
        // The middle row stays without a tick.
        if (r != 1) {
            p.setPen(QPen(QColor(0, 140, 60), 2));
            p.drawLine(QPointF(b.left() + box * 0.15, y), QPointF(b.center().x(), b.bottom()));
            p.drawLine(QPointF(b.center().x(), b.bottom()),
                       QPointF(b.right() + box * 0.2, b.top()));
        }
    }
    return pm;
}

QPixmap logo(const QSize& size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel leaves room for the outer half of the 2-pixel outline, which would
    // otherwise be cut at the edges.
    const QRectF r(1, 1, size.width() - 2, size.height() - 2);
    QRadialGradient g(r.center(), r.width() / 2);
    g.setColorAt(0, QColor(255, 230, 120));
    g.setColorAt(1, QColor(220, 60, 40));
    p.setBrush(g);
    p.setPen(QPen(QColor(120, 20, 20), 2));
    p.drawEllipse(r);
    QPainterPath tick;
    tick.moveTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.52);
    tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.72);
    tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.30);
    p.setPen(
        QPen(Qt::white, qMax(2.0, r.width() / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return pm;
}

} // namespace artwork
