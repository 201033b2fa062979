#pragma once

#include <QString>

class QCommandLineParser;
class QTextStream;

// `verifex --class-report FILE.RST [--format text|csv] [--questions]`: the
// class overview of a results file without opening the program. Text gives
// the header, the figures of the class and the students, and with
// --questions the questions too; CSV gives one table, the students or, with
// --questions, the questions. Numbers keep "." as the decimal point.
class ClassReportCommand {
public:
    enum class Format { Text, Csv };

    // Exit statuses.
    static constexpr int kOk = 0;
    static constexpr int kDamaged = 1;    // the records before the damage are reported
    static constexpr int kUnreadable = 2; // nothing is written to out; also a bad option

    // Adds --class-report and --questions; --format is shared with the other listings.
    static void addOptions(QCommandLineParser& parser);
    static bool requested(const QCommandLineParser& parser);
    // Runs the command asked for on the command line.
    static int run(const QCommandLineParser& parser, int& argc, char** argv);

    // Writes the overview of path to out and any complaint to err, in Italian.
    static int write(const QString& path, Format format, bool questions, QTextStream& out,
                     QTextStream& err);
};
