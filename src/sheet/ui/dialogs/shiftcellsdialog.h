#pragma once

#include "sheet/ui/dialogs/dialogbase.h"

class QRadioButton;

// "Elimina" and "Inserisci": what moves when cells go or come, the cells
// beside them or whole rows or columns. choice() is the kind of the sheet's
// DeleteSelection and InsertAtSelection.
class ShiftCellsDialog : public DialogBase {
    Q_OBJECT
public:
    ShiftCellsDialog(bool inserting, QWidget* parent);
    // 1 cells moving vertically, 2 horizontally, 3 whole rows, 4 whole columns.
    int choice() const;

private:
    QRadioButton* m_options[4];
};
