/*
 * Shows a sheet's print settings in form fields and writes them back on request. The constructor
 * fills the widgets from the sheet and keeps no reference to it, so nothing changes while the
 * dialog is open. The caller runs the dialog and, once it is accepted, calls apply() with the
 * sheet to be changed. Margins pass through a unit conversion in both directions.
 */
#include "sheet/ui/dialogs/pagesetupdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The sheet's margins are in inches: 0.5 is shown as 1.27 cm, and apply() divides by the same
// figure on the way back.
constexpr double kCmPerInch = 2.54;
}

PageSetupDialog::PageSetupDialog(const Worksheet& ws, QWidget* parent)
    : DialogBase(QStringLiteral("pageSetupDialog"), QStringLiteral("Imposta Pagina"), parent) {
    auto* orientation = new QGroupBox(QStringLiteral("Orientamento"), this);
    auto* o = new QHBoxLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("&Verticale"), orientation);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("&Orizzontale"), orientation);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    (ws.page.landscape ? m_landscape : m_portrait)->setChecked(true);
    o->addWidget(m_portrait);
    o->addWidget(m_landscape);
    body()->addWidget(orientation);

    auto* form = new QFormLayout;
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paper"));
    // The item's data is the code the sheet stores. apply() reads that data and not the index, so
    // the order of the items matters only to setCurrentIndex below.
    m_paper->addItem(QStringLiteral("A4"), 9);
    m_paper->addItem(QStringLiteral("Letter"), 1);
    // Any code other than 1 selects A4.
    m_paper->setCurrentIndex(ws.page.paperSize == 1 ? 1 : 0);
    form->addRow(QStringLiteral("&Formato carta:"), m_paper);
    m_scale = new QSpinBox(this);
    m_scale->setObjectName(QStringLiteral("scale"));
    // The range has to come before the value: a new spin box stops at 99, so a scale of 100 would
    // be cut down.
    m_scale->setRange(10, 400);
    m_scale->setSuffix(QStringLiteral(" %"));
    m_scale->setValue(ws.page.scale);
    form->addRow(QStringLiteral("&Scala:"), m_scale);
    // These three arrays run in step with m_margins: left, right, top, bottom. apply() relies on
    // the same indexes.
    const char* names[4] = {"leftMargin", "rightMargin", "topMargin", "bottomMargin"};
    const char* labels[4] = {"Margine si&nistro (cm):", "Margine &destro (cm):",
                             "Margine su&periore (cm):", "Margine &inferiore (cm):"};
    const double values[4] = {ws.page.leftMargin, ws.page.rightMargin, ws.page.topMargin,
                              ws.page.bottomMargin};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(this);
        m_margins[i]->setObjectName(QString::fromLatin1(names[i]));
        m_margins[i]->setRange(0, 10);
        m_margins[i]->setSingleStep(0.1);
        // The box keeps two decimals, so 0.7 inches, or 1.778 cm, is held as 1.78.
        m_margins[i]->setValue(values[i] * kCmPerInch);
        form->addRow(QString::fromUtf8(labels[i]), m_margins[i]);
    }
    m_header = new QLineEdit(ws.pageHeader, this);
    m_header->setObjectName(QStringLiteral("header"));
    form->addRow(QStringLiteral("&Intestazione:"), m_header);
    m_footer = new QLineEdit(ws.pageFooter, this);
    m_footer->setObjectName(QStringLiteral("footer"));
    form->addRow(QStringLiteral("Pi&è di pagina:"), m_footer);
    body()->addLayout(form);
    m_gridlines = new QCheckBox(QStringLiteral("Stampa la &griglia"), this);
    m_gridlines->setObjectName(QStringLiteral("printGridlines"));
    m_gridlines->setChecked(ws.page.printGridlines);
    m_centerH = new QCheckBox(QStringLiteral("Centra &orizzontalmente"), this);
    m_centerH->setObjectName(QStringLiteral("centerHorizontally"));
    m_centerH->setChecked(ws.page.centerHorizontally);
    m_centerV = new QCheckBox(QStringLiteral("Centra v&erticalmente"), this);
    m_centerV->setObjectName(QStringLiteral("centerVertically"));
    m_centerV->setChecked(ws.page.centerVertically);
    body()->addWidget(m_gridlines);
    body()->addWidget(m_centerH);
    body()->addWidget(m_centerV);
}

// Every field is written, changed or not. Recording the step is left to the caller.
void PageSetupDialog::apply(Worksheet& ws) const {
    // Reading one button is enough, since radio buttons with the same parent exclude each other.
    ws.page.landscape = m_landscape->isChecked();
    ws.page.paperSize = m_paper->currentData().toInt();
    ws.page.scale = m_scale->value();
    ws.page.leftMargin = m_margins[0]->value() / kCmPerInch;
    ws.page.rightMargin = m_margins[1]->value() / kCmPerInch;
    ws.page.topMargin = m_margins[2]->value() / kCmPerInch;
    ws.page.bottomMargin = m_margins[3]->value() / kCmPerInch;
    ws.pageHeader = m_header->text();
    ws.pageFooter = m_footer->text();
    ws.page.printGridlines = m_gridlines->isChecked();
    ws.page.centerHorizontally = m_centerH->isChecked();
    ws.page.centerVertically = m_centerV->isChecked();
}
