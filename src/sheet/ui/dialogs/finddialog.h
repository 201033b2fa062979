#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class SheetControl;

// "Trova" and "Sostituisci": looks for a text in the cells of the active
// sheet, from the active cell on and round again, and replaces it in the
// cell found or in every cell.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(SheetControl& ss, bool replacing, QWidget* parent);

    void findNext();
    void replaceOne();
    void replaceAll();

private:
    SheetControl& m_ss;
    QLineEdit* m_what;
    QLineEdit* m_with = nullptr;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeCell;
};
