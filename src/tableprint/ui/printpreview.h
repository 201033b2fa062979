#pragma once

#include <QAbstractScrollArea>

class RecordingSurface;

// The preview of a printout: its pages one under another, each the size of
// the paper, separated by a grey line, drawn from their recordings at the
// screen's resolution (sharp at any zoom and on high-resolution screens).
// It scrolls with the bars, the wheel, the arrow keys and PgUp/PgDn, one
// step being 120 twips and a large step 15 of them. Resizing and scrolling
// only move the view. The zoom fits the page's width or shows it at 100 %
// (Ctrl+1, Ctrl+0, or the context menu).
class PrintPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Zoom { FitWidth, Actual };

    explicit PrintPreview(QWidget* parent = nullptr);

    // The pages to show; nullptr shows none. The view goes back to the top.
    void setPages(const RecordingSurface* pages);
    void setZoom(Zoom zoom);
    Zoom zoom() const { return m_zoom; }

    // Screen pixels per twip at the current zoom.
    double scale() const;
    // One scroll step (120 twips) in screen pixels.
    int stepPixels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateRanges();

    const RecordingSurface* m_pages = nullptr;
    Zoom m_zoom = Zoom::FitWidth;
};
