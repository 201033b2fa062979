#pragma once

#include "sheet/ui/dialogs/dialogbase.h"

class QLineEdit;
class QListWidget;

// "Vai a": a reference typed, or a defined name picked from the list.
class GoToDialog : public DialogBase {
    Q_OBJECT
public:
    GoToDialog(const QStringList& names, QWidget* parent);
    QString reference() const;

private:
    QListWidget* m_names;
    QLineEdit* m_reference;
};
