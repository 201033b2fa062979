#pragma once

#include <QString>

// The program folder: everything the program reads or writes beside itself.
namespace programfolder {

// The folder from --home (when given), else from VERIFEX_HOME (when set and
// not empty), else the per-user data folder. Created when missing. Always
// absolute and ending with "/"; empty when it cannot be created.
QString resolve(const QString& homeOption, const QString& envValue);
// The same folder, left as it is: for the commands that only read from it.
QString locate(const QString& homeOption, const QString& envValue);

// A program folder that has no TEST folder yet gets a copy of the sample
// folder (files already there are kept). True when it was seeded; false
// when there was nothing to do, no sample folder, or a copy failed.
bool seedFromSamples(const QString& home, const QString& samples);

// A file about to be written at path: when path lies inside the program
// folder home (as written), no folder on its way may be a symbolic link
// that leads out of home, so a write meant for the program folder never
// lands elsewhere. A path outside home is not looked at (a bank folder the
// teacher chose). False, with an Italian sentence naming the file and the
// folder in *why, when a link leads out.
bool keepsInside(const QString& home, const QString& path, QString* why = nullptr);

// Temporary files of the program's own names, left when it was stopped
// between writing a file aside and renaming it into place: ".verifex-*.tmp",
// and those of earlier versions, a file name the program writes followed by
// "." and six letters or digits ("Rossi.xls.Ab12Cd"). Removed from the
// folders the program writes in when older than olderThanSeconds, so that
// a write in progress on another PC sharing the folder is never touched.
// The number removed.
int removeLeftovers(const QString& home, int olderThanSeconds = 15 * 60);

// Appends "/" when missing.
QString withSlash(const QString& dir);

} // namespace programfolder
