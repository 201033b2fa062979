#pragma once

#include <QString>

// "Test a schermo intero": whether the test window fills the screen, stays
// above the other windows and closes only with the teacher's unlock word. A
// setting of the program folder, kept in its Verifex.cfg so that Verifex.ini
// keeps its fourteen values; off unless set.
namespace fullscreensetting {

bool read(const QString& cfgPath);
// False, with a message in *error, when the file cannot be written.
bool write(const QString& cfgPath, bool on, QString* error);

} // namespace fullscreensetting
