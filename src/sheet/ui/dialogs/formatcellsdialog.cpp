/*
 * Shows one cell format in tabs, or only its font page, and works out what the user changed. The
 * constructor fills the controls from the format and remembers, where a control cannot show the
 * stored value exactly, what it showed instead. applyTo compares the controls with those starting
 * values and writes only the differences, so it can be run over many cells in turn. format() does
 * the same on a copy of the starting format.
 */
#include "sheet/ui/dialogs/formatcellsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each pair is the format as stored and the text shown for it: "#,##0.00" appears as "#.##0,00".
// The stored form travels as the item's data and is what applyTo writes.
const char* const kNumberFormats[][2] = {
    {"General", "Generale"},  {"0", "0"},   {"0.00", "0.00"},   {"#,##0", "#.##0"},
    {"#,##0.00", "#.##0,00"}, {"0%", "0%"}, {"0.00%", "0,00%"},
};

} // namespace

FormatCellsDialog::FormatCellsDialog(const CellFormat& format, bool fontOnly, QWidget* parent)
    : DialogBase(
          fontOnly ? QStringLiteral("defaultFontDialog") : QStringLiteral("formatCellsDialog"),
          fontOnly ? QStringLiteral("Font di Default") : QStringLiteral("Formato Celle"), parent),
      m_format(format), m_fontOnly(fontOnly) {
    auto* fontPage = new QWidget(this);
    auto* ff = new QFormLayout(fontPage);
    m_font = new QFontComboBox(fontPage);
    m_font->setObjectName(QStringLiteral("fontName"));
    m_font->setCurrentFont(QFont(format.font.name));
    // The box shows the face the system has for the name; the name itself
    // stays unless another face is chosen.
    m_shownFamily = m_font->currentFont().family();
    ff->addRow(QStringLiteral("&Carattere:"), m_font);
    m_size = new QDoubleSpinBox(fontPage);
    m_size->setObjectName(QStringLiteral("fontSize"));
    m_size->setRange(1, 409);
    m_size->setDecimals(1);
    m_size->setValue(format.font.pointSize());
    // Read back from the box, which rounds to one decimal and keeps to 1 to 409. A size of 500
    // shows as 409; compared with 500, an untouched box would count as a change.
    m_shownSize = m_size->value();
    ff->addRow(QStringLiteral("&Dimensione:"), m_size);
    m_bold = new QCheckBox(QStringLiteral("&Grassetto"), fontPage);
    m_bold->setObjectName(QStringLiteral("bold"));
    m_bold->setChecked(format.font.bold);
    m_italic = new QCheckBox(QStringLiteral("Cors&ivo"), fontPage);
    m_italic->setObjectName(QStringLiteral("italic"));
    m_italic->setChecked(format.font.italic);
    m_underline = new QCheckBox(QStringLiteral("&Sottolineato"), fontPage);
    m_underline->setObjectName(QStringLiteral("underline"));
    m_underline->setChecked(format.font.underline);
    m_strike = new QCheckBox(QStringLiteral("&Barrato"), fontPage);
    m_strike->setObjectName(QStringLiteral("strikeout"));
    m_strike->setChecked(format.font.strikeout);
    for (auto* c : {m_bold, m_italic, m_underline, m_strike})
        ff->addRow(QString(), c);
    // The controls of the other pages stay null in this case, and applyTo returns before it
    // reaches them.
    if (fontOnly) {
        body()->addWidget(fontPage);
        return;
    }

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    auto* numberPage = new QWidget(this);
    auto* nf = new QFormLayout(numberPage);
    m_number = new QComboBox(numberPage);
    m_number->setObjectName(QStringLiteral("numberFormat"));
    m_number->setEditable(true);
    for (const auto& f : kNumberFormats)
        m_number->addItem(QString::fromUtf8(f[1]), QString::fromLatin1(f[0]));
    // A format from the table selects its entry; any other is shown as it is stored, in the
    // editable field.
    const int known = m_number->findData(format.numberFormat);
    if (known >= 0)
        m_number->setCurrentIndex(known);
    else
        m_number->setEditText(format.numberFormat);
    {
        // Takes the same steps as applyTo, so an untouched box compares equal. A stored "#.##0" is
        // not in the table, but its text matches the label of "#,##0"; both places read it as
        // "#,##0" and the cell keeps what it had.
        const int shown = m_number->findText(m_number->currentText());
        m_shownNumber =
            shown >= 0 ? m_number->itemData(shown).toString() : m_number->currentText().trimmed();
        if (m_shownNumber.isEmpty())
            m_shownNumber = QStringLiteral("General");
    }
    nf->addRow(QStringLiteral("&Formato:"), m_number);
    m_tabs->addTab(numberPage, QStringLiteral("&Numero"));

    auto* alignPage = new QWidget(this);
    auto* af = new QFormLayout(alignPage);
    m_horizontal = new QComboBox(alignPage);
    m_horizontal->setObjectName(QStringLiteral("horizontal"));
    // The order must follow the values of CellFormat::HAlign, since the index is cast from and to
    // that type.
    m_horizontal->addItems({QStringLiteral("Generale"), QStringLiteral("A sinistra"),
                            QStringLiteral("Al centro"), QStringLiteral("A destra"),
                            QStringLiteral("Riempi"), QStringLiteral("Giustificato"),
                            QStringLiteral("Centra nella selezione")});
    m_horizontal->setCurrentIndex(int(format.horizontal));
    af->addRow(QStringLiteral("&Orizzontale:"), m_horizontal);
    m_vertical = new QComboBox(alignPage);
    m_vertical->setObjectName(QStringLiteral("vertical"));
    // Here too the order is tied to the enum, CellFormat::VAlign.
    m_vertical->addItems({QStringLiteral("In alto"), QStringLiteral("Al centro"),
                          QStringLiteral("In basso"), QStringLiteral("Giustificato")});
    m_vertical->setCurrentIndex(int(format.vertical));
    af->addRow(QStringLiteral("&Verticale:"), m_vertical);
    m_wrap = new QCheckBox(QStringLiteral("&Testo a capo"), alignPage);
    m_wrap->setObjectName(QStringLiteral("wrap"));
    m_wrap->setChecked(format.wrap);
    af->addRow(QString(), m_wrap);
    m_tabs->addTab(alignPage, QStringLiteral("&Allineamento"));
    m_tabs->addTab(fontPage, QStringLiteral("&Carattere"));
    body()->addWidget(m_tabs);
}

void FormatCellsDialog::applyTo(CellFormat& f) const {
    // Only what was changed in the dialog: the other cells of the selection
    // keep what they have where the active cell differs from them.
    if (m_font->currentFont().family() != m_shownFamily)
        f.font.name = m_font->currentFont().family();
    if (m_size->value() != m_shownSize)
        f.font.setPointSize(m_size->value());
    // The comparison is with the starting format, not with f. If the active cell was bold and the
    // box is left ticked, a cell in f that is not bold stays so; unticking it removes bold from
    // every cell passed in.
    if (m_bold->isChecked() != m_format.font.bold)
        f.font.bold = m_bold->isChecked();
    if (m_italic->isChecked() != m_format.font.italic)
        f.font.italic = m_italic->isChecked();
    if (m_underline->isChecked() != m_format.font.underline)
        f.font.underline = m_underline->isChecked();
    if (m_strike->isChecked() != m_format.font.strikeout)
        f.font.strikeout = m_strike->isChecked();
    // Needed before the lines below, whose controls do not exist in the font dialog.
    if (m_fontOnly)
        return;
    // Text equal to a label gives that entry's stored format, whether picked or typed; anything
    // else is taken as typed, without outer spaces. An empty field means "General".
    const int i = m_number->findText(m_number->currentText());
    QString number = i >= 0 ? m_number->itemData(i).toString() : m_number->currentText().trimmed();
    if (number.isEmpty())
        number = QStringLiteral("General");
    if (number != m_shownNumber)
        f.numberFormat = number;
    if (m_horizontal->currentIndex() != int(m_format.horizontal))
        f.horizontal = CellFormat::HAlign(m_horizontal->currentIndex());
    if (m_vertical->currentIndex() != int(m_format.vertical))
        f.vertical = CellFormat::VAlign(m_vertical->currentIndex());
    if (m_wrap->isChecked() != m_format.wrap)
        f.wrap = m_wrap->isChecked();
}

// Starts from the full original, so values the controls could only approximate come back exact
// unless they were changed.
CellFormat FormatCellsDialog::format() const {
    CellFormat f = m_format;
    applyTo(f);
    return f;
}
