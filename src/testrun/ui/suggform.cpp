/*
 * Shows the hint of the current question in a read-only box, above a note that it lowers the
 * score. The controls are built once, but the text is fetched at each show, so the same window can
 * serve one question after another.
 */
#include "testrun/ui/suggform.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/layout.h"

#include <QLabel>
#include <QTextEdit>

SuggForm::SuggForm(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("SuggForm"));
    // Closing destroys the window, while OK only hides it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SUGGERIMENTI"));
    resize(layout::rect(0, 0, 4680, 3660).size());

    m_rtb1 = new QTextEdit(this);
    m_rtb1->setObjectName(QStringLiteral("RTB1"));
    m_rtb1->setReadOnly(true);
    m_rtb1->setAcceptRichText(false);
    layout::place(m_rtb1, 240, 120, 4215, 2415);

    auto* label1 =
        new QLabel(QStringLiteral("Il suggerimento abbassa il punteggio della domanda"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    layout::place(label1, 360, 2760, 3975, 255);

    auto* command1 = new CommandButton(QStringLiteral("OK"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    layout::place(command1, 1680, 3120, 1335, 375);
    connect(command1, &QPushButton::clicked, this, &SuggForm::command1Click);
    // The reader closes the hint with Enter.
    setFocusProxy(command1);
}

void SuggForm::command1Click() { hide(); }

void SuggForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SharedState& s = m_app.state();
    // A reference, so the placeholder for an empty hint is also written into the shared state.
    // CurrentQuestion must be a valid index here.
    QString& hint = s.HintText.at(s.CurrentQuestion);
    if (hint.isEmpty())
        hint = QStringLiteral("NESSUN SUGGERIMENTO");
    m_rtb1->setPlainText(hint);
    focusProxy()->setFocus();
}
