#pragma once

#include "sheet/ui/dialogs/dialogbase.h"
#include "workbook/worksheet.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "Imposta Pagina": paper, orientation, scale, margins in centimetres,
// heading and footing ("&P" the page number), gridlines and centring.
class PageSetupDialog : public DialogBase {
    Q_OBJECT
public:
    PageSetupDialog(const Worksheet& ws, QWidget* parent);
    // Writes what the dialog shows into the sheet.
    void apply(Worksheet& ws) const;

private:
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QComboBox* m_paper;
    QSpinBox* m_scale;
    QDoubleSpinBox* m_margins[4]; // left, right, top, bottom
    QLineEdit* m_header;
    QLineEdit* m_footer;
    QCheckBox* m_gridlines;
    QCheckBox* m_centerH;
    QCheckBox* m_centerV;
};
