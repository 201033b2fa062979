/*
 * Lets the user pick a defined name or type a reference. A picked name is copied into the edit
 * field, so that field alone holds the answer read by reference() once the dialog is accepted.
 */
#include "sheet/ui/dialogs/gotodialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

GoToDialog::GoToDialog(const QStringList& names, QWidget* parent)
    : DialogBase(QStringLiteral("goToDialog"), QStringLiteral("Vai a"), parent) {
    auto* listLabel = new QLabel(QStringLiteral("&Vai a:"), this);
    m_names = new QListWidget(this);
    m_names->setObjectName(QStringLiteral("names"));
    m_names->addItems(names);
    listLabel->setBuddy(m_names);
    auto* refLabel = new QLabel(QStringLiteral("&Riferimento:"), this);
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("reference"));
    refLabel->setBuddy(m_reference);
    body()->addWidget(listLabel);
    body()->addWidget(m_names);
    body()->addWidget(refLabel);
    body()->addWidget(m_reference);
    // The copy runs when the current item changes and replaces typed text; typing leaves the list
    // as it is.
    connect(m_names, &QListWidget::currentTextChanged, m_reference, &QLineEdit::setText);
    connect(m_names, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    m_reference->setFocus();
}

QString GoToDialog::reference() const { return m_reference->text().trimmed(); }
