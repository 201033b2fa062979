/*
 * Edits the list of defined names held in m_names. The buttons work on the text in the name and
 * reference fields, not on the selected row; addName and deleteName change m_names and then call
 * refresh to rebuild the visible list. A refused entry is reported through the refused signal and
 * leaves m_names as it was. The caller reads the result from names().
 */
#include "sheet/ui/dialogs/definenamedialog.h"

#include "formula/formulaparser.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

DefineNameDialog::DefineNameDialog(const std::vector<DefinedName>& names, const QString& proposed,
                                   QWidget* parent)
    : QDialog(parent), m_names(names) {
    setObjectName(QStringLiteral("defineNameDialog"));
    setWindowTitle(QStringLiteral("Definisci Nome"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    form->addRow(QStringLiteral("&Nome:"), m_name);
    m_refersTo = new QLineEdit(proposed, this);
    m_refersTo->setObjectName(QStringLiteral("refersTo"));
    form->addRow(QStringLiteral("&Riferito a:"), m_refersTo);
    left->addLayout(form);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("names"));
    left->addWidget(m_list);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* add = new QPushButton(QStringLiteral("&Aggiungi"), this);
    add->setObjectName(QStringLiteral("add"));
    auto* del = new QPushButton(QStringLiteral("&Elimina"), this);
    del->setObjectName(QStringLiteral("delete"));
    for (auto* b : {ok, cancel, add, del})
        right->addWidget(b);
    right->addStretch();
    layout->addLayout(right);
    // An empty name field closes the dialog without adding anything. If addName refuses the entry,
    // the dialog stays open so it can be corrected.
    connect(ok, &QPushButton::clicked, this, [this] {
        // A name typed but not yet added is added by OK.
        if (m_name->text().trimmed().isEmpty() || addName())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] { addName(); });
    connect(del, &QPushButton::clicked, this, &DefineNameDialog::deleteName);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(m_names.size())) {
            m_name->setText(m_names[std::size_t(row)].name);
            m_refersTo->setText(u'=' + m_names[std::size_t(row)].formula);
        }
    });
    refresh();
}

// Hidden names stay in m_names, and so in the result, but are not listed.
void DefineNameDialog::refresh() {
    m_list->clear();
    for (const DefinedName& n : m_names)
        if (!n.hidden)
            m_list->addItem(n.name);
}

bool DefineNameDialog::addName() {
    // One first character and up to 254 more, so at most 255. The first may be a letter, an
    // underscore or a backslash.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_\\\\][A-Za-z0-9_.]{0,254}$"));
    // One or two letters followed by digits read as a cell: AB12 is refused, while ABC1 passes.
    static const QRegularExpression cellLike(QStringLiteral("^[A-Za-z]{1,2}[0-9]+$"));
    const QString name = m_name->text().trimmed();
    if (!valid.match(name).hasMatch() || cellLike.match(name).hasMatch() ||
        name.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
        name.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
        emit refused(QStringLiteral("Nome non valido: %1. Un nome comincia con una lettera, non "
                                    "contiene spazi e non è un riferimento di cella.")
                         .arg(name));
        return false;
    }
    // The formula is stored without its equals sign, so "= A1" becomes "A1"; the list's handler
    // puts the sign back when it fills the field. It must parse before m_names is touched.
    QString formula = m_refersTo->text().trimmed();
    if (formula.startsWith(u'='))
        formula = formula.mid(1).trimmed();
    QString why;
    if (formula.isEmpty() || !formulaparser::parse(formula, &why)) {
        emit refused(QStringLiteral("Riferimento non valido: %1").arg(m_refersTo->text()));
        return false;
    }
    // Looks for an entry with a negative sheet and the same name in any case. Adding "tax" when
    // "Tax" exists changes the formula and keeps the old spelling. A new entry gets -1, so adding
    // it again finds it here.
    auto it = std::find_if(m_names.begin(), m_names.end(), [&](const DefinedName& n) {
        return n.sheet < 0 && n.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it != m_names.end())
        it->formula = formula;
    else
        m_names.push_back({name, formula, -1, false});
    refresh();
    return true;
}

// Matches the typed name without regard to case and spares hidden entries. A name that matches
// nothing leaves m_names unchanged, but the field is still cleared.
void DefineNameDialog::deleteName() {
    const QString name = m_name->text().trimmed();
    std::erase_if(m_names, [&](const DefinedName& n) {
        return !n.hidden && n.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    m_name->clear();
    refresh();
}
