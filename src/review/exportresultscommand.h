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

    // Every record gets its sheet, one workbook for the whole file: the
    // "Classe" sheet holds a row per record below its heading, within the
    // file's 65536 rows.
    static constexpr int kMaxRecords = 65535;

    static void addOptions(QCommandLineParser& parser);
    static bool requested(const QCommandLineParser& parser);
    // home: the program folder, whose parameters say what the sheets list.
    static int run(const QCommandLineParser& parser, const QString& home, int& argc, char** argv);

    // Writes the workbook of results file in to out, listing right and all
    // answers as home's parameters ask; tells err, in Italian, what went
    // wrong, naming the file. out is never in itself, and replaces an earlier
    // file of its name only once it is whole.
    static int write(const QString& in, const QString& out, const QString& home, QTextStream& err);
};
