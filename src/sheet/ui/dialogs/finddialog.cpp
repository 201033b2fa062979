/*
 * Runs searches and replacements on the active sheet through the SheetControl it is given. Each
 * action reads the fields and check boxes afresh, calls the document, and shows its outcome by
 * moving the active cell or by a message through tell(). The same class serves as the find and the
 * replace dialog; the replacing flag decides which controls exist.
 */
#include "sheet/ui/dialogs/finddialog.h"

#include "sheet/ui/sheetcontrol.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(SheetControl& ss, bool replacing, QWidget* parent)
    : QDialog(parent), m_ss(ss) {
    setObjectName(replacing ? QStringLiteral("replaceDialog") : QStringLiteral("findDialog"));
    setWindowTitle(replacing ? QStringLiteral("Sostituisci") : QStringLiteral("Trova"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_what = new QLineEdit(this);
    m_what->setObjectName(QStringLiteral("what"));
    form->addRow(QStringLiteral("&Trova:"), m_what);
    // Without replacing, m_with stays null. replaceOne and replaceAll read it, so they need a
    // dialog built with replacing set; their buttons are created under the same condition.
    if (replacing) {
        m_with = new QLineEdit(this);
        m_with->setObjectName(QStringLiteral("with"));
        form->addRow(QStringLiteral("Sostituisci &con:"), m_with);
    }
    left->addLayout(form);
    m_matchCase = new QCheckBox(QStringLiteral("&Maiuscole/minuscole"), this);
    m_matchCase->setObjectName(QStringLiteral("matchCase"));
    m_wholeCell = new QCheckBox(QStringLiteral("Cella &intera"), this);
    m_wholeCell->setObjectName(QStringLiteral("wholeCell"));
    left->addWidget(m_matchCase);
    left->addWidget(m_wholeCell);
    left->addStretch();
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* next = new QPushButton(QStringLiteral("Trova &successivo"), this);
    next->setObjectName(QStringLiteral("findNext"));
    // As the default button, it lets Enter in the search field start the search.
    next->setDefault(true);
    right->addWidget(next);
    connect(next, &QPushButton::clicked, this, &FindDialog::findNext);
    if (replacing) {
        auto* one = new QPushButton(QStringLiteral("&Sostituisci"), this);
        one->setObjectName(QStringLiteral("replaceOne"));
        auto* all = new QPushButton(QStringLiteral("Sostituisci t&utto"), this);
        all->setObjectName(QStringLiteral("replaceAll"));
        right->addWidget(one);
        right->addWidget(all);
        connect(one, &QPushButton::clicked, this, &FindDialog::replaceOne);
        connect(all, &QPushButton::clicked, this, &FindDialog::replaceAll);
    }
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("close"));
    right->addWidget(close);
    right->addStretch();
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(right);
}

namespace {
// Read at every action, so a box ticked between two clicks counts for the next one.
SheetDocument::FindOptions options(QCheckBox* matchCase, QCheckBox* wholeCell) {
    SheetDocument::FindOptions o;
    o.matchCase = matchCase->isChecked();
    o.wholeCell = wholeCell->isChecked();
    return o;
}
} // namespace

// The control counts rows and columns from 1 and the document from 0, so the active cell at row 5,
// column 3 is passed as 4, 2. The dialog stays open after a hit, and the next click searches from
// the cell just found.
void FindDialog::findNext() {
    const auto hit =
        m_ss.document().find(m_ss.activeSheet(), m_ss.ActiveRow() - 1, m_ss.ActiveColumn() - 1,
                             m_what->text(), options(m_matchCase, m_wholeCell));
    if (!hit) {
        m_ss.tell(QStringLiteral("Impossibile trovare \"%1\".").arg(m_what->text()));
        return;
    }
    // Back to counting from 1: a hit at 9, 0 activates row 10, column 1.
    m_ss.setActiveCell(hit->first + 1, hit->second + 1);
}

// Tries the active cell first and searches on only when nothing was replaced there. Typically one
// click finds a cell and the next replaces in it, leaving the active cell where it is. On a
// protected sheet the replacement is skipped and the click only searches.
void FindDialog::replaceOne() {
    const auto o = options(m_matchCase, m_wholeCell);
    if (!m_ss.SheetProtected() &&
        m_ss.document().replaceIn(m_ss.activeSheet(), m_ss.ActiveRow() - 1, m_ss.ActiveColumn() - 1,
                                  m_what->text(), m_with->text(), o))
        return;
    findNext();
}

void FindDialog::replaceAll() {
    // Checked before the document is called, because the protection is tested here in the dialog.
    if (m_ss.SheetProtected()) {
        m_ss.tell(QStringLiteral("Il foglio è protetto: togliere la protezione per modificarlo."));
        return;
    }
    const int n = m_ss.document().replaceAll(m_ss.activeSheet(), m_what->text(), m_with->text(),
                                             options(m_matchCase, m_wholeCell));
    // A count of 0 gives the same message as a search without a hit.
    m_ss.tell(n == 0 ? QStringLiteral("Impossibile trovare \"%1\".").arg(m_what->text())
                     : QStringLiteral("Sostituzioni eseguite: %1.").arg(n));
}
