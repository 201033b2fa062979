#pragma once

#include "sheet/ui/dialogs/dialogbase.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

// "Ordina": up to three keys, each a column (or a row, sorting columns)
// of the range, ascending or descending.
class SortDialog : public DialogBase {
    Q_OBJECT
public:
    SortDialog(int firstRow, int firstColumn, int lastRow, int lastColumn, QWidget* parent);

    bool byRows() const;
    // The key as the sheet's SortRange takes it: the line within the range
    // from 1, negative for descending, 0 when unused.
    int key(int index) const;
    // The first row (column) holds headings and stays in place.
    bool hasHeader() const;

private:
    void fillKeys();
    int m_first[2];
    int m_last[2];
    QRadioButton* m_rows;
    QRadioButton* m_columns;
    QCheckBox* m_header;
    QComboBox* m_keys[3];
    QComboBox* m_order[3];
};
