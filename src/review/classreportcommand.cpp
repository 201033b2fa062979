#include "review/classreportcommand.h"

#include "review/classreport.h"
#include "review/classreporttable.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

const QString kOption = QStringLiteral("class-report");
const QString kQuestions = QStringLiteral("questions");
const QString kFormat = QStringLiteral("format");

void complain(QTextStream& err, const QString& text) {
    err << "verifex: " << text << '\n';
    err.flush();
}

} // namespace

void ClassReportCommand::addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        kOption,
        QStringLiteral("Riepilogo della classe dal file dei risultati FILE.RST: voti della "
                       "classe e una riga per allievo; con --format csv la tabella degli "
                       "allievi in CSV. Uscita 0 se il file è integro, 1 se è danneggiato, 2 se "
                       "non si può leggere."),
        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(
        kQuestions, QStringLiteral("Con --class-report: anche le domande, le meno riuscite "
                                   "prima (in CSV solo le domande).")));
}

bool ClassReportCommand::requested(const QCommandLineParser& parser) {
    return parser.isSet(kOption);
}

int ClassReportCommand::run(const QCommandLineParser& parser, int& argc, char** argv) {
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString format = parser.value(kFormat).toLower();
    if (!format.isEmpty() && format != QLatin1String("csv") && format != QLatin1String("text")) {
        complain(err, QStringLiteral("formato sconosciuto per --class-report: %1 (text o csv).")
                          .arg(parser.value(kFormat)));
        return kUnreadable;
    }
    return write(parser.value(kOption), format == QLatin1String("csv") ? Format::Csv : Format::Text,
                 parser.isSet(kQuestions), out, err);
}

int ClassReportCommand::write(const QString& path, Format format, bool questions, QTextStream& out,
                              QTextStream& err) {
    const ClassReport report = ClassReport::fromFile(path);
    if (report.status == ClassReport::Status::Unreadable) {
        complain(err, QStringLiteral("impossibile leggere il file dei risultati %1: %2")
                          .arg(path, report.problem));
        return kUnreadable;
    }
    if (report.status == ClassReport::Status::Damaged && report.damagedRecord == 0) {
        complain(err, path + QStringLiteral(": ") + report.problem);
        return kDamaged;
    }

    if (format == Format::Csv) {
        out << (questions ? ClassReportTable::questions(report)
                          : ClassReportTable::students(report))
                   .csv();
    } else {
        const QLocale c = QLocale::c();
        out << "Classe: " << report.header.className << '\n'
            << "Data: " << report.header.exerciseDate << '\n'
            << "Test: " << report.header.testName << '\n'
            << '\n';
        if (report.students.isEmpty()) {
            out << "Nessun risultato registrato.\n";
        } else {
            for (const auto& [label, value] : ClassReportTable::summary(report))
                out << label << ": " << ClassReportTable::text(value, c) << '\n';
            out << '\n' << ClassReportTable::students(report).plainText();
            if (questions) {
                out << "\nDomande, le meno riuscite prima:\n"
                    << ClassReportTable::questions(report).plainText();
            }
        }
    }
    out.flush();

    if (report.status == ClassReport::Status::Damaged) {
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
