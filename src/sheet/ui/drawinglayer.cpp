/*
 * Draws the sheet's objects over the grid and lets the user select, create, move and reshape them.
 * The widget lies on the table's viewport but takes no mouse events; an event filter sees them
 * first and decides what the grid still gets. A press picks the kind of drag, moves only record
 * the pointer, and the release changes the objects and reports it to the SheetControl. Objects are
 * stored in fractional cell units, which boxOf() turns into pixels and place() turns back. The
 * selection is a list of ids, looked up again at each use.
 */
#include "sheet/ui/drawinglayer.h"

#include "sheet/drawingpainter.h"
#include "sheet/ui/sheetcontrol.h"
#include "sheet/ui/sheettable.h"
#include "workbook/workbook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace {

constexpr double kHandle = 3.5; // half the side of a handle, pixels

// Projects p on the line through a and b and holds t between 0 and 1, so that beyond an end the
// distance is to that end. For a segment from (0,0) to (10,0), the point (13,4) has t 1.3, held to
// 1, and distance 5. A segment of no length counts as the point a.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 > 0 ? QPointF::dotProduct(p - a, d) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Clockwise from the top left corner, 0 to 7: corners are even, middles of sides odd. release()
// depends on this numbering.
std::vector<QPointF> handles(const QRectF& r) {
    return {r.topLeft(),     QPointF(r.center().x(), r.top()),
            r.topRight(),    QPointF(r.right(), r.center().y()),
            r.bottomRight(), QPointF(r.center().x(), r.bottom()),
            r.bottomLeft(),  QPointF(r.left(), r.center().y())};
}

} // namespace

DrawingLayer::DrawingLayer(SheetControl& ss, SheetTable* table)
    : QWidget(table->viewport()), m_ss(ss), m_table(table) {
    setObjectName(QStringLiteral("drawingLayer"));
    // Mouse events pass through to the viewport, where eventFilter() catches them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a background of its own, the layer lets the grid show between the objects.
    setAttribute(Qt::WA_NoSystemBackground);
    // Two filters are needed: the viewport gets the mouse and resize events, the table the keys.
    table->viewport()->installEventFilter(this);
    table->installEventFilter(this);
    setGeometry(table->viewport()->rect());
    auto repaint = [this] { update(); };
    // Pixel positions depend on scrolling, so a scroll has to redraw the objects.
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    raise();
}

Worksheet& DrawingLayer::sheet() const { return m_ss.book().sheet(m_ss.activeSheet()); }

// An id with no object on the sheet is not added, nor is one already selected. Without add the old
// selection goes in any case, so an unknown id leaves it empty. The signal is sent even if nothing
// changed.
void DrawingLayer::select(int id, bool add) {
    if (!add)
        m_selected.clear();
    if (sheet().object(id) &&
        std::find(m_selected.begin(), m_selected.end(), id) == m_selected.end())
        m_selected.push_back(id);
    update();
    emit selectionChanged();
}

void DrawingLayer::clearSelection() {
    if (m_selected.empty())
        return;
    m_selected.clear();
    update();
    emit selectionChanged();
}

// Drops ids that no longer have an object on the active sheet. It is to be called after objects or
// the sheet change; the signal is sent only if something was dropped.
void DrawingLayer::prune() {
    const auto before = m_selected.size();
    std::erase_if(m_selected, [this](int id) { return !sheet().object(id); });
    if (before != m_selected.size())
        emit selectionChanged();
    update();
}

// The whole part of a coordinate is the column or row, the fraction a share of its size: 2.25,
// with column 2 at pixel 200 and 80 wide, gives 220. An edge equal to kColumns is taken as the
// last column plus its full width.
QRectF DrawingLayer::boxOf(const DrawingObject& o) const {
    auto x = [this](double cols) {
        const int c = std::clamp(int(std::floor(cols)), 0, SheetControl::kColumns - 1);
        return m_table->columnViewportPosition(c) + (cols - c) * m_table->columnWidth(c);
    };
    auto y = [this](double rows) {
        const int r = std::clamp(int(std::floor(rows)), 0, SheetControl::kRows - 1);
        return m_table->rowViewportPosition(r) + (rows - r) * m_table->rowHeight(r);
    };
    return QRectF(QPointF(x(o.left), y(o.top)), QPointF(x(o.right), y(o.bottom)));
}

// The reverse of boxOf(): pixel 220 in that same column gives 2.25.
QPointF DrawingLayer::cellAt(const QPointF& p) const {
    // Points past the grid's edge fall on its last line.
    int c = m_table->columnAt(int(p.x()));
    // columnAt gives -1 outside the columns; a point to the left then takes the first visible
    // column.
    if (c < 0)
        c = p.x() < 0 ? m_table->columnAt(0) : SheetControl::kColumns - 1;
    int r = m_table->rowAt(int(p.y()));
    if (r < 0)
        r = p.y() < 0 ? m_table->rowAt(0) : SheetControl::kRows - 1;
    c = std::max(c, 0);
    r = std::max(r, 0);
    // A hidden column has width 0, and the minimum of 1 avoids dividing by it.
    const double w = std::max(1, m_table->columnWidth(c));
    const double h = std::max(1, m_table->rowHeight(r));
    return QPointF(c + std::clamp((p.x() - m_table->columnViewportPosition(c)) / w, 0.0, 1.0),
                   r + std::clamp((p.y() - m_table->rowViewportPosition(r)) / h, 0.0, 1.0));
}

// Stores a pixel box as cell coordinates. Normalizing first allows a box dragged inside out, and
// the right and bottom never come before the left and top.
void DrawingLayer::place(DrawingObject& o, QRectF box) const {
    box = box.normalized();
    const QPointF a = cellAt(box.topLeft());
    const QPointF b = cellAt(box.bottomRight());
    o.left = a.x();
    o.top = a.y();
    o.right = std::max(b.x(), a.x());
    o.bottom = std::max(b.y(), a.y());
}

// Null unless exactly one object is selected, which limits resizing and point editing to a single
// object.
DrawingObject* DrawingLayer::current() const {
    return m_selected.size() == 1 ? sheet().object(m_selected.front()) : nullptr;
}

int DrawingLayer::hit(const QPointF& p) const {
    const auto& objects = sheet().objects;
    // Goes backwards because paintEvent() draws from first to last, so the topmost object under
    // the pointer wins.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const QRectF box = boxOf(*it);
        if (it->kind == DrawingObject::Line) {
            const auto ends = drawingpainter::outline(*it, box);
            // A line is caught within 4 pixels of the stroke itself, as its box would also catch
            // clicks far from it.
            if (distanceToSegment(p, ends[0], ends[1]) <= 4)
                return it->id;
        } else if (box.adjusted(-2, -2, 2, 2).contains(p)) {
            return it->id;
        }
    }
    return 0;
}

// The catch area is one pixel larger on each side than the drawn handle, 4.5 pixels from its
// centre. Returns -1 when nothing is hit, as 0 is a valid handle.
int DrawingLayer::handleAt(const QPointF& p) const {
    const DrawingObject* o = current();
    if (!o)
        return -1;
    const auto hs = handles(boxOf(*o));
    for (int i = 0; i < int(hs.size()); ++i)
        if (std::abs(p.x() - hs[std::size_t(i)].x()) <= kHandle + 1 &&
            std::abs(p.y() - hs[std::size_t(i)].y()) <= kHandle + 1)
            return i;
    return -1;
}

// Returning true keeps an event from the grid; false lets the grid handle it as usual.
bool DrawingLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress)
        return key(static_cast<QKeyEvent*>(event));
    if (watched != m_table->viewport())
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(m_table->viewport()->rect());
        return false;
    case QEvent::MouseButtonPress:
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
               press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        // Qt sends the second press of a double click as this event, so press() does not add a
        // point for it. Two points must already be there to close the shape.
        if (m_ss.DrawingMode() == DrawingObject::Polygon && m_polygon.size() >= 2) {
            finishPolygon();
            return true;
        }
        return m_ss.DrawingMode() != SheetControl::kNoDrawing ||
               hit(static_cast<QMouseEvent*>(event)->position()) != 0;
    case QEvent::MouseMove:
        // Plain pointer moves belong to the grid. Only a drag, or a polygon begun whose last side
        // follows the pointer, needs them here.
        if (m_drag == Drag::None &&
            !(m_ss.DrawingMode() == DrawingObject::Polygon && !m_polygon.empty()))
            return false;
        move(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        // While a drawing tool is on, the grid must not get a release whose press it never saw.
        if (m_drag == Drag::None)
            return m_ss.DrawingMode() != SheetControl::kNoDrawing;
        release(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return false;
    }
}

// Escape works in stages: it first ends drawing, reported as drawn(0), then clears the selection,
// and with neither goes on to the grid.
bool DrawingLayer::key(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (m_ss.DrawingMode() != SheetControl::kNoDrawing) {
            m_polygon.clear();
            m_drag = Drag::None;
            update();
            emit drawn(0);
            return true;
        }
        if (!m_selected.empty()) {
            clearSelection();
            return true;
        }
        return false;
    }
    if (m_selected.empty())
        return false;
    double dx = 0;
    double dy = 0;
    // A quarter of a cell a press; with Ctrl, a whole one.
    const double step = e->modifiers() & Qt::ControlModifier ? 1 : 0.25;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        return false; // Del and the rest go to the grid, which knows the objects
    }
    // The arrow is still used up, so that the grid does not move its active cell while objects are
    // selected.
    if (m_ss.SheetProtected())
        return true;
    // The step is narrowed by all the objects before any moves, so the group keeps its shape at
    // the edge. With left sides at 0.1 and 3, a step of -0.25 becomes -0.1 for both.
    for (int id : m_selected)
        if (DrawingObject* o = sheet().object(id)) {
            dx = std::clamp(dx, -o->left, SheetControl::kColumns - o->right);
            dy = std::clamp(dy, -o->top, SheetControl::kRows - o->bottom);
        }
    for (int id : m_selected)
        if (DrawingObject* o = sheet().object(id)) {
            o->left += dx;
            o->right += dx;
            o->top += dy;
            o->bottom += dy;
        }
    m_ss.objectsChanged(QStringLiteral("Sposta oggetti"));
    return true;
}

// Tests run in a fixed order: drawing tool, handle of the selected object, polygon point, then any
// object. The first match sets m_drag, which tells release() what to do.
bool DrawingLayer::press(QMouseEvent* e) {
    const QPointF p = e->position();
    const int mode = m_ss.DrawingMode();
    if (mode != 0) {
        if (m_ss.SheetProtected())
            return true;
        if (mode == DrawingObject::Polygon) {
            // Each click adds a point; a double click ends the polygon.
            m_polygon.push_back(p);
            m_to = p;
            update();
            return true;
        }
        m_drag = Drag::Create;
        m_from = m_to = p;
        update();
        return true;
    }
    // Handles come before objects because they reach outside the box and may lie over a neighbour.
    if (const int h = handleAt(p); h >= 0) {
        m_drag = Drag::Resize;
        m_handle = h;
        m_from = m_to = p;
        return true;
    }
    if (DrawingObject* o = current();
        o && o->kind == DrawingObject::Polygon && m_ss.PolygonEditMode()) {
        const auto pts = drawingpainter::outline(*o, boxOf(*o));
        for (int i = 0; i < int(pts.size()); ++i)
            if (std::hypot(p.x() - pts[std::size_t(i)].x(), p.y() - pts[std::size_t(i)].y()) <=
                kHandle + 2) {
                m_drag = Drag::Vertex;
                // m_handle holds the index of the polygon's point here, not one of the eight
                // handles.
                m_handle = i;
                m_from = m_to = p;
                return true;
            }
    }
    const int id = hit(p);
    if (id == 0) {
        clearSelection(); // a click on the cells goes to the grid
        return false;
    }
    const bool add = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // A plain press on an object already selected keeps the whole selection, so that a group can
    // be dragged by any member.
    if (!(add || std::find(m_selected.begin(), m_selected.end(), id) != m_selected.end()))
        select(id, false);
    else if (add)
        select(id, true);
    m_drag = Drag::Move;
    m_from = m_to = p;
    return true;
}

// The objects stay as they are until the release; until then paintEvent() shows the drag from
// m_from and m_to.
void DrawingLayer::move(QMouseEvent* e) {
    m_to = e->position();
    update();
}

void DrawingLayer::release(QMouseEvent* e) {
    m_to = e->position();
    const Drag drag = m_drag;
    // The drag ends before anything is changed, so repaints and slots called from here no longer
    // see it. The copy drives the branches below.
    m_drag = Drag::None;
    Worksheet& ws = sheet();
    if (drag == Drag::Create) {
        DrawingObject o;
        o.kind = m_ss.DrawingMode();
        QRectF box = QRectF(m_from, m_to).normalized();
        if (box.width() < 4 && box.height() < 4) // a click: a box of a usual size
            box = QRectF(m_from, QSizeF(o.kind == DrawingObject::Chart ? 240 : 96,
                                        o.kind == DrawingObject::Chart ? 160 : 24));
        // The box is normalized and loses the direction of the drag; the flips keep it. A line
        // drawn from bottom right to top left has both set.
        o.flipH = m_to.x() < m_from.x();
        o.flipV = m_to.y() < m_from.y();
        place(o, box);
        m_ss.prepareNewObject(o);
        const int id = m_ss.addObject(o);
        select(id, false);
        emit drawn(id);
        return;
    }
    const QPointF d = m_to - m_from;
    // A press and release in the same spot only selects, so no change is reported.
    if (d.manhattanLength() < 1 || m_ss.SheetProtected())
        return; // a protected sheet's objects stay where they are
    if (drag == Drag::Move) {
        for (int id : m_selected)
            if (DrawingObject* o = ws.object(id)) {
                // Moving goes through pixels, so an object keeps its size on screen even where the
                // columns under it have other widths.
                const QRectF box = boxOf(*o).translated(d);
                place(*o, box);
            }
    } else if (drag == Drag::Resize) {
        if (DrawingObject* o = current()) {
            QRectF box = boxOf(*o);
            // Handles 0 to 2 move the top, 4 to 6 the bottom, 0, 6 and 7 the left, 2 to 4 the
            // right. A corner meets two conditions: handle 4 moves the bottom and the right.
            if (m_handle <= 2)
                box.setTop(box.top() + d.y());
            if (m_handle >= 4 && m_handle <= 6)
                box.setBottom(box.bottom() + d.y());
            if (m_handle == 0 || m_handle >= 6)
                box.setLeft(box.left() + d.x());
            if (m_handle >= 2 && m_handle <= 4)
                box.setRight(box.right() + d.x());
            // Dragged past the other side, the object turns over.
            if (box.width() < 0)
                o->flipH = !o->flipH;
            if (box.height() < 0)
                o->flipV = !o->flipV;
            place(*o, box);
        }
    } else if (drag == Drag::Vertex) {
        if (DrawingObject* o = current()) {
            std::vector<QPointF> pts = drawingpainter::outline(*o, boxOf(*o));
            // The point is moved in pixels, and the box is then drawn anew around all the points,
            // as it may grow or shrink.
            pts[std::size_t(m_handle)] += d;
            QPolygonF poly(QList<QPointF>(pts.begin(), pts.end()));
            const QRectF box = poly.boundingRect();
            place(*o, box);
            // The box is read back after placing, since place() may have held it inside the grid.
            // Points are stored as shares of it: in a box from 200 to 300, pixel 250 becomes 0.5.
            // A box of no width or height gives 0.
            const QRectF placed = boxOf(*o);
            o->points.clear();
            for (const QPointF& p : pts)
                o->points.emplace_back(
                    placed.width() > 0 ? (p.x() - placed.left()) / placed.width() : 0,
                    placed.height() > 0 ? (p.y() - placed.top()) / placed.height() : 0);
        }
    }
    m_ss.objectsChanged(drag == Drag::Move     ? QStringLiteral("Sposta oggetti")
                        : drag == Drag::Vertex ? QStringLiteral("Modifica punti")
                                               : QStringLiteral("Ridimensiona oggetto"));
}

// Turns the clicked pixels into an object: its box comes first, since the points are stored as
// shares of the placed box.
void DrawingLayer::finishPolygon() {
    DrawingObject o;
    o.kind = DrawingObject::Polygon;
    QPolygonF poly(QList<QPointF>(m_polygon.begin(), m_polygon.end()));
    place(o, poly.boundingRect());
    const QRectF box = boxOf(o);
    for (const QPointF& p : m_polygon)
        o.points.emplace_back(box.width() > 0 ? (p.x() - box.left()) / box.width() : 0,
                              box.height() > 0 ? (p.y() - box.top()) / box.height() : 0);
    // Emptied before the object is added, so that a repaint no longer shows the unfinished
    // outline.
    m_polygon.clear();
    m_ss.prepareNewObject(o);
    const int id = m_ss.addObject(o);
    select(id, false);
    emit drawn(id);
}

// Paints in layers: the objects in stored order, then frames and handles of the selection, then
// the shape being dragged or drawn. Later layers stay visible over earlier ones.
void DrawingLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Worksheet& ws = sheet();
    for (const DrawingObject& o : ws.objects)
        drawingpainter::paint(p, o, boxOf(o), m_ss.objectContent(o));
    // Frames and handles are thin straight lines, which look sharper without smoothing.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Only the frames follow the pointer during a move; the objects are still drawn at their old
    // place.
    const QPointF d = m_drag == Drag::Move ? m_to - m_from : QPointF();
    for (int id : m_selected) {
        const DrawingObject* o = ws.object(id);
        if (!o)
            continue;
        const QRectF box = boxOf(*o).translated(d);
        p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // In point editing a polygon shows its own points in place of the eight handles.
        if (o->kind == DrawingObject::Polygon && m_ss.PolygonEditMode()) {
            for (const QPointF& v : drawingpainter::outline(*o, box))
                p.drawRect(QRectF(v.x() - kHandle, v.y() - kHandle, 2 * kHandle, 2 * kHandle));
            continue;
        }
        for (const QPointF& h : handles(box))
            p.drawRect(QRectF(h.x() - kHandle, h.y() - kHandle, 2 * kHandle, 2 * kHandle));
    }
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    if (m_drag == Drag::Create) {
        if (m_ss.DrawingMode() == DrawingObject::Line)
            p.drawLine(m_from, m_to);
        else
            p.drawRect(QRectF(m_from, m_to).normalized());
    } else if (m_drag == Drag::Resize || m_drag == Drag::Vertex) {
        p.drawLine(m_from, m_to);
    }
    if (!m_polygon.empty()) {
        QPolygonF poly(QList<QPointF>(m_polygon.begin(), m_polygon.end()));
        // The pointer serves as a provisional last point, and the line stays open until the
        // polygon is finished.
        poly << m_to;
        p.drawPolyline(poly);
    }
}
