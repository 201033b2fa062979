/*
 * Asks how cells should move for an insertion or a deletion, using one set of four radio buttons
 * with captions to suit. The caller reads choice() after acceptance and passes it on as a number.
 */
#include "sheet/ui/dialogs/shiftcellsdialog.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

ShiftCellsDialog::ShiftCellsDialog(bool inserting, QWidget* parent)
    : DialogBase(inserting ? QStringLiteral("insertDialog") : QStringLiteral("deleteDialog"),
                 inserting ? QStringLiteral("Inserisci") : QStringLiteral("Elimina"), parent) {
    auto* group =
        new QGroupBox(inserting ? QStringLiteral("Inserisci") : QStringLiteral("Elimina"), this);
    auto* v = new QVBoxLayout(group);
    // The order fixes the result, because choice() returns the index plus one: whole rows, at
    // index 2, give 3. Captions and names must stay in step.
    const QString captions[4] = {
        inserting ? QStringLiteral("Sposta le celle in &basso")
                  : QStringLiteral("Sposta le celle in &alto"),
        inserting ? QStringLiteral("Sposta le celle a &destra")
                  : QStringLiteral("Sposta le celle a &sinistra"),
        QStringLiteral("&Riga intera"),
        QStringLiteral("&Colonna intera"),
    };
    const char* names[4] = {"shiftVertical", "shiftHorizontal", "wholeRows", "wholeColumns"};
    for (int i = 0; i < 4; ++i) {
        m_options[i] = new QRadioButton(captions[i], group);
        m_options[i]->setObjectName(QString::fromLatin1(names[i]));
        v->addWidget(m_options[i]);
    }
    // One option is on from the start, so accepting at once gives 1.
    m_options[0]->setChecked(true);
    body()->addWidget(group);
}

int ShiftCellsDialog::choice() const {
    for (int i = 0; i < 4; ++i)
        if (m_options[i]->isChecked())
            return i + 1;
    return 1;
}
