#pragma once

#include <QString>
#include <optional>

class QCommandLineParser;
class QTextStream;

// The journals of tests interrupted on this program folder, from the command
// line: `verifex --journals` lists them, `verifex --record-journal FILE`
// records one as it stands (the questions not answered counted as such, as
// when the time runs out), without a window.
class JournalCommand {
public:
    static constexpr int kOk = 0;
    static constexpr int kDamaged = 1;    // listed or recorded, but a journal was damaged
    static constexpr int kUnreadable = 2; // nothing recorded; also a bad command line

    static void addOptions(QCommandLineParser& parser);
    // The exit status when one of the options was given; nothing otherwise.
    static std::optional<int> runIfAsked(const QCommandLineParser& parser, const QString& home,
                                         int& argc, char** argv);

    // One line per journal of home's TEST/RIS/.incorso/: student, bank,
    // answers given of the questions, start, PC, file; damaged journals
    // named on err.
    static int list(const QString& home, QTextStream& out, QTextStream& err);

    // Appends the record of the journal at path to its bank's results file
    // and saves the student's workbook in home, as the end of the test does;
    // then ends and removes the journal. A journal already recorded (its end
    // line, or its record found in the results file after "recording begun"),
    // or still in use by a running test, is not recorded.
    static int record(const QString& path, const QString& home, QTextStream& out, QTextStream& err);
};
