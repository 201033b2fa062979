#pragma once

#include <QString>

struct SharedState;

// For the commands that read a whole results file without a window: each
// record goes into a state of its own (ResultsFile::applyRecord) with the
// listing settings of the program folder, as the results window would show
// it after reading that record.
namespace recordstate {

// The listing settings (right answers, all answers) of the program folder
// home (ending with "/"): those of its Verifex.ini, or the ones the program
// starts with when that cannot be read.
void readListSettings(const QString& home, SharedState& state);

} // namespace recordstate
