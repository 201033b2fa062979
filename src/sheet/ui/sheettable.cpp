#include "sheet/ui/sheettable.h"

#include "sheet/sheetdocument.h"
#include "sheet/ui/sheetmodel.h"

#include <QApplication>
#include <QPainter>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

// Draws the cells of the sheet as spreadsheet programs do: a text too long
// for its cell runs on over the empty cells to its right (or is centred over
// its run of "centre across" cells), and the grid lines inside such a run
// are left out. Each cell draws its own part of a text that crosses it, so a
// cell repainted alone stays whole; the grid lines are drawn here for the
// same reason. Also tells the table how typing into a cell ended before the
// editor closes.
class EnterAwareDelegate : public QStyledItemDelegate {
public:
    EnterAwareDelegate(SheetTable* table, int* afterEdit)
        : QStyledItemDelegate(table), m_table(table), m_afterEdit(afterEdit) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view painted: the sheet itself or one of its frozen panes.
        const auto* view = qobject_cast<const QTableView*>(option.widget);
        const Run run = view ? runAt(*view, index) : Run{};
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        if (run.source < 0) {
            QStyledItemDelegate::paint(painter, option, index);
        } else {
            opt.text.clear();
            const QWidget* w = opt.widget;
            QStyle* style = w ? w->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
            drawRunText(painter, opt, *view, index, run);
        }
        if (m_table->gridlines()) {
            painter->save();
            const QWidget* w = opt.widget;
            QStyle* style = w ? w->style() : QApplication::style();
            painter->setPen(
                QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &opt, w))));
            const QRect& r = option.rect;
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            if (run.source < 0 || index.column() >= run.last)
                painter->drawLine(r.topRight(), r.bottomRight());
            painter->restore();
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A number in the General format shows as many digits as the
        // column has room for.
        const QVariant general = index.data(SheetModel::GeneralNumberRole);
        if (!general.isValid())
            return;
        const QFontMetrics fm(option->font);
        const int room = option->rect.width() - 6;
        option->text = SheetDocument::fitGeneral(general.toDouble(), [&](const QString& text) {
            return fm.horizontalAdvance(text) <= room;
        });
    }

    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                *m_afterEdit = key->modifiers() & Qt::ShiftModifier ? -1 : 1;
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    // The columns a text is drawn across: from the cell that holds it
    // (source) to last; source -1 when the cell draws only its own text.
    struct Run {
        int source = -1;
        int first = -1;
        int last = -1;
        bool centred = false;
    };

    // How far left an empty cell looks for a text running over it.
    static constexpr int kReach = 64;

    static bool holdsNothing(const QModelIndex& i) {
        return i.data(Qt::DisplayRole).toString().isEmpty() &&
               !i.data(SheetModel::CentreAcrossRole).isValid();
    }

    static Run runAt(const QTableView& view, const QModelIndex& index) {
        const QVariant across = index.data(SheetModel::CentreAcrossRole);
        if (across.isValid()) {
            const QPoint cols = across.toPoint();
            return Run{cols.x(), cols.x(), cols.y(), true};
        }
        const int c = index.column();
        int source = c;
        if (index.data(Qt::DisplayRole).toString().isEmpty()) {
            source = -1;
            for (int k = c - 1; k >= std::max(0, c - kReach); --k) {
                const QModelIndex left = index.siblingAtColumn(k);
                if (left.data(SheetModel::CentreAcrossRole).isValid())
                    return Run{};
                if (!left.data(Qt::DisplayRole).toString().isEmpty()) {
                    source = k;
                    break;
                }
            }
            if (source < 0)
                return Run{};
        }
        // Only texts set to the left run on; numbers and others stay put.
        const QModelIndex from = index.siblingAtColumn(source);
        const int align = from.data(Qt::TextAlignmentRole).toInt();
        if (align & (Qt::AlignRight | Qt::AlignHCenter))
            return Run{};
        if (from.data(SheetModel::NumberRole).toBool())
            return Run{};
        const QString text = from.data(Qt::DisplayRole).toString();
        if (text.contains(u'\n'))
            return Run{};
        const QVariant font = from.data(Qt::FontRole);
        const QFontMetrics fm(font.isValid() ? font.value<QFont>() : view.font());
        const int needed = fm.horizontalAdvance(text) + 6;
        int last = source;
        int room = view.columnWidth(source);
        const int columns = view.model()->columnCount();
        while (room < needed && last + 1 < columns) {
            const QModelIndex next = from.siblingAtColumn(last + 1);
            if (!holdsNothing(next))
                break;
            ++last;
            if (!view.isColumnHidden(last))
                room += view.columnWidth(last);
        }
        if (last == source || c > last)
            return Run{};
        return Run{source, source, last, false};
    }

    static void drawRunText(QPainter* painter, const QStyleOptionViewItem& opt,
                            const QTableView& view, const QModelIndex& index, const Run& run) {
        const QModelIndex from = index.siblingAtColumn(run.source);
        QRect whole = opt.rect;
        whole.setLeft(view.columnViewportPosition(run.first));
        whole.setRight(view.columnViewportPosition(run.last) + view.columnWidth(run.last) - 1);
        painter->save();
        painter->setClipRect(opt.rect);
        const QVariant font = from.data(Qt::FontRole);
        painter->setFont(font.isValid() ? font.value<QFont>() : opt.font);
        const QVariant fore = from.data(Qt::ForegroundRole);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(selected         ? opt.palette.color(QPalette::HighlightedText)
                        : fore.isValid() ? fore.value<QBrush>().color()
                                         : opt.palette.color(QPalette::Text));
        const int v = from.data(Qt::TextAlignmentRole).toInt() & Qt::AlignVertical_Mask;
        painter->drawText(whole.adjusted(3, 0, -3, 0),
                          (run.centred ? Qt::AlignHCenter : Qt::AlignLeft) |
                              (v ? v : Qt::AlignVCenter),
                          from.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    SheetTable* m_table;
    int* m_afterEdit;
};

} // namespace

QAbstractItemDelegate* SheetTable::makeDelegate(QObject* parent) {
    auto* d = new EnterAwareDelegate(this, &m_afterEdit);
    d->setParent(parent);
    return d;
}

SheetTable::SheetTable(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new EnterAwareDelegate(this, &m_afterEdit));
    // The cells draw the grid lines themselves (see the delegate).
    QTableView::setShowGrid(false);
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

void SheetTable::step(int rows, int columns) {
    const QModelIndex c = currentIndex();
    if (!c.isValid() || !model())
        return;
    const int r = std::clamp(c.row() + rows, 0, model()->rowCount() - 1);
    const int col = std::clamp(c.column() + columns, 0, model()->columnCount() - 1);
    setCurrentIndex(model()->index(r, col));
}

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
    m_afterEdit = 0;
    QTableView::closeEditor(editor, hint);
    if (move != 0 && hint != QAbstractItemDelegate::RevertModelCache)
        step(move, 0);
}

void SheetTable::setGridlines(bool on) {
    if (m_gridlines == on)
        return;
    m_gridlines = on;
    viewport()->update();
}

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
