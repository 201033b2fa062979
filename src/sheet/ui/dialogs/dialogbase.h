#pragma once

#include <QDialog>

class QDialogButtonBox;
class QVBoxLayout;

// A dialog of the sheet: a title, its controls, and "OK" and "Annulla".
class DialogBase : public QDialog {
    Q_OBJECT
public:
    DialogBase(const QString& name, const QString& title, QWidget* parent);

protected:
    QVBoxLayout* body() const { return m_body; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QVBoxLayout* m_body;
    QDialogButtonBox* m_buttons;
};
