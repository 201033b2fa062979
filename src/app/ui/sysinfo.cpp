/*
 * Shows a list of facts in two columns and copies them as text. setFacts must be called after
 * construction, as it fills both the list and m_text; the copy button uses m_text, so it takes all
 * the facts whatever row is selected.
 */
#include "app/ui/sysinfo.h"

#include "app/systemfacts.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/layout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

SysInfo::SysInfo(App& app)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_app(app) {
    setObjectName(QStringLiteral("SysInfo"));
    // The window deletes itself when closed by a button, a key or its close box, so a pointer kept
    // to it does not stay valid.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Informazioni di sistema"));
    resize(layout::px(8400), layout::px(4200));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstFacts"));
    m_list->setAccessibleName(windowTitle());
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Voce"), QStringLiteral("Valore")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The value column takes the width left over when setFacts has fitted the first column to the
    // names.
    m_list->header()->setStretchLastSection(true);
    layout::place(m_list, 120, 120, 8160, 3300);

    auto* copy = new CommandButton(QStringLiteral("&Copia"), this);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    copy->setToolTip(QStringLiteral("Copia le informazioni negli appunti"));
    layout::place(copy, 5520, 3600, 1260, 375);
    connect(copy, &QPushButton::clicked, this, &SysInfo::cmdCopyClick);

    auto* ok = new CommandButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    layout::place(ok, 7020, 3600, 1260, 375);
    connect(ok, &QPushButton::clicked, this, &SysInfo::cmdOKClick);

    setTabOrder(m_list, copy);
    setTabOrder(copy, ok);
}

// Clears the list first, so it can be called again with new facts. The list owns the items created
// here, and facts itself is not needed afterwards.
void SysInfo::setFacts(const SystemFacts& facts) {
    m_list->clear();
    for (const SystemFacts::Fact& f : facts.facts)
        new QTreeWidgetItem(m_list, {f.name, f.value});
    m_list->resizeColumnToContents(0);
    m_list->setCurrentItem(m_list->topLevelItem(0));
    m_text = facts.toText();
}

void SysInfo::cmdCopyClick() { QGuiApplication::clipboard()->setText(m_text); }

void SysInfo::cmdOKClick() { close(); }

// Receives the keys that the focused child has not used; those not handled here go on to QWidget.
void SysInfo::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc both leave, as "OK" does.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOKClick();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
