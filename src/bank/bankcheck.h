#pragma once

#include <QString>
#include <optional>

class QTextStream;

// `verifex --check-bank FILE`: loads a bank as the set-up window would
// (weights on, random order off) and tells a teacher who edits banks in a
// spreadsheet what the program makes of every line, and what looks wrong.
class BankCheck {
public:
    enum class Format {
        Text, // every line with its fate, the questions with their answers, then the warnings
        Tsv,  // one row per accepted question; the warnings go to err
    };

    // Exit status of the command.
    static constexpr int kClean = 0;
    static constexpr int kWarnings = 1;
    static constexpr int kUnreadable = 2;

    // The file is found ignoring the case of its name; pictures are looked
    // for under IMG/ beside it.
    static int run(const QString& path, Format format, QTextStream& out, QTextStream& err);

    // "tsv" (any case); nothing for a name the command does not know.
    static std::optional<Format> formatNamed(const QString& name);
};
