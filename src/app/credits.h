#pragma once

#include "app/version.h"

#include <QString>

// Who made the program, as its windows credit it.
namespace credits {

inline QString authorLine() { return QStringLiteral("Verifex per la scuola"); }
inline QString copyrightLine() { return QStringLiteral("(c) Gli autori di Verifex"); }
inline QString productTitle() { return QStringLiteral("VERIFEX"); }
inline int versionMajor() { return VERIFEX_VERSION_MAJOR; }
inline int versionMinor() { return VERIFEX_VERSION_MINOR; }
inline int versionRevision() { return VERIFEX_VERSION_PATCH; }
// "2.1.32": major, minor and revision.
inline QString versionText() { return QStringLiteral(VERIFEX_VERSION); }
inline QString disclaimer() {
    return QStringLiteral("Programma per le verifiche a scelta multipla in classe. ") +
           copyrightLine() +
           QStringLiteral(". Segnalazioni e suggerimenti: al responsabile del laboratorio "
                          "della scuola, che li gira agli autori.");
}
inline QString description() { return QStringLiteral("Software per la Gestione di Test"); }

} // namespace credits
