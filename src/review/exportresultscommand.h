#pragma once

#include <QString>

class QCommandLineParser;
class QTextStream;

// `verifex --export-results FILE.RST OUT.xls`: one workbook for a whole
// results file, without a window. A first sheet "Classe" with one row per
// record (student, class, date, right answers, points, maximum, grade), then
// one sheet per record laid out as the student's own workbook.
class ExportResultsCommand {
public:
    static constexpr int kOk = 0;
    static constexpr int kDamaged = 1;    // the records before the damage are exported
    static constexpr int kUnreadable = 2; // nothing is written; also a bad command line

    static void addOptions(QCommandLineParser& parser);
    static bool requested(const QCommandLineParser& parser);
    static int run(const QCommandLineParser& parser, int& argc, char** argv);

    // Writes the workbook of results file in to out; tells err, in Italian,
    // what went wrong, naming the file.
    static int write(const QString& in, const QString& out, QTextStream& err);
};
