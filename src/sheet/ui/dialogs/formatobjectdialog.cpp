/*
 * Edits the properties of one drawing object, building only the controls that suit its kind. A
 * control that was not built keeps a null pointer, and applyTo uses that to leave the matching
 * fields alone. Chosen colours wait in m_line and m_fill, since the buttons only show a swatch;
 * nothing reaches an object until applyTo is called.
 */
#include "sheet/ui/dialogs/formatobjectdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

FormatObjectDialog::FormatObjectDialog(const DrawingObject& object, ColourDialog chooseColour,
                                       QWidget* parent)
    : DialogBase(QStringLiteral("formatObjectDialog"), QStringLiteral("Formato Oggetto"), parent),
      m_object(object), m_chooseColour(std::move(chooseColour)), m_line(object.lineColor),
      m_fill(object.fillColor) {
    auto* form = new QFormLayout();
    body()->addLayout(form);
    const int k = object.kind;
    const bool shape = k == DrawingObject::Line || k == DrawingObject::Rectangle ||
                       k == DrawingObject::Oval || k == DrawingObject::Arc ||
                       k == DrawingObject::Polygon;
    if (shape) {
        m_lineButton = new QPushButton(QStringLiteral("&Colore linea..."), this);
        m_lineButton->setObjectName(QStringLiteral("lineColour"));
        showColour(m_lineButton, m_line);
        connect(m_lineButton, &QPushButton::clicked, this, [this] {
            // An empty result from the colour dialog leaves the colour and its swatch as they
            // were.
            if (const auto c = m_chooseColour(m_line)) {
                m_line = *c;
                showColour(m_lineButton, m_line);
            }
        });
        form->addRow(QStringLiteral("Linea:"), m_lineButton);
        m_width = new QSpinBox(this);
        m_width->setObjectName(QStringLiteral("lineWidth"));
        m_width->setRange(0, 12);
        m_width->setSuffix(QStringLiteral(" pt"));
        m_width->setValue(object.lineWidth);
        form->addRow(QStringLiteral("&Spessore:"), m_width);
    }
    if (object.filled()) {
        m_filled = new QCheckBox(QStringLiteral("&Riempimento"), this);
        m_filled->setObjectName(QStringLiteral("filled"));
        // An invalid colour stands for no fill: the box starts unticked, and white serves as the
        // swatch and as the starting point for choosing.
        m_filled->setChecked(m_fill.isValid());
        m_fillButton = new QPushButton(QStringLiteral("Colore &riempimento..."), this);
        m_fillButton->setObjectName(QStringLiteral("fillColour"));
        showColour(m_fillButton, m_fill.isValid() ? m_fill : QColor(Qt::white));
        connect(m_fillButton, &QPushButton::clicked, this, [this] {
            if (const auto c = m_chooseColour(m_fill.isValid() ? m_fill : QColor(Qt::white))) {
                m_fill = *c;
                // Choosing a colour also turns the fill on; with the box unticked, applyTo would
                // drop the colour.
                m_filled->setChecked(true);
                showColour(m_fillButton, m_fill);
            }
        });
        form->addRow(m_filled, m_fillButton);
    }
    if (k == DrawingObject::Button || k == DrawingObject::CheckBox) {
        m_text = new QLineEdit(object.text, this);
        m_text->setObjectName(QStringLiteral("caption"));
        form->addRow(QStringLiteral("&Testo:"), m_text);
    }
    if (k == DrawingObject::CheckBox) {
        m_checked = new QCheckBox(QStringLiteral("Se&lezionata"), this);
        m_checked->setObjectName(QStringLiteral("checked"));
        m_checked->setChecked(object.checked);
        form->addRow(QString(), m_checked);
    }
    if (k == DrawingObject::Chart || k == DrawingObject::DropDown) {
        // An object without a source shows an empty field, which applyTo turns back into no
        // source.
        m_source = new QLineEdit(object.source ? object.source->toText() : QString(), this);
        m_source->setObjectName(QStringLiteral("source"));
        form->addRow(k == DrawingObject::Chart ? QStringLiteral("&Dati (celle):")
                                               : QStringLiteral("&Voci (celle):"),
                     m_source);
    }
}

// An invalid colour is drawn as black in the swatch only; m_line itself is not changed by this.
void FormatObjectDialog::showColour(QPushButton* b, const QColor& c) {
    QPixmap swatch(16, 16);
    swatch.fill(c.isValid() ? c : QColor(Qt::black));
    b->setIcon(QIcon(swatch));
}

// The cell range comes first because it is the one input that can fail: on false, o has not been
// touched at all. The error pointer may be null.
bool FormatObjectDialog::applyTo(DrawingObject& o, QString* error) const {
    if (m_source) {
        const QString text = m_source->text().trimmed();
        if (text.isEmpty()) {
            o.source.reset();
        } else {
            const auto r = CellRange::parse(text);
            if (!r) {
                if (error)
                    *error = QStringLiteral("Intervallo di celle non valido: %1").arg(text);
                return false;
            }
            o.source = r;
        }
    }
    // m_width is created together with m_lineButton, so one test covers both.
    if (m_lineButton) {
        o.lineColor = m_line;
        o.lineWidth = m_width->value();
    }
    // Three outcomes: unticked stores an invalid colour, meaning no fill; ticked stores the chosen
    // colour; ticked with none ever chosen stores white, as the swatch showed.
    if (m_filled)
        o.fillColor =
            m_filled->isChecked() ? (m_fill.isValid() ? m_fill : QColor(Qt::white)) : QColor();
    if (m_text)
        o.text = m_text->text();
    if (m_checked)
        o.checked = m_checked->isChecked();
    return true;
}
