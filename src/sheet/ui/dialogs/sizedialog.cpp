/*
 * Asks for one number between 0 and a given maximum, in whatever unit the caller's label states.
 */
#include "sheet/ui/dialogs/sizedialog.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

SizeDialog::SizeDialog(const QString& name, const QString& title, const QString& label,
                       double value, double maximum, QWidget* parent)
    : DialogBase(name, title, parent) {
    auto* form = new QFormLayout;
    m_value = new QDoubleSpinBox(this);
    m_value->setObjectName(QStringLiteral("value"));
    m_value->setDecimals(2);
    // The limits come before the value; otherwise the box's default maximum of 99.99 would cut
    // larger ones.
    m_value->setRange(0, maximum);
    m_value->setValue(value);
    form->addRow(label, m_value);
    body()->addLayout(form);
}

double SizeDialog::value() const { return m_value->value(); }
