/*
 * Draws the recorded pages into a scrolling viewport at a scale that follows from the zoom and,
 * when fitting the width, from the viewport's own width. scale() is the one source of size:
 * updateRanges() turns it into scroll ranges and steps, and paintEvent() turns the same value and
 * the bars' positions into page rectangles. The ranges therefore have to be recomputed whenever
 * the pages, the zoom or the viewport change. The recording is borrowed, not owned, so it has to
 * live until setPages() replaces it.
 */
#include "tableprint/ui/printpreview.h"

#include "tableprint/recordingsurface.h"

#include <QAction>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace {

constexpr double kStepTwips = 120;
constexpr int kLargeSteps = 15;
constexpr int kMarginPx = 8; // around the pages at a width-fitting zoom

} // namespace

PrintPreview::PrintPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Box);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(160, 160, 160));
    viewport()->setPalette(pal);
    // Bars that come and go would change the viewport's width, and with it the width-fitting
    // scale; fixed ones keep the two from chasing each other.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* fit = new QAction(QStringLiteral("Adatta alla larghezza"), this);
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    // The shortcuts act only while the preview or a child of it has the focus.
    fit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(fit, &QAction::triggered, this, [this] { setZoom(Zoom::FitWidth); });
    auto* actual = new QAction(QStringLiteral("100 %"), this);
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    actual->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actual, &QAction::triggered, this, [this] { setZoom(Zoom::Actual); });
    addActions({fit, actual});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void PrintPreview::setPages(const RecordingSurface* pages) {
    m_pages = pages;
    updateRanges();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void PrintPreview::setZoom(Zoom zoom) {
    m_zoom = zoom;
    updateRanges();
    viewport()->update();
}

double PrintPreview::scale() const {
    // Fitting needs a page width to divide by; without one the fixed 15 twips to a pixel serve.
    if (m_zoom == Zoom::Actual || !m_pages || m_pages->scaleWidth() <= 0)
        return 1.0 / 15;
    // A viewport of 616 pixels leaves 600, so a page 12000 twips wide gets 0.05 pixels per twip
    // and a step of 6 pixels.
    const int room = std::max(40, viewport()->width() - 2 * kMarginPx);
    return room / m_pages->scaleWidth();
}

int PrintPreview::stepPixels() const { return std::max(1, int(std::lround(kStepTwips * scale()))); }

void PrintPreview::updateRanges() {
    const double s = scale();
    int width = 0;
    int height = 0;
    if (m_pages) {
        width = int(std::ceil(m_pages->scaleWidth() * s)) + 2 * kMarginPx;
        height = int(std::ceil(m_pages->scaleHeight() * s * m_pages->pageCount())) + 2 * kMarginPx;
    }
    const int step = stepPixels();
    verticalScrollBar()->setSingleStep(step);
    verticalScrollBar()->setPageStep(step * kLargeSteps);
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setSingleStep(step);
    horizontalScrollBar()->setPageStep(step * kLargeSteps);
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

void PrintPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

void PrintPreview::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(event->angleDelta().y() > 0 ? Zoom::Actual : Zoom::FitWidth);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PrintPreview::paintEvent(QPaintEvent*) {
    if (!m_pages)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double s = scale();
    const double pageW = m_pages->scaleWidth() * s;
    const double pageH = m_pages->scaleHeight() * s;
    const double left = kMarginPx - horizontalScrollBar()->value();
    const double top0 = kMarginPx - verticalScrollBar()->value();
    // The recording is replayed in its own pixels: at 1/15 pixel per twip and 15 twips per
    // recorded pixel the factor is 1, at 3 twips it is 0.2.
    const double deviceScale = s * m_pages->twipsPerPixelX();
    const QRect visible = viewport()->rect();
    for (int p = 0; p < m_pages->pageCount(); ++p) {
        const double top = top0 + p * pageH;
        const QRectF page(left, top, pageW, pageH);
        if (!page.intersects(visible))
            continue;
        painter.fillRect(page, Qt::white);
        painter.save();
        painter.setClipRect(page);
        painter.translate(left, top);
        painter.scale(deviceScale, deviceScale);
        m_pages->replay(painter, p);
        // Back to unscaled, unclipped coordinates, so the line below is one screen pixel wide and
        // the next page starts from a fresh transform.
        painter.restore();
        if (p > 0) { // the boundary between two pages
            painter.setPen(QPen(QColor(128, 128, 128), 1));
            painter.drawLine(QPointF(left, top), QPointF(left + pageW, top));
        }
    }
}
