// Verifex.cfg: any settings file, then the checks a start and a test make.
#include "app/secretstore.h"
#include "fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SecretStore store(fuzzfiles::put(QStringLiteral("Verifex.cfg"), data, size));
    store.hasMasterPassword();
    store.masterPasswordDamaged();
    store.hasUnlockWord();
    store.unlockWordDamaged();
    store.checkMasterPassword(1234);
    store.checkUnlockWord(QStringLiteral("ok"));
    return 0;
}
