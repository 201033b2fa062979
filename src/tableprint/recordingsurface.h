#pragma once

#include "tableprint/drawsurface.h"

#include <QList>
#include <QRectF>

class QPainter;

// A surface that keeps every call with its coordinates, page by page. Tests
// read what the table printer drew; the print preview keeps its pages in
// one and paints them at the screen's resolution (replay).
//
// Text heights are either fixed (every line of a font of p points is
// 20 x p twips, for tests that must not depend on the fonts installed) or
// real (as a device of this resolution measures them, the printer's).
class RecordingSurface : public DrawSurface {
public:
    enum class Metrics { Fixed, Real };

    struct Op {
        enum class Kind { Line, Box, Text, Picture };
        Kind kind = Kind::Line;
        int page = 0;   // from 0
        PixelRect rect; // Line: x1, y1 in left, top and x2, y2 in right, bottom
        QString text;
        int flags = 0;
        int spill = 0;     // Text: pixels the text may run beyond the sides
        QFont font;        // the font selected at the call
        int lineWidth = 1; // in 15-twip pixels, at the call
        QImage picture;
        QRectF area; // Picture: x, y, w, h in twips
    };

    // A page of the given size in twips; twipsPerPixel 15 is a screen at
    // 96 dpi, 1.2 a printer at 1200 dpi.
    RecordingSurface(double pageWidth, double pageHeight, double twipsPerPixel = 15,
                     Metrics metrics = Metrics::Fixed);

    QFont font() const override { return m_font; }
    void setFont(const QFont& font) override;
    double textHeight(const QString& text) override;
    double scaleWidth() const override { return m_width; }
    double scaleHeight() const override { return m_height; }
    double twipsPerPixelX() const override { return m_tpp; }
    double twipsPerPixelY() const override { return m_tpp; }
    void setLineWidth(int pixels) override { m_lineWidth = pixels; }
    void line(int x1, int y1, int x2, int y2) override;
    void box(const PixelRect& r) override;
    int drawText(const QString& text, const PixelRect& r, int flags, int spill = 0) override;
    void drawPicture(const QImage& picture, double x, double y, double w, double h) override;
    void newPage() override;

    // Forgets every page and starts again with one empty page.
    void clear();

    int pageCount() const { return m_pages; }
    const QList<Op>& ops() const { return m_ops; }
    QList<Op> ops(Op::Kind kind, int page = -1) const;
    // Texts drawn (not measured), in order; page -1: every page.
    QStringList texts(int page = -1) const;
    int fontSelections() const { return m_fontSelections; }
    int resolution() const { return int(1440 / m_tpp + 0.5); }

    // Paints page on painter, whose coordinates are this surface's device
    // pixels (the caller scales it), in black on whatever is below.
    void replay(QPainter& painter, int page) const;

private:
    double m_width;
    double m_height;
    double m_tpp;
    Metrics m_metrics;
    QFont m_font;
    int m_lineWidth = 1;
    int m_pages = 1;
    int m_fontSelections = 0;
    QList<Op> m_ops;
    QList<qsizetype> m_pageStart; // index of the first op of each page
};
