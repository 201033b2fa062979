#pragma once

#include "sheet/ui/dialogs/dialogbase.h"
#include "workbook/drawingobject.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Formato Oggetto": the line and fill of a drawing object, its caption and
// check mark, and the cells a chart or list shows. The colours are chosen
// through the colour dialog the caller gives.
class FormatObjectDialog : public DialogBase {
    Q_OBJECT
public:
    using ColourDialog = std::function<std::optional<QColor>(const QColor&)>;
    FormatObjectDialog(const DrawingObject& object, ColourDialog chooseColour, QWidget* parent);

    // Applies what the dialog shows to an object of the same kind; false,
    // with the reason, when the cells do not read.
    bool applyTo(DrawingObject& o, QString* error) const;

private:
    void showColour(QPushButton* b, const QColor& c);

    DrawingObject m_object;
    ColourDialog m_chooseColour;
    QColor m_line;
    QColor m_fill;
    QPushButton* m_lineButton = nullptr;
    QPushButton* m_fillButton = nullptr;
    QCheckBox* m_filled = nullptr;
    QSpinBox* m_width = nullptr;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_checked = nullptr;
    QLineEdit* m_source = nullptr;
};
