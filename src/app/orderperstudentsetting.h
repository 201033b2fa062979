#pragma once

#include <QString>

// "Ordine casuale per ogni allievo": whether each student's test draws its
// own questions. A setting of the program folder, kept in its Verifex.cfg so
// that Verifex.ini keeps its fourteen values; off unless set.
namespace orderperstudentsetting {

bool read(const QString& cfgPath);
// False, with a message in *error, when the file cannot be written.
bool write(const QString& cfgPath, bool on, QString* error);

} // namespace orderperstudentsetting
