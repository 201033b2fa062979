#pragma once

#include "testrun/resultsreader.h"

#include <QString>

struct SharedState;

// A record of a results file as the results window shows it, for the
// commands that read a whole file without a window: each record goes into a
// state of its own, with the listing settings of the program folder, as
// the window would have it after reading that record.
namespace recordstate {

// The listing settings (right answers, all answers) of the program folder
// home (ending with "/"): those of its Verifex.ini, or the ones the program
// starts with when that cannot be read.
void readListSettings(const QString& home, SharedState& state);

// The record into state: its header, its student and counts, and per
// question the text, weight, given and right answer and the given answer's
// text. Whatever an earlier record left in the questions is cleared.
void apply(const ResultsReader::Header& header, const ResultsReader::Record& record,
           SharedState& state);

} // namespace recordstate
