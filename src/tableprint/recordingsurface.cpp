/*
 * Each drawing call becomes an Op in one flat list, stamped with the page current at that moment,
 * while m_pageStart notes where each page begins in the list. replay() paints the slice between
 * two such starts; ops() and texts() filter by the stamp instead. The line width, and for text the
 * font, are copied into the op, so later changes leave recorded ops alone. Lines, boxes and text
 * are kept in device pixels, pictures in twips until replay() divides by m_tpp.
 */
#include "tableprint/recordingsurface.h"

#include "core/numrules.h"

#include <QPaintDevice>
#include <QPainter>

RecordingSurface::RecordingSurface(double pageWidth, double pageHeight, double twipsPerPixel,
                                   Metrics metrics)
    : m_width(pageWidth), m_height(pageHeight), m_tpp(twipsPerPixel > 0 ? twipsPerPixel : 15),
      m_metrics(metrics) {
    m_font.setPointSizeF(10);
    // Page 0 exists from the start, so m_pageStart holds one entry per page, empty pages included.
    m_pageStart.append(0);
}

void RecordingSurface::setFont(const QFont& font) {
    m_font = font;
    ++m_fontSelections;
}

double RecordingSurface::textHeight(const QString& text) {
    if (m_metrics == Metrics::Real)
        return textmetrics::heightPixels(m_font, text, resolution()) * m_tpp;
    // An empty text still counts as one line. At 10 points, two lines give 2 x 10 x 20 = 400
    // twips.
    const qsizetype lines = textmetrics::normalizedBreaks(text).count(u'\n') + 1;
    // A font sized in pixels reports -1 points; 10 stands in for it.
    const double points = m_font.pointSizeF() > 0 ? m_font.pointSizeF() : 10;
    return double(lines) * points * 20;
}

void RecordingSurface::line(int x1, int y1, int x2, int y2) {
    Op op;
    op.kind = Op::Kind::Line;
    op.page = m_pages - 1;
    op.rect = {x1, y1, x2, y2};
    op.lineWidth = m_lineWidth;
    m_ops.append(op);
}

void RecordingSurface::box(const PixelRect& r) {
    Op op;
    op.kind = Op::Kind::Box;
    op.page = m_pages - 1;
    op.rect = r;
    op.lineWidth = m_lineWidth;
    m_ops.append(op);
}

int RecordingSurface::drawText(const QString& text, const PixelRect& r, int flags, int spill) {
    // Measured before the flag is tested, so measuring and drawing return the same height: 400
    // twips at 15 per pixel give 27.
    const int h = int(numrules::roundHalfEven(textHeight(text) / m_tpp));
    if (flags & kCalcRect)
        return h;
    Op op;
    op.kind = Op::Kind::Text;
    op.page = m_pages - 1;
    op.rect = r;
    op.text = text;
    op.flags = flags;
    op.spill = spill;
    op.font = m_font;
    op.lineWidth = m_lineWidth;
    m_ops.append(op);
    return h;
}

void RecordingSurface::drawPicture(const QImage& picture, double x, double y, double w, double h) {
    Op op;
    op.kind = Op::Kind::Picture;
    op.page = m_pages - 1;
    op.picture = picture;
    op.area = QRectF(x, y, w, h);
    m_ops.append(op);
}

void RecordingSurface::newPage() {
    ++m_pages;
    m_pageStart.append(m_ops.size());
}

// The selected font, the line width and fontSelections() carry over.
void RecordingSurface::clear() {
    m_ops.clear();
    m_pageStart = {0};
    m_pages = 1;
    setCurrentY(0);
}

QList<RecordingSurface::Op> RecordingSurface::ops(Op::Kind kind, int page) const {
    QList<Op> out;
    for (const Op& op : m_ops)
        if (op.kind == kind && (page < 0 || op.page == page))
            out.append(op);
    return out;
}

QStringList RecordingSurface::texts(int page) const {
    QStringList out;
    for (const Op& op : ops(Op::Kind::Text, page))
        out.append(op.text);
    return out;
}

void RecordingSurface::replay(QPainter& painter, int page) const {
    if (page < 0 || page >= m_pages)
        return;
    // The last page has no following start, so it runs to the end of the list.
    const qsizetype end = page + 1 < m_pageStart.size() ? m_pageStart[page + 1] : m_ops.size();
    const int deviceDpi = painter.device() ? std::max(1, painter.device()->logicalDpiY()) : 96;
    // Fonts were measured at this surface's resolution; at another device's
    // the same points would come out in other pixels.
    const double fontScale = double(resolution()) / deviceDpi;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = m_pageStart[page]; i < end; ++i) {
        const Op& op = m_ops[i];
        // From 15-twip pixels to device pixels: width 1 at 1.2 twips per pixel is a 12.5 pixel
        // pen.
        QPen pen(Qt::black, op.lineWidth * DrawSurface::kTwipsPerLinePixel / m_tpp);
        painter.setPen(pen);
        const PixelRect& r = op.rect;
        switch (op.kind) {
        case Op::Kind::Line:
            painter.drawLine(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
            break;
        case Op::Kind::Box:
            painter.drawRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
            break;
        case Op::Kind::Text: {
            QFont f = op.font;
            // Recorded at 1200 dpi and painted at 96, a 10 point font becomes 125 points, which
            // covers the same 166.7 pixels. A font sized in pixels needs no scaling.
            if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() * fontScale);
            painter.setFont(f);
            Qt::Alignment align = Qt::AlignLeft;
            if ((op.flags & 3) == kCenter)
                align = Qt::AlignHCenter;
            else if ((op.flags & 3) == kRight)
                align = Qt::AlignRight;
            const QRectF rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
            painter.save();
            // The spill widens the sides only; top and bottom still cut the text. Intersecting
            // keeps the caller's own clip, and the inner save and restore stop this one from
            // reaching the next op.
            painter.setClipRect(rect.adjusted(-op.spill, 0, op.spill, 0), Qt::IntersectClip);
            // The tall rectangle lets every line be laid out from the top; the clip, not the
            // layout, ends the text.
            painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), 1e6),
                             int(align | Qt::AlignTop | Qt::TextDontClip),
                             textmetrics::normalizedBreaks(op.text));
            painter.restore();
            break;
        }
        case Op::Kind::Picture: {
            const QImage& p = op.picture;
            // Picture pixels per twip of natural size. The area crops rather than squeezes: a 96
            // dpi picture 200 pixels wide measures 3000 twips, and an area 1500 wide shows its
            // left 100 pixels.
            const double sx = p.width() / pictureWidthTwips(p);
            const double sy = p.height() / pictureHeightTwips(p);
            painter.drawImage(QRectF(op.area.x() / m_tpp, op.area.y() / m_tpp,
                                     op.area.width() / m_tpp, op.area.height() / m_tpp),
                              p, QRectF(0, 0, op.area.width() * sx, op.area.height() * sy));
            break;
        }
        }
    }
    painter.restore();
}
