#include "app/formregistry.h"

#include "app/drivedir.h"
#include "app/frminit.h"
#include "app/mainform.h"
#include "app/master.h"
#include "app/parametri.h"
#include "bank/classe.h"
#include "review/lista.h"
#include "review/risultati.h"
#include "review/scelris.h"
#include "tableprint/stampa.h"
#include "testrun/allievo.h"
#include "testrun/immform.h"
#include "testrun/suggform.h"
#include "testrun/testform.h"

FormRegistry::~FormRegistry() {
    // Newest first, so a window never outlives one it was made for.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        delete it->data();
}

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
