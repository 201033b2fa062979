#pragma once

#include "resultsdb/resultsdatabase.h"

#include <QString>
#include <QStringList>

class ClassReport;
class QCommandLineParser;
class QTextStream;

// `verifex --class-report FILE.RST [--format text|csv] [--questions]`: the
// class overview of a results file without opening the program.
// `verifex --class-report --db [--class C] [--bank B] [--from YYYY-MM-DD]
// [--to YYYY-MM-DD] ...`: the same of the results database, the school's
// server when one is set, with the PC of each test. Text gives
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
    // The command line with "--class-report" followed by another option (as
    // in "--class-report --db") given an empty value, so the option after it
    // is read as itself.
    static QStringList normalized(QStringList args);
    // Runs the command asked for on the command line; home is the program
    // folder, whose database --db reads.
    static int run(const QCommandLineParser& parser, const QString& home, int& argc, char** argv);

    // Writes the overview of path to out and any complaint to err, in Italian.
    static int write(const QString& path, Format format, bool questions, QTextStream& out,
                     QTextStream& err);
    // The overview of the database of the program folder home.
    static int writeDatabase(const QString& home, const ResultsDatabase::Filter& filter,
                             Format format, bool questions, QTextStream& out, QTextStream& err);

private:
    // The figures, the students and, when asked, the questions, as text.
    static void writeBody(const ClassReport& report, bool questions, QTextStream& out);
};
