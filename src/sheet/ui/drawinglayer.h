#pragma once

#include "workbook/drawingobject.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class SheetControl;
class SheetTable;
class Worksheet;

// The drawing objects of the active sheet, over its grid: drawn on top of
// the cells, drawn anew with the mouse in a drawing mode, selected with a
// click (Shift adds), moved by dragging, resized by their handles, and, in
// polygon point editing, reshaped by their points. The layer lets every
// mouse event that does not touch an object through to the grid. From the
// keyboard, the arrows move the selected objects, Del deletes them and
// Escape leaves them (or gives up the object being drawn).
class DrawingLayer : public QWidget {
    Q_OBJECT
public:
    DrawingLayer(SheetControl& ss, SheetTable* table);

    const std::vector<int>& selected() const { return m_selected; }
    void select(int id, bool add);
    void clearSelection();
    // Drops ids of objects that are no longer on the active sheet.
    void prune();

    // The object's box on the grid, in the viewport's pixels.
    QRectF boxOf(const DrawingObject& o) const;
    // Cell units (column or row plus the part of it) at a viewport point.
    QPointF cellAt(const QPointF& p) const;

signals:
    // An object was drawn (id), or Escape gave up drawing (0): the drawing
    // mode is over.
    void drawn(int id);
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Drag { None, Create, Move, Resize, Vertex };
    Worksheet& sheet() const;
    bool press(QMouseEvent* e);
    bool key(QKeyEvent* e);
    void move(QMouseEvent* e);
    void release(QMouseEvent* e);
    void finishPolygon();
    int hit(const QPointF& p) const;
    int handleAt(const QPointF& p) const; // 0..7 around the selected object's box, -1 none
    void place(DrawingObject& o, QRectF box) const;
    DrawingObject* current() const;

    SheetControl& m_ss;
    SheetTable* m_table;
    std::vector<int> m_selected;
    Drag m_drag = Drag::None;
    QPointF m_from;
    QPointF m_to;
    int m_handle = -1;
    std::vector<QPointF> m_polygon; // points of a polygon being drawn
};
