#pragma once

#include <QString>

// Who made the program, as its windows credit it.
namespace credits {

inline QString authorLine() { return QStringLiteral("Verifex per la scuola"); }
inline QString copyrightLine() { return QStringLiteral("(c) Gli autori di Verifex"); }
inline QString productTitle() { return QStringLiteral("VERIFEX"); }
inline int versionMajor() { return 2; }
inline int versionMinor() { return 1; }

} // namespace credits
