#pragma once

#include <QString>

class QCommandLineParser;
class QTextStream;

// `verifex --export-bank BANK.XLS --to OUT.gift|OUT.xml|OUT.txt [--as
// gift|moodlexml|aiken]`: the questions of a bank written as a question file
// (by the extension: .gift GIFT, .xml Moodle XML, .txt Aiken), its pictures
// embedded in Moodle XML. Each question left out is printed as "riga N:
// motivo", then how many were exported and how many skipped.
class ExportBankCommand {
public:
    static constexpr int kAll = 0;
    static constexpr int kSomeSkipped = 1;
    static constexpr int kFailed = 2;

    static void addOptions(QCommandLineParser& parser);
    static bool requested(const QCommandLineParser& parser);
    static int run(const QCommandLineParser& parser, const QString& home, int& argc, char** argv);

    static int exportBank(const QString& bank, const QString& file, const QString& as,
                          const QString& home, QTextStream& out, QTextStream& err);
};
