#pragma once

#include <QString>

class QCommandLineParser;
class QTextStream;

// `verifex --import FILE --bank OUT.XLS [--from gift|aiken|moodlexml]
// [--replace]`: the questions of a GIFT, Aiken or Moodle XML file into a new
// bank, their embedded pictures into the IMG folder beside it. Each question
// left out is printed as "riga N: motivo", then how many were imported and
// how many skipped.
class ImportCommand {
public:
    static constexpr int kAll = 0; // every question imported
    static constexpr int kSomeSkipped = 1;
    static constexpr int kFailed = 2; // the file cannot be read or the bank cannot be written

    static void addOptions(QCommandLineParser& parser);
    static bool requested(const QCommandLineParser& parser);
    static int run(const QCommandLineParser& parser, const QString& home, int& argc, char** argv);

    // The import itself. from: a format's name, empty to guess it. An
    // existing bank is replaced only when replace is set, and only once the
    // new one is whole; nothing is written through a link out of home.
    static int import(const QString& file, const QString& bank, const QString& from, bool replace,
                      const QString& home, QTextStream& out, QTextStream& err);
};
