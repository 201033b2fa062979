/*
 * Asks for the direction, headings and up to three keys of a sort. The constructor keeps the
 * range's corners, and fillKeys() builds the key lists from them, again each time the direction
 * changes. After acceptance the caller reads byRows(), hasHeader() and key(), which packs a line
 * and its order into one signed number. The dialog itself sorts nothing.
 */
#include "sheet/ui/dialogs/sortdialog.h"

#include "formula/formulalexer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

SortDialog::SortDialog(int firstRow, int firstColumn, int lastRow, int lastColumn, QWidget* parent)
    : DialogBase(QStringLiteral("sortDialog"), QStringLiteral("Ordina"), parent),
      m_first{firstRow, firstColumn}, m_last{lastRow, lastColumn} {
    auto* direction = new QGroupBox(QStringLiteral("Ordina"), this);
    auto* d = new QHBoxLayout(direction);
    m_rows = new QRadioButton(QStringLiteral("per &righe"), direction);
    m_rows->setObjectName(QStringLiteral("byRows"));
    m_columns = new QRadioButton(QStringLiteral("per co&lonne"), direction);
    m_columns->setObjectName(QStringLiteral("byColumns"));
    m_rows->setChecked(true);
    d->addWidget(m_rows);
    d->addWidget(m_columns);
    body()->addWidget(direction);
    m_header = new QCheckBox(QStringLiteral("La prima riga contiene le &intestazioni"), this);
    m_header->setObjectName(QStringLiteral("header"));
    body()->addWidget(m_header);
    auto* form = new QFormLayout;
    const char* labels[3] = {"&Prima chiave:", "&Seconda chiave:", "&Terza chiave:"};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        m_keys[i] = new QComboBox(this);
        m_keys[i]->setObjectName(QStringLiteral("key%1").arg(i + 1));
        m_order[i] = new QComboBox(this);
        m_order[i]->setObjectName(QStringLiteral("order%1").arg(i + 1));
        m_order[i]->addItems({QStringLiteral("Crescente"), QStringLiteral("Decrescente")});
        row->addWidget(m_keys[i], 1);
        row->addWidget(m_order[i]);
        // A label of its own, so that its letter leads to the key's box.
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setBuddy(m_keys[i]);
        form->addRow(label, row);
    }
    body()->addLayout(form);
    // Called by hand once, as the first setChecked came before the connection. Watching one button
    // suffices, because switching to the other toggles it too.
    fillKeys();
    connect(m_rows, &QRadioButton::toggled, this, [this] { fillKeys(); });
}

void SortDialog::fillKeys() {
    // Sorting rows, the keys are the columns of the range; else its rows.
    const bool rows = byRows();
    const int first = rows ? m_first[1] : m_first[0];
    const int last = std::min(rows ? m_last[1] : m_last[0], first + 255);
    m_header->setText(rows ? QStringLiteral("La prima riga contiene le &intestazioni")
                           : QStringLiteral("La prima colonna contiene le &intestazioni"));
    for (int i = 0; i < 3; ++i) {
        // Clearing drops earlier choices, since a column's number means nothing as a row. The
        // first key then falls on the first line and the others on "(nessuna)".
        m_keys[i]->clear();
        if (i > 0)
            m_keys[i]->addItem(QStringLiteral("(nessuna)"), 0);
        // For columns 3 to 5, column 3 is named by its zero-based index 2 and stored as 1.
        for (int line = first; line <= last; ++line)
            m_keys[i]->addItem(
                rows ? QStringLiteral("Colonna %1").arg(formulalexer::columnName(line - 1))
                     : QStringLiteral("Riga %1").arg(line),
                line - first + 1); // counted within the range, as the sort takes keys
    }
}

bool SortDialog::byRows() const { return m_rows->isChecked(); }

bool SortDialog::hasHeader() const { return m_header->isChecked(); }

// The third line in descending order gives -3. An unused key gives 0 whatever its order box says,
// and so does an empty list.
int SortDialog::key(int index) const {
    const int line = m_keys[index]->currentData().toInt();
    if (line == 0)
        return 0;
    return m_order[index]->currentIndex() == 1 ? -line : line;
}
