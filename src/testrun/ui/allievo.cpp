#include "testrun/ui/allievo.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/mainform.h"
#include "review/ui/risultati.h"
#include "testrun/ui/testform.h"

#include <QLabel>
#include <QLineEdit>

Allievo::Allievo(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("Allievo"));
    // No WA_DeleteOnClose: the close box only hides the window. Created again
    // it would start as "Allievo" and replace the name the test is recorded
    // under.
    setWindowTitle(QStringLiteral("Dati Allievo"));
    setGeometry(layout::rect(4050, 3735, 7155, 4215));
    setFont(layout::font(9.75));

    // The pupil number was never used; it stays, hidden, as it always was.
    auto* label1 = new QLabel(QStringLiteral("Numero Allievo"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    layout::place(label1, 840, 480, 2055, 375);
    label1->hide();
    auto* text1 = new QLineEdit(QStringLiteral("1"), this);
    text1->setObjectName(QStringLiteral("Text1"));
    layout::place(text1, 3840, 360, 495, 495);
    text1->hide();

    auto* label2 = new QLabel(QStringLiteral("Cognome e Nome Allievo"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    layout::place(label2, 840, 1320, 2655, 375);
    m_text2 = new QLineEdit(this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setAccessibleName(label2->text());
    layout::place(m_text2, 3840, 1200, 3015, 495);
    label2->setBuddy(m_text2);

    m_label3 = new QLabel(QStringLiteral("Risultati del Test"), this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setFont(layout::font(9.75, true, true));
    layout::place(m_label3, 120, 2280, 1935, 375);
    m_label3->hide();
    m_label4 = new QLabel(this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->setFont(layout::font(9.75, true));
    m_label4->setFrameShape(QFrame::Box);
    layout::place(m_label4, 2280, 2280, 4575, 495);
    m_label4->hide();

    m_command1 = new CommandButton(QStringLiteral("&O K"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(layout::font(12, true));
    layout::place(m_command1, 2640, 3240, 1815, 615);
    m_command2 = new CommandButton(QStringLiteral("&Stampa"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setFont(layout::font(12, true));
    layout::place(m_command2, 5280, 3240, 1815, 615);

    connect(m_text2, &QLineEdit::textChanged, this, &Allievo::text2Change);
    // Enter in the name box confirms, as "&O K" does.
    connect(m_text2, &QLineEdit::returnPressed, this, &Allievo::command1Click);
    connect(m_command1, &QPushButton::clicked, this, &Allievo::command1Click);
    connect(m_command2, &QPushButton::clicked, this, &Allievo::command2Click);
    // One Tab from "&O K", where the window opens, reaches the name.
    setTabOrder(m_command1, m_text2);
    setTabOrder(m_text2, m_command2);

    // Load: the name box starts as "Allievo", and so does the student's name.
    m_text2->setText(QStringLiteral("Allievo"));
}

void Allievo::hideResult() {
    m_label3->hide();
    m_label4->hide();
}

void Allievo::showResult(const QString& line) {
    m_label4->setText(line);
    m_label3->show();
    m_label4->show();
}

void Allievo::waitForNextStudent() {
    m_text2->clear();
    m_app.state().StudentEntered = NumText::int16(0);
    m_app.state().AwaitingStudent = true;
    m_app.forms().mainForm()->testButton()->setEnabled(false);
}

void Allievo::text2Change() { m_app.state().StudentName = m_text2->text(); }

void Allievo::command1Click() {
    SharedState& s = m_app.state();
    s.StudentEntered = NumText::int16(1);
    s.AwaitingStudent = false;
    const bool ready = s.StudentEntered.toDouble() * s.TestLoaded.toDouble() > 0;
    m_app.forms().mainForm()->testButton()->setEnabled(ready);
    m_app.forms().testForm()->setStudentName(s.StudentName);
    hide();
}

void Allievo::command2Click() {
    // The results of the test just ended: with results not written to file
    // the results window was not refreshed at its end and may still show
    // another student, so it is filled from the state before printing.
    // With results written it shows that test, or a record the teacher read.
    Risultati* results = m_app.forms().find<Risultati>();
    if (results && m_app.state().WriteResults != 1)
        results->CaricaRisultati();
    else
        results = m_app.forms().risultati(); // its load fills it
    results->stampClick();
}

void Allievo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_command1->setFocus();
}
