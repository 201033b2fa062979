#pragma once

#include <QString>

// The program folder: everything the program reads or writes beside itself.
namespace programfolder {

// The folder from --home (when given), else from VERIFEX_HOME (when set and
// not empty), else the per-user data folder. Created when missing. Always
// absolute and ending with "/"; empty when it cannot be created.
QString resolve(const QString& homeOption, const QString& envValue);

// Appends "/" when missing.
QString withSlash(const QString& dir);

} // namespace programfolder
