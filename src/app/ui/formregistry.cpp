/*
 * Deletes the windows at the end and gives each type a named way into form(), which creates the
 * window when there is none. These calls live here because they need the complete window classes,
 * which the header only declares.
 */
#include "app/ui/formregistry.h"

#include "app/ui/drivedir.h"
#include "app/ui/frminit.h"
#include "app/ui/mainform.h"
#include "app/ui/master.h"
#include "app/ui/parametri.h"
#include "bank/ui/classe.h"
#include "review/ui/lista.h"
#include "review/ui/risultati.h"
#include "review/ui/scelris.h"
#include "tableprint/ui/stampa.h"
#include "testrun/ui/allievo.h"
#include "testrun/ui/immform.h"
#include "testrun/ui/suggform.h"
#include "testrun/ui/testform.h"

// Windows already destroyed have left null pointers, and deleting those does nothing. No window's
// destructor may call form() here, as that changes m_order while the loop walks it.
FormRegistry::~FormRegistry() {
    // Newest first, so a window never outlives one it was made for.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        delete it->data();
}

// To look for a window without creating it, use find() instead.
Classe* FormRegistry::classe() { return form<Classe>(); }
DriveDir* FormRegistry::driveDir() { return form<DriveDir>(); }
MainForm* FormRegistry::mainForm() { return form<MainForm>(); }
FrmInit* FormRegistry::frmInit() { return form<FrmInit>(); }
Master* FormRegistry::master() { return form<Master>(); }
Parametri* FormRegistry::parametri() { return form<Parametri>(); }
Risultati* FormRegistry::risultati() { return form<Risultati>(); }
ScelRis* FormRegistry::scelRis() { return form<ScelRis>(); }
Lista* FormRegistry::lista() { return form<Lista>(); }
TestForm* FormRegistry::testForm() { return form<TestForm>(); }
Allievo* FormRegistry::allievo() { return form<Allievo>(); }
SuggForm* FormRegistry::suggForm() { return form<SuggForm>(); }
ImmForm* FormRegistry::immForm() { return form<ImmForm>(); }
Stampa* FormRegistry::stampa() { return form<Stampa>(); }
