#pragma once

#include "tableprint/tableref.h"

#include <QString>

// A rectangle of whole device pixels, edges included as given: right and
// bottom are the coordinates of the far edges, as the text call takes them.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// DESIGN: what the table printer draws on: the printer, a PDF file, the
// preview's pages, or a recording for tests. Lengths are in twips (1/1440
// inch) except where a call says device pixels; every conversion to pixels
// rounds halves to even. Cell outlines and lines are drawn on whole device
// pixels so that they meet on every page; a line width is counted in
// "pixels" of 15 twips on every surface, so paper looks like the preview.
// Text is drawn unwrapped, clipped to its rectangle, "&" shown as it is.
class DrawSurface {
public:
    // Flags of drawText, as the table printer's alignments use them.
    static constexpr int kLeft = 0;
    static constexpr int kCenter = 1;
    static constexpr int kRight = 2;
    static constexpr int kCalcRect = 1024; // measure only: nothing is drawn
    static constexpr int kNoPrefix = 2048; // "&" is a character, not a mnemonic mark

    static constexpr double kTwipsPerLinePixel = 15;

    virtual ~DrawSurface() = default;

    virtual QFont font() const = 0;
    virtual void setFont(const QFont& font) = 0;
    // The height of text in the current font, every line of it, in twips. An
    // empty text is one line high.
    virtual double textHeight(const QString& text) = 0;

    // The page: its height is the bottom of the usable area.
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;

    double currentY() const { return m_currentY; }
    void setCurrentY(double y) { m_currentY = y; }

    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
    int pixelsX(double twips) const;
    int pixelsY(double twips) const;
    double twipsX(double pixels) const { return pixels * twipsPerPixelX(); }
    double twipsY(double pixels) const { return pixels * twipsPerPixelY(); }

    // Width of the lines and outlines that follow, in 15-twip pixels.
    virtual void setLineWidth(int pixels) = 0;
    // A line and a box outline (never filled), in device pixels.
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void box(const PixelRect& r) = 0;
    // Draws text at the top of r with one of kLeft/kCenter/kRight (plus
    // kNoPrefix); with kCalcRect only measures. Returns the text's height in
    // device pixels. The text is clipped at spill pixels beyond r's sides
    // (the cell's outline around its inner rectangle).
    virtual int drawText(const QString& text, const PixelRect& r, int flags, int spill = 0) = 0;
    // The region w x h twips from the picture's top-left corner, at its
    // natural size, with its top-left corner at x, y.
    virtual void drawPicture(const QImage& picture, double x, double y, double w, double h) = 0;

    // Ends the page and starts a fresh one; throws TablePrintError when the
    // device cannot.
    virtual void newPage() = 0;

private:
    double m_currentY = 0;
};

// Text heights measured as a device of the given resolution sees them, the
// same for the printer and for the preview of its pages.
namespace textmetrics {
// Line breaks written as CR LF, CR or LF, as one LF.
QString normalizedBreaks(const QString& text);
// The height of text in font at dpi, in device pixels: one line for an
// empty text.
double heightPixels(const QFont& font, const QString& text, int dpi);
} // namespace textmetrics
