/*
 * Turns the table printer's drawing calls into painter calls on a paged device. The constructor
 * works out the twips per device dot in each direction, and text heights, page size, pen width and
 * pictures are converted with them; lines, boxes and text rectangles already arrive in dots. Font
 * and pen are kept in the painter itself, so a setting holds for the calls that follow.
 */
#include "tableprint/paintersurface.h"

#include "core/numrules.h"
#include "tableprint/tableprinterror.h"

#include <QPagedPaintDevice>
#include <QPainter>

PainterSurface::PainterSurface(QPainter& painter, QPagedPaintDevice& device)
    : m_painter(painter), m_device(device) {
    // At 1200 dots per inch this is 1.2 twips per dot, so a line one 15-twip pixel wide is 12.5
    // dots. A resolution of 0 counts as 1, which keeps the division defined.
    m_tppX = 1440.0 / std::max(1, device.logicalDpiX());
    m_tppY = 1440.0 / std::max(1, device.logicalDpiY());
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setPen(QPen(Qt::black, 1.0 * DrawSurface::kTwipsPerLinePixel / m_tppX));
}

QFont PainterSurface::font() const { return m_painter.font(); }

void PainterSurface::setFont(const QFont& font) { m_painter.setFont(font); }

double PainterSurface::textHeight(const QString& text) {
    return textmetrics::heightPixels(m_painter.font(), text, m_device.logicalDpiY()) * m_tppY;
}

double PainterSurface::scaleWidth() const { return m_device.width() * m_tppX; }

double PainterSurface::scaleHeight() const { return m_device.height() * m_tppY; }

void PainterSurface::setLineWidth(int pixels) {
    QPen pen = m_painter.pen();
    // A count of 0 or less gives a pen of width 0, which Qt draws one dot wide, not invisible.
    pen.setWidthF(std::max(0, pixels) * DrawSurface::kTwipsPerLinePixel / m_tppX);
    m_painter.setPen(pen);
}

void PainterSurface::line(int x1, int y1, int x2, int y2) {
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterSurface::box(const PixelRect& r) {
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

int PainterSurface::drawText(const QString& text, const PixelRect& r, int flags, int spill) {
    const QString t = textmetrics::normalizedBreaks(text);
    const int h = int(numrules::roundHalfEven(
        textmetrics::heightPixels(m_painter.font(), t, m_device.logicalDpiY())));
    if (flags & kCalcRect)
        return h;
    Qt::Alignment align = Qt::AlignLeft;
    // The low two bits hold the alignment; the mask drops the other flags, so 2048 + 1 still reads
    // as kCenter.
    if ((flags & 3) == kCenter)
        align = Qt::AlignHCenter;
    else if ((flags & 3) == kRight)
        align = Qt::AlignRight;
    const QRectF rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The clip must not outlast this text, or later lines and cells would be cut by it.
    m_painter.save();
    m_painter.setClipRect(rect.adjusted(-spill, 0, spill, 0), Qt::IntersectClip);
    // No mnemonic flag: "&" is drawn as it is. The box is as tall as the
    // text, so nothing is wrapped or moved by the painter.
    m_painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), std::max<double>(h, 1)),
                       int(align | Qt::AlignTop | Qt::TextDontClip), t);
    m_painter.restore();
    return h;
}

void PainterSurface::drawPicture(const QImage& picture, double x, double y, double w, double h) {
    if (picture.isNull() || w <= 0 || h <= 0)
        return;
    // Picture pixels per twip. A region smaller than the picture therefore crops it: half its
    // natural width takes the left half of its pixels.
    const double sx = picture.width() / pictureWidthTwips(picture);
    const double sy = picture.height() / pictureHeightTwips(picture);
    const QRectF source(0, 0, w * sx, h * sy);
    const QRectF target(x / m_tppX, y / m_tppY, w / m_tppX, h / m_tppY);
    m_painter.drawImage(target, picture, source);
}

void PainterSurface::newPage() {
    if (!m_device.newPage())
        throw TablePrintError(TablePrintError::kSurface,
                              QStringLiteral("impossibile iniziare una nuova pagina"));
}
