/*
 * Checks the typed password and sets the shared MasterMode from the result: 1 on a match, 0
 * otherwise. A click on OK, which Enter in the field also triggers, runs the check. A match also
 * reveals two buttons of the main window, and either way this window hides.
 */
#include "app/ui/master.h"

#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/mainform.h"
#include "core/numrules.h"
#include "core/ui.h"

#include <QLabel>
#include <QLineEdit>

Master::Master(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("Master"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pwd x Parametri"));
    resize(layout::px(3810), layout::px(1980));

    auto* label = new QLabel(QStringLiteral("Password"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout::place(label, 240, 240, 1095, 285);

    m_pwd = new QLineEdit(QStringLiteral("0000"), this);
    m_pwd->setObjectName(QStringLiteral("Pwd"));
    m_pwd->setEchoMode(QLineEdit::Password);
    m_pwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_pwd->setAccessibleName(label->text());
    layout::place(m_pwd, 1440, 240, 1935, 315);
    label->setBuddy(m_pwd);

    auto* ok = new CommandButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setFont(layout::font(9.75));
    layout::place(ok, 1320, 840, 1095, 495);
    connect(ok, &QPushButton::clicked, this, &Master::command1Click);
    connect(m_pwd, &QLineEdit::returnPressed, ok, &QPushButton::animateClick);
}

void Master::command1Click() {
    SharedState& s = m_app.state();
    // Zero is set first, so a failed check also takes away the 1 that MainForm::startUp sets;
    // MainForm::command5Click then passes false to setListCorrectVisible.
    s.MasterMode = NumText::int16(0);
    // The warning does not end the method: the check below still runs and decides the mode.
    if (m_app.secrets().masterPasswordDamaged())
        m_app.ui().message(QStringLiteral("La password master salvata in %1 è danneggiata.\n"
                                          "L'insegnante la imposta di nuovo dal terminale con il "
                                          "comando\n    verifex --home \"%2\" "
                                          "--set-master-password")
                               .arg(m_app.secrets().path(), m_app.home()),
                           QString(), Ui::Icon::Warning);
    if (m_app.secrets().checkMasterPassword(numrules::leadingNumber(m_pwd->text())))
        s.MasterMode = NumText::int16(1);
    if (s.MasterMode.equals(1)) {
        m_app.forms().mainForm()->convertiButton()->setVisible(true);
        m_app.forms().mainForm()->domandeButton()->setVisible(true);
    }
    // Hiding does not trigger WA_DeleteOnClose, which acts on a close, so the window object
    // outlives a press of OK.
    hide();
}
