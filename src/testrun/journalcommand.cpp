/*
 * Answers two command-line requests about interrupted tests. runIfAsked() picks the request and
 * turns it into an exit status: list() prints what InterruptedTests::find() judged, while record()
 * reads one journal, locks it, rebuilds the test's state from it and passes that state to the
 * results file, the database and the workbook, in that order. The journal is ended last, so a stop
 * before that leaves it on disk for another run, which looks for the record in the results file
 * before appending. Listings and confirmations go to out, refusals and damage to err.
 */
#include "testrun/journalcommand.h"

#include "app/sharedstate.h"
#include "resultsdb/resultsrecorder.h"
#include "review/resultsworkbook.h"
#include "sheet/sheetcomponent.h"
#include "testrun/interruptedtests.h"
#include "testrun/journalwriter.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"
#include "testrun/studentworkbook.h"
#include "testrun/testjournal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <memory>

namespace {

// The same static object serves addOptions() and runIfAsked(), so the name registered with the
// parser and the name asked for cannot differ.
const QCommandLineOption& listOption() {
    static const QCommandLineOption o(
        QStringLiteral("journals"),
        QStringLiteral(
            "Elenca i test interrotti (giornali in TEST/RIS/.incorso): allievo, test, "
            "risposte date, inizio, PC, se si può riprendere o solo registrare e perché. "
            "Uscita 0, 1 se un giornale è danneggiato, 2 "
            "se la cartella non si può leggere."));
    return o;
}

const QCommandLineOption& recordOption() {
    static const QCommandLineOption o(
        QStringLiteral("record-journal"),
        QStringLiteral("Registra il test interrotto del giornale FILE così com'è (le domande "
                       "senza risposta contano come non risposte), senza finestre. Uscita 0 se "
                       "registrato, 1 se registrato da un giornale danneggiato (valgono le "
                       "righe integre), 2 se nulla è stato registrato."),
        QStringLiteral("FILE"));
    return o;
}

// Columns aligned under their headings.
void table(const QStringList& headings, const QList<QStringList>& rows, QTextStream& out) {
    QList<qsizetype> width;
    for (const QString& h : headings)
        width << h.size();
    // A row may have fewer cells than there are headings but not more, since width has one entry
    // per heading. A heading of 4 characters over a cell of 6 gives a column of 6.
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row.at(c).size());
    auto line = [&](const QStringList& cells) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c)
            text += (c ? QStringLiteral("  ") : QString()) + cells.at(c).leftJustified(width[c]);
        // Trimming takes off the padding of the last column. It works at both ends, so an empty
        // first cell would shift its line to the left; list() puts a placeholder there for a
        // student without a name.
        out << text.trimmed() << '\n';
    };
    line(headings);
    for (const QStringList& row : rows)
        line(row);
}

QString started(const TestJournal::Header& h) {
    return h.started.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The results file already holds this very record: the program stopped
// between appending it and ending the journal.
bool holdsRecord(const QString& path, const QStringList& lines) {
    QFile f(path);
    // A file that cannot be opened counts as not holding the record; record() then goes on to the
    // append, which reports its own failure.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The record is matched as whole lines: it must start the file or follow a line end, and close
    // with its own. Without the leading line end, a record starting with "Rossi" could match the
    // tail of a line "De Rossi".
    const QByteArray record =
        (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    const QByteArray bytes = f.readAll();
    return bytes.startsWith(record) || bytes.contains("\r\n" + record);
}

} // namespace

void JournalCommand::addOptions(QCommandLineParser& parser) {
    parser.addOption(listOption());
    parser.addOption(recordOption());
}

std::optional<int> JournalCommand::runIfAsked(const QCommandLineParser& parser, const QString& home,
                                              int& argc, char** argv) {
    const bool listing = parser.isSet(listOption());
    const bool recording = parser.isSet(recordOption());
    if (!listing && !recording)
        return std::nullopt;
    // Created only once an option was found: Qt allows one application object at a time, so when
    // nothing is asked the caller stays free to make its own. Its event loop is not started.
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (listing && recording) {
        err << "verifex: --journals e --record-journal non vanno insieme" << Qt::endl;
        return kUnreadable;
    }
    const int status =
        listing ? list(home, out, err) : record(parser.value(recordOption()), home, out, err);
    out.flush();
    err.flush();
    return status;
}

int JournalCommand::list(const QString& home, QTextStream& out, QTextStream& err) {
    const InterruptedTests::Scan scan = InterruptedTests::find(home);
    if (!scan.error.isEmpty()) {
        err << "verifex: " << scan.error << '\n';
        return kUnreadable;
    }
    // From here the status can only go from kOk to kDamaged: one bad journal does not stop the
    // listing of the others.
    int status = kOk;
    for (const InterruptedTests::Unreadable& u : scan.unreadable) {
        err << "verifex: giornale " << u.path << ": " << u.error << '\n';
        status = kDamaged;
    }
    QList<QStringList> rows;
    for (const InterruptedTests::Entry& e : scan.entries) {
        const TestJournal::Journal& j = e.journal;
        const TestJournal::Header& h = j.header;
        // In use is tested first, so a running test that has already begun recording still shows
        // as "in corso".
        QString state = QStringLiteral("interrotto");
        if (e.inUse)
            state = QStringLiteral("in corso");
        else if (j.recordingBegun())
            state = QStringLiteral("registrazione iniziata");
        QString action = InterruptedTests::describe(e);
        if (!e.sameStudent.isEmpty())
            action += QStringLiteral(" (altro test interrotto dello stesso allievo: %1)")
                          .arg(e.sameStudent.join(QStringLiteral(", ")));
        rows << QStringList{h.student.isEmpty() ? QStringLiteral("(senza nome)") : h.student,
                            h.testName,
                            QStringLiteral("%1 su %2").arg(j.answered()).arg(h.questions.size()),
                            started(h),
                            h.host,
                            state,
                            QFileInfo(e.path).fileName(),
                            action};
        if (!e.damage.isEmpty()) {
            err << "verifex: giornale " << e.path << " danneggiato, " << e.damage << '\n';
            status = kDamaged;
        }
    }
    // Unreadable journals have no row, so this message can come with status 1 and their paths on
    // err.
    if (rows.isEmpty()) {
        out << "Nessun test interrotto.\n";
        return status;
    }
    table({QStringLiteral("Allievo"), QStringLiteral("Test"), QStringLiteral("Risposte"),
           QStringLiteral("Iniziato"), QStringLiteral("PC"), QStringLiteral("Stato"),
           QStringLiteral("File"), QStringLiteral("Ripresa")},
          rows, out);
    return status;
}

int JournalCommand::record(const QString& file, const QString& home, QTextStream& out,
                           QTextStream& err) {
    const QString path = QFileInfo(file).absoluteFilePath();
    // Also used once the journal is open: the writer's destructor then releases the lock and
    // leaves the file on disk for another try.
    auto refuse = [&](const QString& why) {
        err << "verifex: " << path << ": " << why << '\n';
        err.flush();
        return kUnreadable;
    };
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("il giornale non esiste"));
    // Has to come before reopen(), because this probe would take the program's own lock for
    // another's. reopen() tries the lock again, so a writer that gets in between the two still
    // leads to a refusal.
    if (JournalWriter::inUse(path))
        return refuse(QStringLiteral("il test è ancora in corso: si può registrare solo quando "
                                     "il programma che lo svolge è chiuso"));
    const TestJournal::ReadResult r = TestJournal::read(path);
    if (!r.ok())
        return refuse(r.error);
    const TestJournal::Journal& j = *r.journal;
    const TestJournal::Header& h = j.header;
    if (j.ended())
        return refuse(QStringLiteral("il test di %1 (tentativo %2) è già stato registrato")
                          .arg(h.student, h.attempt));
    if (!h.writeResults())
        return refuse(QStringLiteral("il test di %1 si svolgeva senza scrivere i risultati: non "
                                     "c'è nulla da registrare")
                          .arg(h.student));
    // A relative folder would be resolved against the directory the command was started from, so
    // it is refused like a missing one.
    if (!QDir::isAbsolutePath(h.testDir) || !QFileInfo(h.testDir).isDir())
        return refuse(QStringLiteral("la cartella dei test %1 non esiste").arg(h.testDir));

    if (!r.damage.isEmpty()) {
        // The lines past the damage are cut from the journal as it is ended:
        // a copy keeps them.
        const QString copy = path + QStringLiteral(".danneggiato");
        // QFile::copy() does not overwrite, so the copy of an earlier run is removed first. The
        // copy must be made before reopen(), which cuts the file; if it fails, the journal stays
        // uncut.
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            return refuse(QStringLiteral("giornale danneggiato (%1), e non se ne può salvare una "
                                         "copia accanto")
                              .arg(r.damage));
        err << "verifex: " << path << ": giornale danneggiato, " << r.damage
            << ". Copia del giornale com'era: " << copy << '\n';
    }

    JournalWriter writer;
    QString why;
    if (!writer.reopen(path, j, &why))
        return refuse(why);

    auto state = std::make_unique<SharedState>();
    TestJournal::applyTo(j, *state);
    const QString results = ResultsFile::path(*state);
    // After the results file, which stays the reference: a database that
    // cannot be written costs only a message.
    auto toDatabase = [&] {
        QString dbWhy;
        if (!ResultsRecorder::record(home, *state, h.host, &dbWhy))
            err << "verifex: " << dbWhy << ". Il risultato è comunque registrato nel file "
                << results << ".\n";
    };
    // Both signs are needed. The recording line alone may mean a stop before the append, and the
    // record is then written now; matching lines without it are not taken as this test's record.
    const bool already =
        j.recordingBegun() && holdsRecord(results, ResultsFile::recordLines(*state));
    if (already) {
        out << "Il test di " << h.student << " era già nel file " << results
            << ": non viene registrato di nuovo.\n";
        // The program may have stopped between the record and the database,
        // or the workbook.
        toDatabase();
        // A workbook already there is left as it is; a missing one is built again from the
        // restored state.
        if (!QFileInfo::exists(StudentWorkbook::path(home, state->StudentName))) {
            SheetComponent component;
            ResultsWorkbook::fill(component, *state);
            QString error;
            if (!StudentWorkbook::save(component, home, state->StudentName, &error))
                err << "verifex: " << error << '\n';
        }
    } else {
        // This line must be on disk before the append: a stop after an unannounced append would
        // make the next run append the same record again. A journal that already has the line does
        // not get a second one.
        if (!j.recordingBegun() && !writer.recordingBegun(&why))
            return refuse(why);
        ResultsStream stream;
        stream.setHome(home);
        QString notice;
        // On failure the journal stays, with its recording line. The next run looks for the record
        // in the results file and, not finding it, tries the append again.
        if (!ResultsFile::appendRecord(stream, *state, &notice, &why))
            return refuse(QStringLiteral("impossibile scrivere il risultato nel file %1: %2")
                              .arg(results, why));
        if (!notice.isEmpty())
            err << "verifex: " << notice << '\n';
        toDatabase();
        SheetComponent component;
        ResultsWorkbook::fill(component, *state);
        QString error;
        // The results file holds the record by now, so a failed save gives a message and the
        // journal is still ended.
        if (!StudentWorkbook::save(component, home, state->StudentName, &error))
            err << "verifex: " << error << " Il risultato è comunque registrato nel file "
                << results << ".\n";
        out << "Registrato il test di " << h.student << " (" << h.testName << ", " << j.answered()
            << " risposte su " << h.questions.size() << ", voto "
            << (state->Grade.isEmpty() ? QStringLiteral("-") : state->Grade.toText())
            << ") nel file " << results << ".\n";
    }
    // Failing to end or remove the journal gives a message too, but the status depends on the
    // journal's damage alone.
    if (!writer.finish(&why))
        err << "verifex: " << why << '\n';
    out.flush();
    err.flush();
    return r.damage.isEmpty() ? kOk : kDamaged;
}
