#pragma once

#include "sheet/ui/dialogs/dialogbase.h"

class QDoubleSpinBox;

// A size asked for: a column width in characters or a row height in
// points, between the limits the file allows.
class SizeDialog : public DialogBase {
    Q_OBJECT
public:
    SizeDialog(const QString& name, const QString& title, const QString& label, double value,
               double maximum, QWidget* parent);
    double value() const;

private:
    QDoubleSpinBox* m_value;
};
