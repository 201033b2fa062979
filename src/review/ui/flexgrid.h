#pragma once

#include <QTableWidget>

class ReviewTable;

// A read-only grid whose row 0 holds the column headings, as printing and
// export read a grid: rowCount() counts the heading row, and the cells of
// row 0 hold the headings. The view shows that row as its header instead, so
// the headings stay in sight while the rows scroll.
class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kFixedRows = 1;
    // Pixels kept free at each side of a heading: the heading margin.
    static constexpr int kHeadingRoom = 1;

    explicit FlexGrid(QWidget* parent = nullptr);

    // Replaces the whole content: columns, widths, alignments, headings, rows.
    void setTable(const ReviewTable& table);

    // A column's width in twips as it was given: the screen shows it in
    // whole pixels, printing takes the twips.
    void setColWidthTwips(int column, int twips);
    int colWidthTwips(int column) const;

    // The text of a cell; empty where nothing was written.
    QString text(int row, int column) const;
    bool isBold(int row, int column) const;

private:
    QList<int> m_twips; // per column; 0 where none was given
};
