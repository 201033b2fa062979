#pragma once

#include <QTableView>
#include <functional>

// The grid of the sheet, with the keys of spreadsheet programs on top of
// the table's own: Enter moves down (Shift+Enter up), also after typing
// into a cell; Del clears the selected cells; Ctrl+End goes to the last
// cell in use.
class SheetTable : public QTableView {
    Q_OBJECT
public:
    explicit SheetTable(QWidget* parent = nullptr);

    // The grid lines between the cells, left out inside a text that runs
    // over several cells. The table's own grid stays off.
    bool gridlines() const { return m_gridlines; }
    void setGridlines(bool on);

    // A delegate that draws cells as the table's own does, for a view over
    // the same cells (a frozen pane): each view has its own, since a view
    // takes every editor its delegate commits for one of its own.
    QAbstractItemDelegate* makeDelegate(QObject* parent);

    // A cell's editor is open.
    bool isEditing() const { return state() == EditingState; }

    // The last row and column in use, for Ctrl+End.
    std::function<QPoint()> lastUsedCell;

signals:
    void clearRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void step(int rows, int columns);
    int m_afterEdit = 0; // -1 up, 1 down, 0 stay
    bool m_gridlines = true;
};
