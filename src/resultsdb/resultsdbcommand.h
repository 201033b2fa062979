#pragma once

#include <QString>
#include <optional>

class QCommandLineParser;
class QTextStream;

// The results database from the command line, without a window:
// `--results-db ADDRESS` sets the school's server in Verifex.cfg (`local`:
// none, the local database only), `--sync` sends the attempts still waiting,
// `--import-results FILE.RST` puts a results file's records into the local
// database, each once however often it is imported.
class ResultsDbCommand {
public:
    static constexpr int kOk = 0;
    static constexpr int kPartly = 1; // something was done, something waits or was damaged
    static constexpr int kFailed = 2; // nothing was done; also a bad command line

    static void addOptions(QCommandLineParser& parser);
    // The exit status when one of the options was given; nothing otherwise.
    static std::optional<int> runIfAsked(const QCommandLineParser& parser, const QString& home,
                                         int& argc, char** argv);

    static int setServer(const QString& home, const QString& address, QTextStream& out,
                         QTextStream& err);
    static int sync(const QString& home, QTextStream& out, QTextStream& err);
    static int importResults(const QString& home, const QString& file, QTextStream& out,
                             QTextStream& err);
};
