/*
 * Turns a button key into a QIcon without loading any image file. icon() asks render() for one
 * pixmap per size, render() sets up a scaled painter, and draw() compares the key with a chain of
 * names and paints the matching picture in grid units. The helpers page(), text() and lines()
 * change the painter's pen, and page() its brush too, without restoring them. Inside a branch the
 * order of calls therefore matters: what is set before a helper may be gone after it, and later
 * shapes paint over earlier ones.
 */
#include "sheet/ui/toolbaricons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace toolbaricons {

namespace {

// Everything is drawn on a 32 x 32 grid and scaled to the size asked.
const QColor kInk(0x30, 0x30, 0x30);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x2A, 0x62, 0xB8);
const QColor kRed(0xC8, 0x28, 0x28);
const QColor kYellow(0xF0, 0xC0, 0x30);
const QColor kGreen(0x2E, 0x8B, 0x3A);

// A sheet of paper with its top right corner folded. The outline cuts 7 units off the corner and
// the two lines at the end draw the fold: for New, with right edge 26 and top 2, the cut runs from
// (19, 2) to (26, 9). The ink pen and paper brush stay set for the caller.
void page(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kInk, 2));
    p.setBrush(kPaper);
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 7, r.top());
    path.lineTo(r.right(), r.top() + 7);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 7, r.top()), QPointF(r.right() - 7, r.top() + 7));
    p.drawLine(QPointF(r.right() - 7, r.top() + 7), QPointF(r.right(), r.top() + 7));
}

// Centres the string in r. The pixel size counts grid units because the painter is already scaled,
// so size 24 comes out 12 pixels high in the 16 pixel icon. The pen is left in the text colour,
// while the brush is untouched.
void text(QPainter& p, const QRectF& r, const QString& s, int size, bool bold = true,
          bool italic = false, bool underline = false, const QColor& color = kInk) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, s);
}

// Flat caps keep each line exactly as long as its width, so the ends line up at the margins, x 4
// and x 28.
void lines(QPainter& p, int align) {
    // Text lines of a paragraph: 0 left, 1 centre, 2 right, 3 across.
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::FlatCap));
    const int widths[] = {24, 16, 24, 16, 20};
    for (int i = 0; i < 5; ++i) {
        // Across uses its own shorter widths, 16 and 12 in turn, centred on x 16. The first line
        // then runs from 8 to 24, clear of the end marks at 2 and 30.
        const int w = align == 3 ? (i % 2 ? 12 : 16) : widths[i];
        const double y = 5 + i * 5.5;
        double x = 4;
        if (align == 1 || align == 3)
            x = 16 - w / 2.0;
        else if (align == 2)
            x = 28 - w;
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
    // The bracket below the text marks the span centred over. Its bar at y 30 lies just under the
    // last text line, which is at 5 + 4 * 5.5 = 27.
    if (align == 3) {
        p.setPen(QPen(kBlue, 2));
        p.drawLine(QPointF(2, 30), QPointF(30, 30));
        p.drawLine(QPointF(2, 27), QPointF(2, 31));
        p.drawLine(QPointF(30, 27), QPointF(30, 31));
    }
}

// Expects a fresh painter: branches such as Rectangle and Oval set no brush and come out as
// outlines only because a new painter has none. Keys must match exactly, case included; with no
// match nothing is painted and the pixmap stays transparent.
void draw(QPainter& p, const QString& key) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The pen for every branch that sets none of its own before drawing.
    p.setPen(ink);
    if (key == QLatin1String("New")) {
        page(p, QRectF(6, 2, 20, 28));
    } else if (key == QLatin1String("Open")) {
        p.setBrush(kYellow);
        p.drawRect(QRectF(2, 8, 24, 20));
        p.drawRect(QRectF(2, 5, 10, 3));
        p.setBrush(QColor(0xF8, 0xDC, 0x78));
        // The front of the folder leans to the right and is drawn last, so that it covers the
        // lower part of the back.
        QPolygonF flap({QPointF(7, 14), QPointF(30, 14), QPointF(26, 28), QPointF(2, 28)});
        p.drawPolygon(flap);
    } else if (key == QLatin1String("Save")) {
        p.setBrush(kBlue);
        p.drawRect(QRectF(3, 3, 26, 26));
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 3, 16, 10));
        p.setBrush(QColor(0xD0, 0xD0, 0xD0));
        p.drawRect(QRectF(8, 18, 16, 11));
    } else if (key == QLatin1String("Print")) {
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 2, 14, 10));
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        // The body comes between the two sheets: it covers the foot of the one going in, and the
        // one coming out is then painted over its lower edge.
        p.drawRoundedRect(QRectF(2, 11, 28, 13), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 20, 16, 10));
        p.setPen(kGreen);
        p.drawPoint(QPointF(25, 15));
    } else if (key == QLatin1String("Preview")) {
        page(p, QRectF(3, 2, 18, 26));
        p.setBrush(QColor(0xE0, 0xF0, 0xFF));
        // Still outlined with the pen page() left behind. The handle below starts at (22.5, 22.5),
        // just outside the lens outline's centre line, which crosses the diagonal at 18 + 6 *
        // 0.707, about 22.2.
        p.drawEllipse(QPointF(18, 18), 6, 6);
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22.5, 22.5), QPointF(29, 29));
    } else if (key == QLatin1String("Cut")) {
        p.drawLine(QPointF(9, 3), QPointF(21, 21));
        p.drawLine(QPointF(23, 3), QPointF(11, 21));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kRed, 2));
        p.drawEllipse(QPointF(9, 25), 5, 5);
        p.drawEllipse(QPointF(23, 25), 5, 5);
    } else if (key == QLatin1String("Copy")) {
        page(p, QRectF(3, 2, 16, 20));
        // The paper fill of the second page hides the corner of the first, which makes it look as
        // if it lay on top.
        page(p, QRectF(13, 10, 16, 20));
    } else if (key == QLatin1String("Paste")) {
        p.setBrush(QColor(0xB0, 0x80, 0x50));
        p.drawRoundedRect(QRectF(3, 5, 20, 25), 2, 2);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(QRectF(8, 2, 10, 6));
        page(p, QRectF(14, 12, 15, 18));
    } else if (key == QLatin1String("Undo") || key == QLatin1String("Redo")) {
        // A curved arrow turning back (undo) or on (redo).
        const bool back = key == QLatin1String("Undo");
        p.save();
        // Redo is the undo arrow mirrored: each x becomes 32 - x, so the arrow tip at 3 lands on
        // 29. The translation has to come before the scale, or the picture would fall outside the
        // grid. save() and restore() confine the flip to this branch.
        if (!back) {
            p.translate(32, 0);
            p.scale(-1, 1);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
        QPainterPath arc;
        arc.moveTo(8, 12);
        arc.cubicTo(QPointF(20, 4), QPointF(32, 14), QPointF(22, 26));
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(14, 8), QPointF(6, 17)}));
        p.restore();
    } else if (key == QLatin1String("Painter")) {
        p.setBrush(kYellow);
        p.drawRect(QRectF(4, 3, 22, 9));
        p.setBrush(Qt::NoBrush);
        // The bent arm leaves the right edge of the head at x 26 and ends at (15, 19), the middle
        // of the top of the grip drawn next.
        p.drawPolyline(QPolygonF(
            {QPointF(26, 7), QPointF(29, 7), QPointF(29, 15), QPointF(15, 15), QPointF(15, 19)}));
        p.setBrush(kInk);
        p.drawRect(QRectF(12, 19, 6, 11));
    } else if (key == QLatin1String("Draw")) {
        p.setBrush(QColor(0x9C, 0xC8, 0xF0));
        p.drawRect(QRectF(3, 3, 15, 13));
        p.setBrush(QColor(0xF4, 0xA0, 0x60));
        p.drawEllipse(QRectF(12, 12, 17, 17));
        p.drawLine(QPointF(3, 29), QPointF(11, 20));
    } else if (key == QLatin1String("Spell")) {
        text(p, QRectF(0, 0, 32, 18), QStringLiteral("ABC"), 12);
        // Set after text(), which has replaced the pen.
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 23), QPointF(14, 29), QPointF(27, 18)}));
    } else if (key == QLatin1String("Sum")) {
        text(p, QRectF(0, 0, 32, 32), QString(QChar(0x03A3)), 28);
    } else if (key == QLatin1String("SortA") || key == QLatin1String("SortD")) {
        // Only the letters change places: A above Z for SortA, Z above A for SortD. The arrow
        // points down in both.
        const bool up = key == QLatin1String("SortA");
        text(p, QRectF(0, 0, 18, 16), up ? QStringLiteral("A") : QStringLiteral("Z"), 14);
        text(p, QRectF(0, 16, 18, 16), up ? QStringLiteral("Z") : QStringLiteral("A"), 14);
        p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(24, 4), QPointF(24, 28));
        p.drawPolyline(QPolygonF({QPointF(19, 23), QPointF(24, 28), QPointF(29, 23)}));
    } else if (key == QLatin1String("Bold")) {
        // The letter shown is G, not the initial of the key; Italics and Underline likewise show C
        // and S.
        text(p, QRectF(0, 0, 32, 32), QStringLiteral("G"), 24, true);
    } else if (key == QLatin1String("Italics")) {
        text(p, QRectF(0, 0, 32, 32), QStringLiteral("C"), 24, true, true);
    } else if (key == QLatin1String("Underline")) {
        text(p, QRectF(0, 0, 32, 28), QStringLiteral("S"), 22, true, false);
        // The underline is a drawn line, not the font's own, so its place and thickness do not
        // depend on the font. The text box stops at 28 to keep the letter above it.
        p.setPen(QPen(kInk, 2.5));
        p.drawLine(QPointF(8, 29), QPointF(24, 29));
    } else if (key == QLatin1String("Color")) {
        text(p, QRectF(0, 0, 32, 26), QStringLiteral("A"), 22);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(3, 25, 26, 6));
    } else if (key == QLatin1String("Left")) {
        lines(p, 0);
    } else if (key == QLatin1String("Center")) {
        lines(p, 1);
    } else if (key == QLatin1String("Right")) {
        lines(p, 2);
    } else if (key == QLatin1String("Across")) {
        lines(p, 3);
    } else if (key == QLatin1String("Fixed")) {
        text(p, QRectF(0, 0, 32, 32), QStringLiteral(".00"), 14);
    } else if (key == QLatin1String("Currency")) {
        text(p, QRectF(0, 0, 32, 32), QString(QChar(0x20AC)), 24, true, false, false, kGreen);
    } else if (key == QLatin1String("Percent")) {
        text(p, QRectF(0, 0, 32, 32), QStringLiteral("%"), 24);
    } else if (key == QLatin1String("Fraction")) {
        text(p, QRectF(0, 0, 32, 32), QString(QChar(0x00BD)), 26);
    } else if (key == QLatin1String("Date_time")) {
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.drawLine(QPointF(16, 16), QPointF(16, 7));
        p.drawLine(QPointF(16, 16), QPointF(23, 19));
    } else if (key == QLatin1String("PointEdit")) {
        QPolygonF poly({QPointF(4, 26), QPointF(9, 5), QPointF(27, 9), QPointF(22, 27)});
        p.setBrush(QColor(0xE8, 0xE8, 0xE8));
        p.drawPolygon(poly);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // A 6 x 6 handle centred on each corner; the one for (4, 26) covers x 1 to 7 and y 23 to
        // 29.
        for (const QPointF& pt : poly)
            p.drawRect(QRectF(pt.x() - 3, pt.y() - 3, 6, 6));
    } else if (key == QLatin1String("Line")) {
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 28), QPointF(28, 4));
    } else if (key == QLatin1String("Rectangle")) {
        p.drawRect(QRectF(4, 7, 24, 18));
    } else if (key == QLatin1String("Oval")) {
        p.drawEllipse(QRectF(3, 7, 26, 18));
    } else if (key == QLatin1String("Arc")) {
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. This is
        // the top left quarter of a circle with centre (28, 28) and radius 24, running from (28,
        // 4) to (4, 28); the rest of the rectangle lies partly off the grid, which does no harm.
        p.drawArc(QRectF(4, 4, 48, 48), 90 * 16, 90 * 16);
    } else if (key == QLatin1String("Polygon")) {
        p.drawPolygon(QPolygonF(
            {QPointF(4, 26), QPointF(9, 5), QPointF(20, 12), QPointF(28, 4), QPointF(24, 28)}));
    } else if (key == QLatin1String("Button")) {
        p.setBrush(QColor(0xDC, 0xDC, 0xDC));
        p.drawRoundedRect(QRectF(2, 8, 28, 16), 3, 3);
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(9, 16), QPointF(23, 16));
    } else if (key == QLatin1String("Checkbox")) {
        p.setBrush(kPaper);
        p.drawRect(QRectF(5, 5, 22, 22));
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(14, 22), QPointF(23, 10)}));
    } else if (key == QLatin1String("Listbox")) {
        p.setBrush(kPaper);
        p.drawRect(QRectF(2, 9, 28, 14));
        p.setBrush(QColor(0xDC, 0xDC, 0xDC));
        // Covers the right end of the box, from x 20 to 30, as the button that holds the arrow.
        p.drawRect(QRectF(20, 9, 10, 14));
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF({QPointF(22, 14), QPointF(28, 14), QPointF(25, 18)}));
    } else if (key == QLatin1String("Chart")) {
        p.drawLine(QPointF(3, 3), QPointF(3, 29));
        p.drawLine(QPointF(3, 29), QPointF(29, 29));
        p.setPen(Qt::NoPen);
        const QColor bars[] = {kBlue, kRed, kGreen};
        const int heights[] = {12, 20, 8};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bars[i]);
            // y grows downwards, so the top is 28 less the height: the first bar, 12 high, starts
            // at 16. All the bars end at 28, on the upper edge of the axis line.
            p.drawRect(QRectF(7 + i * 7.5, 28 - heights[i], 6, heights[i]));
        }
    }
}

QPixmap render(const QString& key, int size) {
    QPixmap pm(size, size);
    // A new pixmap has undefined contents, so it must be filled before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The divisor is a double on purpose of the arithmetic: 24 / 32 in integers would be 0 and
    // nothing would show. At size 16 the factor is 0.5, so a pen 2 units wide gives a line of 1
    // pixel.
    p.scale(size / 32.0, size / 32.0);
    draw(p, key);
    return pm;
}

} // namespace

// Needs a running QGuiApplication, as QPixmap does. Each size is drawn afresh rather than shrunk
// from the largest, and each call paints all of them again, since nothing is cached. An unknown
// key still yields an icon holding transparent pixmaps, so isNull() does not reveal it.
QIcon icon(const QString& key) {
    QIcon i;
    for (int size : {16, 24, 32})
        i.addPixmap(render(key, size));
    return i;
}

} // namespace toolbaricons
