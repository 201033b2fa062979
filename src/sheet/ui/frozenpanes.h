#pragma once

#include <QObject>

class QTableView;

// Frozen panes over a table: copies of the table laid over its top rows,
// its left columns and their corner, which keep those lines in view while
// the table scrolls under them. They share the table's model and
// selection, so they show and select the same cells.
class FrozenPanes : public QObject {
    Q_OBJECT
public:
    explicit FrozenPanes(QTableView* table);

    // Rows firstRow.. (count rows) and columns firstColumn.. (count
    // columns) stay in view, counted from 0; counts of 0 freeze nothing.
    void set(int firstRow, int rows, int firstColumn, int columns);
    // After sizes or hidden lines of the table changed.
    void refresh();
    void refreshLater();

    QTableView* top() const { return m_top; }
    QTableView* left() const { return m_left; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* makePane(const char* name);
    void copyLines(QTableView* pane);
    void place();

    QTableView* m_table;
    // Kept apart: while the table is being destroyed it can no longer be
    // asked for its viewport, yet events still reach the filter.
    QObject* m_viewport;
    QTableView* m_top = nullptr;
    QTableView* m_left = nullptr;
    QTableView* m_corner = nullptr;
    int m_firstRow = 0;
    int m_rows = 0;
    int m_firstColumn = 0;
    int m_columns = 0;
    bool m_pending = false;
};
