#include "review/ui/scelris.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/drivedir.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/modal.h"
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
    m_combo1->setEditText(QStringLiteral("GENERAL"));
    // A results file kept aside has its date in its name: every name shows
    // whole, the button and the window making room.
    if (const int grow = layout::widenToEntries(m_combo1)) {
        label1->resize(label1->width() + grow, label1->height());
        m_command1->move(m_command1->x() + grow, m_command1->y());
        resize(width() + grow, height());
    }
    app.state().ResultsFile = NumText();
}

namespace {

// The chooser, made the first time once TestDir holds a results file; nothing
// when the teacher gave up on the folder.
ScelRis* chooser(App& app) {
    if (!app.forms().find<ScelRis>()) {
        while (!filelookup::anyNoCase(app.state().TestDir, kPattern))
            if (!DriveDir::choose(app))
                return nullptr;
    }
    return app.forms().scelRis();
}

} // namespace

bool ScelRis::choose(App& app) {
    QPointer<ScelRis> c = chooser(app);
    if (!c)
        return false;
    c->m_accepted = false;
    c->m_readOnOk = true;
    showModal(c);
    return c && c->m_accepted;
}

std::optional<QString> ScelRis::pick(App& app) {
    // Made here the first time, the chooser would clear ResultsFile: the
    // file the results window shows stays named.
    const NumText shown = app.state().ResultsFile;
    QPointer<ScelRis> c = chooser(app);
    app.state().ResultsFile = shown;
    if (!c)
        return std::nullopt;
    c->m_accepted = false;
    c->m_readOnOk = false;
    showModal(c);
    if (!c || !c->m_accepted)
        return std::nullopt;
    c->m_readOnOk = true;
    const QString name = c->m_combo1->currentText().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void ScelRis::command1Click() {
    if (!isVisible())
        return; // Enter after the chooser was hidden
    hide();
    m_accepted = true;
    if (!m_readOnOk)
        return;
    m_app.state().ResultsFile = NumText::text(m_combo1->currentText().trimmed());
    LeggeAllievo(m_app);
}

ResultsFile::ReadOutcome ScelRis::LeggeAllievo(App& app) {
    using Status = ResultsFile::ReadOutcome::Status;
    const ResultsFile::ReadOutcome r = ResultsFile::LeggeAllievo(app.results(), app.state());
    QString text;
    if (r.status == Status::Skipped) {
        text = QStringLiteral("La scrittura dei risultati su file è disattivata: "
                              "nessun risultato è stato letto.");
    } else if (r.status == Status::Missing) {
        text = QStringLiteral("File dei risultati non trovato:\n") + r.path;
    } else if (r.damaged) {
        text = QStringLiteral("File dei risultati danneggiato (%1).\n").arg(r.problem);
        text += r.recordRead() ? QStringLiteral("Si mostra il risultato n. %1 di:\n").arg(r.record)
                               : QStringLiteral("Nessun risultato letto da:\n");
        text += r.path;
    } else if (!r.recordRead()) {
        text = QStringLiteral("Il file non contiene ancora risultati:\n") + r.path;
    }
    if (!text.isEmpty())
        app.ui().message(text, QString(), Ui::Icon::Warning);
    return r;
}
