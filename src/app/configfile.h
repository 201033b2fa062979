#pragma once

#include <QByteArray>
#include <QString>

struct SharedState;

// Verifex.ini: the fourteen test parameters on one line, in 14-character print
// zones, ended by CR LF.
class ConfigFile {
public:
    enum class ReadResult {
        Ok,
        Missing,    // the file does not exist or cannot be opened
        Incomplete, // it ends before the twelfth value
        OutOfRange, // a flag does not fit a 16-bit signed whole number
    };

    // Reads the fourteen values into the state. Nothing is changed unless the
    // read succeeds. The two time limits may be missing or empty: they are
    // then left empty and the flags are kept.
    static ReadResult read(const QString& path, SharedState& state);
    static ReadResult parse(const QString& text, SharedState& state);

    // The line as written, CR LF included.
    static QByteArray format(const SharedState& state);
    // Replaces the file as a whole; false when it cannot be written.
    static bool write(const QString& path, const SharedState& state);

    // The values the recovery gives: every flag to its default; time limits
    // that are not usable (empty, a text, not a whole number from 1) get the
    // parameters window's own 15 minutes and 120 seconds.
    static void applyDefaults(SharedState& state);

    static constexpr int kZone = 14;
};
