/*
 * Lets the user pick a results file by name and reads it into the shared state. choose first makes
 * sure the test folder holds such files, then shows the window modally and reports whether a name
 * was confirmed. Confirming stores the name in the state and then calls LeggeAllievo, which reads
 * the file and tells the user when there is nothing to show or the file is damaged.
 */
#include "review/scelris.h"

#include "app/app.h"
#include "app/commandbutton.h"
#include "app/drivedir.h"
#include "app/formregistry.h"
#include "app/layout.h"
#include "app/modal.h"
#include "app/sharedstate.h"
#include "core/filelookup.h"
#include "core/ui.h"
#include "testrun/resultsfile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

const QString kPattern = QStringLiteral("*.RST");

} // namespace

ScelRis::ScelRis(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("ScelRis"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Scelta File Risultati"));
    setGeometry(layout::rect(1920, 2190, 4755, 2235));

    auto* label1 = new QLabel(QStringLiteral("File da caricare"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    layout::place(label1, 1200, 360, 1332, 288);

    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(true);
    // A typed name is used without being added to the list.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->setAccessibleName(label1->text());
    layout::place(m_combo1, 1200, 840, 1332, 288);

    m_command1 = new CommandButton(QStringLiteral(" &O K"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(layout::font(9.75, true));
    layout::place(m_command1, 3240, 840, 855, 375);
    connect(m_command1, &QPushButton::clicked, this, &ScelRis::command1Click);
    // A typed name is taken with Enter as with the button.
    connect(m_combo1->lineEdit(), &QLineEdit::returnPressed, this, &ScelRis::command1Click);

    // Bank names: the file names without ".RST", sorted ignoring case.
    for (const QString& file : filelookup::listNoCase(app.state().TestDir, kPattern))
        m_combo1->addItem(file.left(file.size() - 4));
    // No name is picked yet: the arrow keys then start from the first one,
    // which is the only way down the list with one results file.
    m_combo1->setCurrentIndex(-1);
    // Must follow setCurrentIndex(-1), which clears the edit text.
    m_combo1->setEditText(QStringLiteral("GENERAL"));
    app.state().ResultsFile = NumText();
}

bool ScelRis::choose(App& app) {
    // The folder is checked only when no chooser is open yet. Each new folder is tested again, and
    // giving up the folder choice returns false before a window is made.
    if (!app.forms().find<ScelRis>()) {
        while (!filelookup::anyNoCase(app.state().TestDir, kPattern))
            if (!DriveDir::choose(app))
                return false;
    }
    // Closing the window deletes it, so the guarded pointer may be null once showModal returns.
    QPointer<ScelRis> chooser = app.forms().scelRis();
    chooser->m_accepted = false;
    showModal(chooser);
    return chooser && chooser->m_accepted;
}

void ScelRis::command1Click() {
    if (!isVisible())
        return; // Enter after the chooser was hidden
    hide();
    // Accepted means a name was confirmed, not that it could be read: choose returns true even
    // after a warning.
    m_accepted = true;
    m_app.state().ResultsFile = NumText::text(m_combo1->currentText().trimmed());
    LeggeAllievo(m_app);
}

void ScelRis::LeggeAllievo(App& app) {
    using Status = ResultsFile::ReadOutcome::Status;
    const ResultsFile::ReadOutcome r = ResultsFile::LeggeAllievo(app.results(), app.state());
    QString text;
    if (r.status == Status::Skipped) {
        text = QStringLiteral("La scrittura dei risultati su file è disattivata: "
                              "nessun risultato è stato letto.");
    } else if (r.status == Status::Missing) {
        // Damage is tested before the missing record, because a damaged file may have no record
        // either and its problem must be named.
        text = QStringLiteral("File dei risultati non trovato:\n") + r.path;
    } else if (r.damaged) {
        text = QStringLiteral("File dei risultati danneggiato (%1).\n").arg(r.problem);
        // The record number is filled in before the texts are joined, so a "%1" inside the problem
        // text stays as it is.
        text += r.recordRead() ? QStringLiteral("Si mostra il risultato n. %1 di:\n").arg(r.record)
                               : QStringLiteral("Nessun risultato letto da:\n");
        text += r.path;
    } else if (!r.recordRead()) {
        text = QStringLiteral("Il file non contiene ancora risultati:\n") + r.path;
    }
    if (!text.isEmpty())
        app.ui().message(text, QString(), Ui::Icon::Warning);
}
