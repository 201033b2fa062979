#pragma once

#include "tableprint/drawsurface.h"

class QPainter;
class QPagedPaintDevice;

// The table printer's surface over a painter on a paged device: a PDF
// writer or a printer. The whole sheet is the page (the device draws from
// the paper's edge); device pixels are the device's own dots.
class PainterSurface : public DrawSurface {
public:
    // painter is active on device; both outlive the surface.
    PainterSurface(QPainter& painter, QPagedPaintDevice& device);

    QFont font() const override;
    void setFont(const QFont& font) override;
    double textHeight(const QString& text) override;
    double scaleWidth() const override;
    double scaleHeight() const override;
    double twipsPerPixelX() const override { return m_tppX; }
    double twipsPerPixelY() const override { return m_tppY; }
    void setLineWidth(int pixels) override;
    void line(int x1, int y1, int x2, int y2) override;
    void box(const PixelRect& r) override;
    int drawText(const QString& text, const PixelRect& r, int flags, int spill = 0) override;
    void drawPicture(const QImage& picture, double x, double y, double w, double h) override;
    void newPage() override;

private:
    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    double m_tppX = 1;
    double m_tppY = 1;
};
