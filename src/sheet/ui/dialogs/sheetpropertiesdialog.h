#pragma once

#include "sheet/ui/dialogs/dialogbase.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// "Proprietà del Foglio": the sheet's name, zoom, gridlines and protection.
// With forOptions it is the "Opzioni" dialog, which adds the formula bar.
class SheetPropertiesDialog : public DialogBase {
    Q_OBJECT
public:
    struct Values {
        QString name;
        int zoom = 100;
        bool gridlines = true;
        bool protectedSheet = false;
        bool formulaBar = true;
    };
    SheetPropertiesDialog(const Values& values, bool forOptions, QWidget* parent);
    Values values() const;

private:
    Values m_values;
    QLineEdit* m_name;
    QSpinBox* m_zoom;
    QCheckBox* m_gridlines;
    QCheckBox* m_protected;
    QCheckBox* m_formulaBar = nullptr;
};
