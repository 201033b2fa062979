/*
 * Gives the sheet's grid its keyboard behaviour and paints text centred over a run of cells. The
 * delegate watches the cell editor and leaves the direction of an Enter in m_afterEdit, which it
 * shares with the table by pointer; closeEditor later takes the value and moves the current cell.
 * Outside editing, keyPressEvent handles Enter and Delete itself, and moveCursor sends End to the
 * used area that lastUsedCell reports.
 */
#include "sheet/sheettable.h"

#include "sheet/sheetmodel.h"

#include <QApplication>
#include <QPainter>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

// Tells the table how typing into a cell ended before the editor closes.
class EnterAwareDelegate : public QStyledItemDelegate {
public:
    EnterAwareDelegate(SheetTable* table, int* afterEdit)
        : QStyledItemDelegate(table), m_afterEdit(afterEdit) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The role holds a pair of column numbers: x is the first column of the run and y the
        // last. Cells without it are painted the ordinary way.
        const QVariant run = index.data(SheetModel::CentreAcrossRole);
        if (!run.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Each cell of the run draws its own part of the text centred over
        // the whole run, so a cell repainted alone stays whole.
        const QPoint cols = run.toPoint();
        auto* view = static_cast<QTableView*>(parent());
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // With its text emptied, the style draws just the rest of the cell, such as background and
        // selection, so the text is not drawn twice.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

        // Text, font, colour and vertical alignment come from the first cell of the run, in the
        // same row, whichever cell is being painted.
        const QModelIndex first = index.siblingAtColumn(cols.x());
        QRect whole = option.rect;
        whole.setLeft(view->columnViewportPosition(cols.x()));
        // The right edge of a QRect is inclusive, hence the -1. With columns 60 wide and the run 1
        // to 3 starting at x 60, whole goes from 60 to 180 + 60 - 1 = 239.
        whole.setRight(view->columnViewportPosition(cols.y()) + view->columnWidth(cols.y()) - 1);
        painter->save();
        // The text rectangle is wider than the cell, so without the clip each cell would paint
        // over its neighbours.
        painter->setClipRect(option.rect);
        const QVariant font = first.data(Qt::FontRole);
        painter->setFont(font.isValid() ? font.value<QFont>() : opt.font);
        const QVariant fore = first.data(Qt::ForegroundRole);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(selected         ? opt.palette.color(QPalette::HighlightedText)
                        : fore.isValid() ? fore.value<QBrush>().color()
                                         : opt.palette.color(QPalette::Text));
        // A missing alignment reads as 0, which becomes vertically centred below.
        const int v = first.data(Qt::TextAlignmentRole).toInt() & Qt::AlignVertical_Mask;
        painter->drawText(whole.adjusted(3, 0, -3, 0),
                          Qt::AlignHCenter | (v ? v : Qt::AlignVCenter),
                          first.data(Qt::DisplayRole).toString());
        painter->restore();
    }

protected:
    // Notes the direction, -1 for Shift+Enter and 1 for Enter, before the base class acts on the
    // key and ends the edit.
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                *m_afterEdit = key->modifiers() & Qt::ShiftModifier ? -1 : 1;
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    int* m_afterEdit;
};

} // namespace

SheetTable::SheetTable(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new EnterAwareDelegate(this, &m_afterEdit));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->setHighlightSections(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

// Moves the current cell and stops at the edges: from row 0, a step of -1 stays on row 0. A valid
// current index means the model has a row and a column, so the upper bounds are never below 0.
void SheetTable::step(int rows, int columns) {
    const QModelIndex c = currentIndex();
    if (!c.isValid() || !model())
        return;
    const int r = std::clamp(c.row() + rows, 0, model()->rowCount() - 1);
    const int col = std::clamp(c.column() + columns, 0, model()->columnCount() - 1);
    setCurrentIndex(model()->index(r, col));
}

// While an editor is open, the keys go to the base class. Otherwise Delete just emits a signal,
// leaving the clearing to whoever is connected.
void SheetTable::keyPressEvent(QKeyEvent* event) {
    if (state() != EditingState) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            step(event->modifiers() & Qt::ShiftModifier ? -1 : 1, 0);
            return;
        case Qt::Key_Delete:
            emit clearRequested();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void SheetTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const int move = m_afterEdit;
    // Cleared at every close, so that an Enter noted in one edit cannot move the cell after a
    // later one. A cancelled edit (RevertModelCache) clears it without moving.
    m_afterEdit = 0;
    QTableView::closeEditor(editor, hint);
    if (move != 0 && hint != QAbstractItemDelegate::RevertModelCache)
        step(move, 0);
}

// lastUsedCell gives the column in x and the row in y. Ctrl+End goes to that cell; End alone stays
// in the current row. If the callback is not set, both fall back to QTableView.
QModelIndex SheetTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveEnd && (modifiers & Qt::ControlModifier) && lastUsedCell && model()) {
        const QPoint p = lastUsedCell();
        return model()->index(p.y(), p.x());
    }
    if (action == MoveEnd && !(modifiers & Qt::ControlModifier) && lastUsedCell && model()) {
        // End: the last used column of the row's sheet, as far as it goes.
        const QModelIndex c = currentIndex();
        return model()->index(c.row(), std::max(lastUsedCell().x(), 0));
    }
    return QTableView::moveCursor(action, modifiers);
}
