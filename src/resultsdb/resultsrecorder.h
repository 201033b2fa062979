#pragma once

#include <QString>

struct SharedState;

// The end of a test, after its record is in the results file: the same
// record goes into the program folder's local database. The results file
// stays the reference; a database that cannot be written costs nothing but
// the message in *why.
class ResultsRecorder {
public:
    // host: the PC the test ran on. The attempt is keyed by state.Attempt
    // (a new UUID when the state has none), so recording it again adds
    // nothing.
    static bool record(const QString& home, const SharedState& state, const QString& host,
                       QString* why);
};
