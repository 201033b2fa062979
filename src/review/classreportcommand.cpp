/*
 * Answers --class-report by printing the report of a results file or of the results database to
 * stdout, with complaints on stderr and an exit status. normalized prepares the raw arguments for
 * the parser, addOptions declares the options, and requested tells whether the command was asked
 * for. run then checks the option values and hands over to write for a file or to writeDatabase
 * for --db. Both load a ClassReport and let its status decide what is printed and which status is
 * returned; no state is kept between calls.
 */
#include "review/classreportcommand.h"

#include "review/classreport.h"
#include "review/classreporttable.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

namespace {

const QString kOption = QStringLiteral("class-report");
const QString kQuestions = QStringLiteral("questions");
const QString kFormat = QStringLiteral("format");
const QString kDb = QStringLiteral("db");
const QString kClass = QStringLiteral("class");
// Shared with the import and the export of questions, which add them.
const QString kBank = QStringLiteral("bank");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");

void complain(QTextStream& err, const QString& text) {
    err << "verifex: " << text << '\n';
    err.flush();
}

} // namespace

// --class-report takes a value, and QCommandLineParser uses the argument after such an option as
// its value whatever it looks like, which is why normalized exists. --db and --questions are plain
// switches. run also reads format, bank, from and to, which must be on the parser too although
// they are not added here.
void ClassReportCommand::addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        kOption,
        QStringLiteral("Riepilogo della classe dal file dei risultati FILE.RST: voti della "
                       "classe e una riga per allievo; con --format csv la tabella degli "
                       "allievi in CSV. Uscita 0 se il file è integro, 1 se è danneggiato, 2 se "
                       "non si può leggere."),
        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(
        kDb, QStringLiteral("Con --class-report: il riepilogo dal database dei risultati (il "
                            "server della scuola se impostato, altrimenti quello di questo PC), "
                            "con il PC di ogni test; --class, --bank, --from e --to lo "
                            "restringono.")));
    parser.addOption(QCommandLineOption(
        kClass, QStringLiteral("Con --class-report --db: la classe di cui riassumere i risultati."),
        QStringLiteral("C")));
    parser.addOption(QCommandLineOption(
        kQuestions, QStringLiteral("Con --class-report: anche le domande, le meno riuscite "
                                   "prima (in CSV solo le domande).")));
}

// True for an empty value as well, which is how --class-report --db arrives after normalized; run
// tells the cases apart.
bool ClassReportCommand::requested(const QCommandLineParser& parser) {
    return parser.isSet(kOption);
}

// Works on raw arguments, so it has to come before parsing; index 0 is the program name and is
// skipped. --class-report --db becomes --class-report= --db, and a --class-report at the very end
// gets an empty value instead of a parse error. A file whose name starts with - has to be given as
// --class-report=-x.RST, which the loop leaves alone.
QStringList ClassReportCommand::normalized(QStringList args) {
    const QString option = QStringLiteral("--") + kOption;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // After a bare -- the parser takes all arguments as positional, so nothing there may be
        // rewritten.
        if (args[i] == QLatin1String("--"))
            break;
        if (args[i] == option && (i + 1 == args.size() || args[i + 1].startsWith(u'-')))
            args[i] = option + u'=';
    }
    return args;
}

namespace {

// A day on the command line, YYYY-MM-DD; nothing when it is not one.
std::optional<QDate> dayOption(const QCommandLineParser& parser, const QString& name,
                               QTextStream& err) {
    // There are three outcomes: an option not given yields a null QDate inside the optional, a
    // good day yields that day, and a bad one yields nullopt. Callers test the optional for
    // failure and isValid for whether a limit was set.
    if (!parser.isSet(name))
        return QDate();
    const QDate day = QDate::fromString(parser.value(name).trimmed(), Qt::ISODate);
    if (!day.isValid()) {
        complain(err, QStringLiteral("--%1 vuole un giorno nella forma AAAA-MM-GG, non \"%2\".")
                          .arg(name, parser.value(name)));
        return std::nullopt;
    }
    return day;
}

} // namespace

int ClassReportCommand::run(const QCommandLineParser& parser, const QString& home, int& argc,
                            char** argv) {
    // QCoreApplication keeps the reference to argc for its lifetime, hence the int& parameter of
    // run.
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString format = parser.value(kFormat).toLower();
    // No format means text. Case is ignored in the comparison, but the complaint shows the value
    // as typed.
    if (!format.isEmpty() && format != QLatin1String("csv") && format != QLatin1String("text")) {
        complain(err, QStringLiteral("formato sconosciuto per --class-report: %1 (text o csv).")
                          .arg(parser.value(kFormat)));
        return kUnreadable;
    }
    const Format how = format == QLatin1String("csv") ? Format::Csv : Format::Text;
    // Without --db a file name is required, and --class, --bank, --from and --to are not looked
    // at.
    if (!parser.isSet(kDb)) {
        if (parser.value(kOption).isEmpty()) {
            complain(err, QStringLiteral("--class-report vuole il file dei risultati (FILE.RST) "
                                         "oppure --db."));
            return kUnreadable;
        }
        return write(parser.value(kOption), how, parser.isSet(kQuestions), out, err);
    }
    // normalized leaves the value empty when --db follows directly, so a value here means that a
    // file was named as well.
    if (!parser.value(kOption).isEmpty()) {
        complain(err, QStringLiteral("--class-report --db legge il database, non un file: "
                                     "togliere %1.")
                          .arg(parser.value(kOption)));
        return kUnreadable;
    }
    ResultsDatabase::Filter filter;
    filter.className = parser.value(kClass).trimmed();
    filter.testName = parser.value(kBank).trimmed();
    // Both days are read before either is tested, so two bad ones are reported in a single run.
    const std::optional<QDate> from = dayOption(parser, kFrom, err);
    const std::optional<QDate> to = dayOption(parser, kTo, err);
    if (!from || !to)
        return kUnreadable;
    filter.from = *from;
    filter.to = *to;
    // The order is checked only when both limits were given; the same day for both is accepted.
    if (from->isValid() && to->isValid() && *from > *to) {
        complain(err, QStringLiteral("--from (%1) viene dopo --to (%2).")
                          .arg(parser.value(kFrom), parser.value(kTo)));
        return kUnreadable;
    }
    // Only the database route needs the program folder, so a results file can be reported without
    // one.
    if (home.isEmpty()) {
        complain(err, QStringLiteral("cartella del programma non trovata (--home)."));
        return kUnreadable;
    }
    return writeDatabase(home, filter, how, parser.isSet(kQuestions), out, err);
}

int ClassReportCommand::writeDatabase(const QString& home, const ResultsDatabase::Filter& filter,
                                      Format format, bool questions, QTextStream& out,
                                      QTextStream& err) {
    const ClassReport report = ClassReport::fromDatabase(home, filter);
    if (report.status == ClassReport::Status::Unreadable) {
        complain(err, report.problem);
        return kUnreadable;
    }
    if (format == Format::Csv) {
        out << (questions ? ClassReportTable::questions(report)
                          : ClassReportTable::students(report))
                   .csv();
    } else {
        out << ClassReportTable::title(report) << "\n\n";
        writeBody(report, questions, out);
    }
    // out and err are buffered separately and may share a terminal, so the report is flushed
    // before the complaint is written.
    out.flush();
    if (report.status == ClassReport::Status::Damaged) {
        complain(err, QStringLiteral("lettura interrotta dopo %1 risultati: %2")
                          .arg(report.students.size())
                          .arg(report.problem));
        return kDamaged;
    }
    return kOk;
}

void ClassReportCommand::writeBody(const ClassReport& report, bool questions, QTextStream& out) {
    // With no students the figures, the student table and the questions are all left out, even if
    // questions were asked for. CSV output does not come through here and still gets its heading
    // row.
    if (report.students.isEmpty()) {
        out << "Nessun risultato registrato.\n";
        return;
    }
    const QLocale c = QLocale::c();
    for (const auto& [label, value] : ClassReportTable::summary(report))
        out << label << ": " << ClassReportTable::text(value, c) << '\n';
    out << '\n' << ClassReportTable::students(report).plainText();
    if (questions) {
        out << "\nDomande, le meno riuscite prima:\n"
            << ClassReportTable::questions(report).plainText();
    }
}

int ClassReportCommand::write(const QString& path, Format format, bool questions, QTextStream& out,
                              QTextStream& err) {
    const ClassReport report = ClassReport::fromFile(path);
    if (report.status == ClassReport::Status::Unreadable) {
        complain(err, QStringLiteral("impossibile leggere il file dei risultati %1: %2")
                          .arg(path, report.problem));
        return kUnreadable;
    }
    // damagedRecord counts from 1, and 0 means that the damage is not tied to a record. Nothing is
    // then written to out, yet the status is kDamaged and not kUnreadable.
    if (report.status == ClassReport::Status::Damaged && report.damagedRecord == 0) {
        complain(err, path + QStringLiteral(": ") + report.problem);
        return kDamaged;
    }

    if (format == Format::Csv) {
        out << (questions ? ClassReportTable::questions(report)
                          : ClassReportTable::students(report))
                   .csv();
    } else {
        // These three lines are printed even when a value is empty, whereas
        // ClassReportTable::title drops empty parts.
        out << "Classe: " << report.header.className << '\n'
            << "Data: " << report.header.exerciseDate << '\n'
            << "Test: " << report.header.testName << '\n'
            << '\n';
        writeBody(report, questions, out);
    }
    out.flush();

    if (report.status == ClassReport::Status::Damaged) {
        // With damagedRecord 3, before is 2 and the message speaks of the 2 previous records;
        // damagedRecord 2 selects the singular, and 1 says that no record is whole.
        const int before = report.damagedRecord - 1;
        complain(err,
                 QStringLiteral("%1: %2 Il record %3 non si può leggere: %4")
                     .arg(path, report.problem)
                     .arg(report.damagedRecord)
                     .arg(before == 0 ? QStringLiteral("nessun record integro.")
                          : before == 1
                              ? QStringLiteral("riepilogo del record precedente.")
                              : QStringLiteral("riepilogo dei %1 record precedenti.").arg(before)));
        return kDamaged;
    }
    return kOk;
}
