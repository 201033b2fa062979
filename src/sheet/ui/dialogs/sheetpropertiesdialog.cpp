/*
 * Edits a sheet's name and view settings, with one extra box in the options form. The constructor
 * copies the given values into m_values and the widgets; values() starts from that copy and
 * overlays what the widgets show. The caller applies the result, so the dialog changes nothing
 * itself.
 */
#include "sheet/ui/dialogs/sheetpropertiesdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

SheetPropertiesDialog::SheetPropertiesDialog(const Values& values, bool forOptions, QWidget* parent)
    : DialogBase(
          forOptions ? QStringLiteral("optionsDialog") : QStringLiteral("sheetPropertiesDialog"),
          forOptions ? QStringLiteral("Opzioni") : QStringLiteral("Proprietà del Foglio"), parent),
      m_values(values) {
    auto* form = new QFormLayout;
    m_name = new QLineEdit(values.name, this);
    m_name->setObjectName(QStringLiteral("sheetName"));
    form->addRow(QStringLiteral("&Nome del foglio:"), m_name);
    m_zoom = new QSpinBox(this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    // Set before the value, since a fresh spin box would cut 100 down to 99.
    m_zoom->setRange(10, 400);
    m_zoom->setSuffix(QStringLiteral(" %"));
    m_zoom->setValue(values.zoom);
    form->addRow(QStringLiteral("&Zoom:"), m_zoom);
    body()->addLayout(form);
    m_gridlines = new QCheckBox(QStringLiteral("Mostra la &griglia"), this);
    m_gridlines->setObjectName(QStringLiteral("gridlines"));
    m_gridlines->setChecked(values.gridlines);
    body()->addWidget(m_gridlines);
    m_protected = new QCheckBox(QStringLiteral("Foglio &protetto"), this);
    m_protected->setObjectName(QStringLiteral("protected"));
    m_protected->setChecked(values.protectedSheet);
    body()->addWidget(m_protected);
    // Without this box m_formulaBar stays null, which values() tests before reading it.
    if (forOptions) {
        m_formulaBar = new QCheckBox(QStringLiteral("Mostra la barra della &formula"), this);
        m_formulaBar->setObjectName(QStringLiteral("formulaBar"));
        m_formulaBar->setChecked(values.formulaBar);
        body()->addWidget(m_formulaBar);
    }
}

SheetPropertiesDialog::Values SheetPropertiesDialog::values() const {
    // Starting from the copy returns the formula bar's state as it was given when there is no box
    // for it.
    Values v = m_values;
    // Spaces around the name are dropped, so adding them alone to "Foglio1" does not count as a
    // new name.
    v.name = m_name->text().trimmed();
    v.zoom = m_zoom->value();
    v.gridlines = m_gridlines->isChecked();
    v.protectedSheet = m_protected->isChecked();
    if (m_formulaBar)
        v.formulaBar = m_formulaBar->isChecked();
    return v;
}
