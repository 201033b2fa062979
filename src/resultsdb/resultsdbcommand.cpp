/*
 * Handles the command-line options that set the results server, send waiting results to it and
 * import a results file into the local database. The options must be added to the parser before it
 * parses, because the dispatcher reads them back from it. The dispatcher accepts one such option
 * per run and passes its handler the program folder and the two output streams. The handlers share
 * only what is on disk: the address kept in the settings file and the local database. Each
 * handler's result becomes the exit status.
 */
#include "resultsdb/resultsdbcommand.h"

#include "resultsdb/resultsattempt.h"
#include "resultsdb/resultsdatabase.h"
#include "resultsdb/serveraddress.h"
#include "testrun/resultsreader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace {

// Built on the first call and then reused, so adding the option and later asking for it go through
// the same definition.
const QCommandLineOption& serverOption() {
    static const QCommandLineOption o(
        QStringLiteral("results-db"),
        QStringLiteral("Imposta il server PostgreSQL della scuola a cui inviare i risultati "
                       "(postgresql://utente@host:porta/database, senza password: la password "
                       "va in ~/.pgpass), oppure \"local\" per il solo database di questo PC."),
        QStringLiteral("INDIRIZZO"));
    return o;
}

const QCommandLineOption& syncOption() {
    static const QCommandLineOption o(
        QStringLiteral("sync"),
        QStringLiteral("Invia al server i risultati non ancora inviati e dice quanti sono stati "
                       "inviati e quanti attendono. Uscita 0 se non ne attende nessuno, 1 se "
                       "qualcuno attende, 2 se nulla si è potuto fare."));
    return o;
}

const QCommandLineOption& importOption() {
    static const QCommandLineOption o(
        QStringLiteral("import-results"),
        QStringLiteral("Mette nel database dei risultati i risultati del file FILE.RST, ognuno "
                       "una volta sola anche se il file è importato più volte. Uscita 0, 1 se il "
                       "file è danneggiato (valgono i risultati integri), 2 se nulla è stato "
                       "importato."),
        QStringLiteral("FILE"));
    return o;
}

// Plain concatenation, so home must already end with "/".
QString settingsOf(const QString& home) { return home + QStringLiteral("Verifex.cfg"); }

} // namespace

void ResultsDbCommand::addOptions(QCommandLineParser& parser) {
    parser.addOption(serverOption());
    parser.addOption(syncOption());
    parser.addOption(importOption());
}

// Returns nothing when none of these options was given, so the caller carries on with its normal
// start. Otherwise it does the whole job and returns the exit status.
std::optional<int> ResultsDbCommand::runIfAsked(const QCommandLineParser& parser,
                                                const QString& home, int& argc, char** argv) {
    // Each option given adds 1: --sync with --import-results makes 2, which is refused below
    // before anything is written.
    const int asked = int(parser.isSet(serverOption())) + int(parser.isSet(syncOption())) +
                      int(parser.isSet(importOption()));
    if (asked == 0)
        return std::nullopt;
    // Created only once a command is certain, since Qt allows a single application object at a
    // time and returning earlier leaves the caller free to make its own. Qt needs one to load its
    // SQL drivers.
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The two refusals below only print a message and rely on this starting value.
    int status = kFailed;
    if (asked > 1)
        err << "verifex: --results-db, --sync e --import-results non vanno insieme\n";
    else if (home.isEmpty() || !QDir().mkpath(home))
        err << "verifex: impossibile creare la cartella del programma.\n";
    else if (parser.isSet(serverOption()))
        status = setServer(home, parser.value(serverOption()), out, err);
    else if (parser.isSet(syncOption()))
        status = sync(home, out, err);
    else
        status = importResults(home, parser.value(importOption()), out, err);
    out.flush();
    err.flush();
    return status;
}

int ResultsDbCommand::setServer(const QString& home, const QString& text, QTextStream& out,
                                QTextStream& err) {
    QString why;
    std::optional<ServerAddress> address;
    // " LOCAL " also matches: spaces and case are ignored. The address then stays empty, and
    // storing an empty address is how the server is unset.
    if (text.trimmed().compare(u"local", Qt::CaseInsensitive) != 0) {
        address = ServerAddress::parse(text, &why);
        if (!address) {
            err << "verifex: " << why << '\n';
            return kFailed;
        }
    }
    if (!ServerAddress::store(settingsOf(home), address, &why)) {
        err << "verifex: " << why << '\n';
        return kFailed;
    }
    if (address)
        out << "Server dei risultati impostato: " << address->text()
            << ". La password non viene salvata: va nel file ~/.pgpass (o PGPASSFILE) di ogni "
               "PC.\n";
    else
        out << "Nessun server dei risultati: i risultati restano nel database di questo PC ("
            << ResultsDatabase::localPath(home) << ").\n";
    return kOk;
}

int ResultsDbCommand::sync(const QString& home, QTextStream& out, QTextStream& err) {
    QString why;
    const std::optional<ServerAddress> address = ServerAddress::stored(settingsOf(home), &why);
    if (!address) {
        // An empty reason means no address has been set; otherwise the reason says why the
        // settings gave none, and it is kept.
        if (why.isEmpty())
            why = QStringLiteral("Nessun server dei risultati impostato (verifex --results-db "
                                 "postgresql://utente@host:porta/database): i risultati restano "
                                 "nel database di questo PC.");
        err << "verifex: " << why << '\n';
        return kFailed;
    }
    const ResultsDatabase::SendResult r = ResultsDatabase::sendUnsent(home, *address);
    out << "Inviati al server " << address->text() << ": " << r.sent << ". In attesa: " << r.waiting
        << ".\n";
    if (!r.error.isEmpty())
        err << "verifex: " << r.error << '\n';
    if (r.error.isEmpty() && r.waiting == 0)
        return kOk;
    // Attempts still waiting give kPartly even when none was sent: 0 sent and 4 waiting is
    // kPartly. An error with 0 waiting is kFailed.
    return r.waiting > 0 ? kPartly : kFailed;
}

int ResultsDbCommand::importResults(const QString& home, const QString& file, QTextStream& out,
                                    QTextStream& err) {
    const QString path = QFileInfo(file).absoluteFilePath();
    QString problem;
    std::optional<ResultsReader> reader =
        ResultsReader::fromFile(path, ResultsReader::Mode::Lenient, &problem);
    ResultsReader::Header header;
    // When opening fails there is no reader to ask, so the message comes from problem; when only
    // the header fails, problem is empty and the reader supplies the text.
    if (!reader || !reader->readHeader(header)) {
        err << "verifex: " << path << ": "
            << (problem.isEmpty() && reader ? reader->problem() : problem) << '\n';
        return kFailed;
    }
    // Opened only after the header has been read, because opening creates a missing database and
    // an unreadable file should not leave one behind.
    ResultsDatabase db;
    QString why;
    if (!db.openLocalOf(home, &why)) {
        err << "verifex: " << why << '\n';
        return kFailed;
    }
    int added = 0;
    int already = 0;
    ResultsReader::Record record;
    // With one copy already there and two in the file, the first has nth 1 and is skipped, the
    // second has nth 2 and goes in. A second import finds two and adds none.
    ResultsReader::Next next;
    // A record may be in the database already under another UUID: the
    // test's own, when the PC recorded it there as it ended. The k-th record
    // of the file with the same values goes in only when fewer than k are
    // there, so a file holding the same record twice keeps both.
    QHash<QString, int> seen;
    // next outlives the loop because its last value tells a normal end from damage.
    while ((next = reader->next(record)) == ResultsReader::Next::Record) {
        ResultsAttempt a = ResultsAttempt::fromRecord(header, record);
        // The fixed 0 gives records with equal values the same key for counting in seen. This UUID
        // is temporary, and countSame ignores it.
        a.uuid = ResultsAttempt::importUuid(header, record, 0);
        const int nth = ++seen[a.uuid];
        const int there = db.countSame(a, &why);
        if (there < 0) {
            err << "verifex: " << why << '\n';
            out << "Importati " << added << " risultati da " << path << " prima dell'errore.\n";
            // Each insert is its own transaction, so records added before the error stay, and the
            // status is kPartly if there are any.
            return added > 0 ? kPartly : kFailed;
        }
        if (there >= nth) {
            ++already;
            continue;
        }
        // The reader's running count replaces the 0, so equal records at different places in the
        // file get different UUIDs and the second is not dropped as a duplicate.
        a.uuid = ResultsAttempt::importUuid(header, record, reader->recordsRead());
        bool isNew = false;
        if (!db.insert(a, &why, &isNew)) {
            err << "verifex: " << why << '\n';
            out << "Importati " << added << " risultati da " << path << " prima dell'errore.\n";
            return added > 0 ? kPartly : kFailed;
        }
        // A UUID already in the database is no error: insert succeeds with isNew false, and the
        // record counts as already there.
        ++(isNew ? added : already);
    }
    out << "Importati " << added << " risultati da " << path;
    if (already > 0)
        out << " (" << already << " erano già nel database)";
    out << " nel database " << ResultsDatabase::localPath(home) << ".\n";
    if (ServerAddress::stored(settingsOf(home)) && added > 0)
        out << "verifex --sync li invia al server.\n";
    // Checked after the totals are printed, since the records read before the damage remain
    // imported. The status is kPartly even if none of them was new.
    if (next == ResultsReader::Next::Damaged) {
        err << "verifex: " << path << " danneggiato: " << reader->problem()
            << " I risultati seguenti non sono stati importati.\n";
        return kPartly;
    }
    return kOk;
}
