/*
 * Builds the frame that derived dialogs share: an empty body layout for their controls above the
 * two buttons, which are already connected to accept() and reject().
 */
#include "sheet/ui/dialogs/dialogbase.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

DialogBase::DialogBase(const QString& name, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The body is a layout of its own, placed before the buttons, so controls added to body()
    // after this constructor still appear above them.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
