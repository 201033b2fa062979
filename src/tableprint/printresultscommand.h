#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

class QCommandLineParser;
class QTextStream;

// `verifex --print-results FILE.RST --pdf OUT.pdf [--record N|all]`: the
// results table of one record (the last by default), or of every record
// each from a fresh page, printed to a PDF file as the results window's
// "&Stampa" prints it, without any window.
class PrintResultsCommand {
public:
    static constexpr int kOk = 0;
    static constexpr int kDamaged = 1; // the whole records before the damage are printed
    static constexpr int kFailed = 2;  // nothing usable was written

    static QList<QCommandLineOption> options();

    // Runs the command when its option is on the command line; nothing
    // otherwise. Builds its own application object (offscreen unless the
    // platform is chosen already). home: the program folder, whose
    // parameters say whether the right answers are listed.
    static std::optional<int> runIfAsked(const QCommandLineParser& parser, const QString& home,
                                         int& argc, char** argv);

    // record: a number from 1, 0 for the last, -1 for every record. The
    // file named is read as it is named; the PDF replaces an earlier file
    // of its name only once it is whole, and never the results file itself.
    static int run(const QString& resultsPath, const QString& pdfPath, int record,
                   const QString& home, QTextStream& out, QTextStream& err);
};
