#pragma once

#include "sheet/ui/dialogs/dialogbase.h"
#include "workbook/cellformat.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QTabWidget;

// "Formato Celle": the number format, the alignment and the font of the
// selected cells. With fontOnly it is the "Font di Default" dialog.
class FormatCellsDialog : public DialogBase {
    Q_OBJECT
public:
    FormatCellsDialog(const CellFormat& format, bool fontOnly, QWidget* parent);
    CellFormat format() const;
    // What the dialog changes, applied to one cell's format: only the
    // fields changed in the dialog, so each cell of a selection keeps the
    // rest of its own format.
    void applyTo(CellFormat& f) const;

private:
    CellFormat m_format;
    bool m_fontOnly;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_number = nullptr;
    QComboBox* m_horizontal = nullptr;
    QComboBox* m_vertical = nullptr;
    QCheckBox* m_wrap = nullptr;
    QFontComboBox* m_font;
    QString m_shownFamily;
    QString m_shownNumber;
    double m_shownSize = 0;
    QDoubleSpinBox* m_size;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QCheckBox* m_underline;
    QCheckBox* m_strike;
};
