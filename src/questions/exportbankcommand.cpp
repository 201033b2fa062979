/*
 * Runs the command that turns a bank into a question file, from its options to its exit code. run
 * needs a parser that has already parsed the command line, and passes the values on to exportBank.
 * There the checks on format, bank and target come first, then the bank is read into rows, the
 * format turns them into bytes in memory, and the file is written last. Warnings and errors go to
 * err, the skipped questions and the totals to out.
 */
#include "questions/exportbankcommand.h"

#include "core/filelookup.h"
#include "core/programfolder.h"
#include "core/safewrite.h"
#include "questions/bankrows.h"
#include "questions/questionformat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

// addOptions, requested and run share these names, so an option is declared and looked up under
// the same text.
const QString kExport = QStringLiteral("export-bank");
const QString kTo = QStringLiteral("to");
const QString kAs = QStringLiteral("as");

} // namespace

void ExportBankCommand::addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        kExport,
        QStringLiteral("Scrive le domande del test BANK.XLS nel file indicato da --to: .gift "
                       "GIFT, .xml Moodle XML (con le immagini), .txt Aiken (solo le domande a "
                       "scelta multipla). Elenca le domande scartate (riga N: motivo). Uscita 0 "
                       "se tutte sono scritte, 1 se alcune sono scartate, 2 se il test non si "
                       "può leggere o il file non si può scrivere."),
        QStringLiteral("BANK")));
    parser.addOption(
        QCommandLineOption(kTo,
                           QStringLiteral("Il file che --export-bank scrive. Con --class-report "
                                          "--db, l'ultimo giorno (AAAA-MM-GG)."),
                           QStringLiteral("OUT")));
    parser.addOption(QCommandLineOption(
        kAs,
        QStringLiteral("Formato del file di --export-bank: gift, moodlexml o aiken (altrimenti "
                       "dall'estensione)."),
        QStringLiteral("FMT")));
}

bool ExportBankCommand::requested(const QCommandLineParser& parser) {
    return parser.isSet(kExport);
}

int ExportBankCommand::run(const QCommandLineParser& parser, const QString& home, int& argc,
                           char** argv) {
    // The application object lives until run returns. Qt keeps a reference to argc rather than a
    // copy, which is why run takes it as int&.
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(kTo)) {
        err << "verifex: --export-bank vuole il file da scrivere: verifex --export-bank BANK.XLS "
               "--to OUT.gift"
            << Qt::endl;
        return kFailed;
    }
    return exportBank(parser.value(kExport), parser.value(kTo), parser.value(kAs), home, out, err);
}

int ExportBankCommand::exportBank(const QString& bank, const QString& file, const QString& as,
                                  const QString& home, QTextStream& out, QTextStream& err) {
    // A format given with --as wins over the file's extension; a null pointer means that neither
    // named a known one.
    const QuestionFormat* format =
        as.isEmpty() ? QuestionFormat::forFileName(file) : QuestionFormat::named(as);
    if (!format) {
        err << "verifex: "
            << (as.isEmpty() ? QStringLiteral("formato non riconoscibile dal nome %1: usare --as "
                                              "gift, moodlexml o aiken")
                                   .arg(file)
                             : QStringLiteral("formato sconosciuto per --as: %1 (gift, moodlexml "
                                              "o aiken)")
                                   .arg(as))
            << Qt::endl;
        return kFailed;
    }
    const QFileInfo info(bank);
    // The path as typed is tried first; only when it is no file is its name looked up in the same
    // folder through findNoCase.
    const QString found = info.isFile()
                              ? info.absoluteFilePath()
                              : filelookup::findNoCase(info.absolutePath(), info.fileName());
    // A path ending in a slash has an empty file name, so it is refused even if the lookup
    // returned something.
    if (found.isEmpty() || info.fileName().isEmpty()) {
        err << "verifex: il test " << bank << " non esiste" << Qt::endl;
        return kFailed;
    }
    // The comparison uses the bank as found on disk, not as typed, and comes before any writing,
    // so the export cannot replace its own source.
    if (safewrite::sameFile(found, file)) {
        err << "verifex: il file " << file << " è il test stesso: scegliere un altro nome"
            << Qt::endl;
        return kFailed;
    }
    QString why;
    const auto rows = bankrows::read(found, &why);
    if (!rows) {
        err << "verifex: " << why << Qt::endl;
        return kFailed;
    }
    const QuestionExport result =
        format->write(*rows, QFileInfo(found).absolutePath() + QStringLiteral("/IMG/"));
    for (const QuestionNote& w : result.warnings)
        err << "avviso, " << w.toText() << '\n';
    // The two streams have separate buffers; flushing here puts the warnings out before the list
    // of skipped questions.
    err.flush();
    for (const QuestionNote& s : result.skipped)
        out << s.toText() << '\n';
    out << "esportate " << result.written << " domande, scartate " << result.skipped.size()
        << Qt::endl;
    const QString target = QFileInfo(file).absoluteFilePath();
    // The folder check runs first and, when it refuses, write is never called; whichever fails
    // leaves its reason in why.
    if (!programfolder::keepsInside(home, target, &why) ||
        !safewrite::write(target, result.bytes, &why)) {
        err << "verifex: impossibile scrivere " << file << ": " << why << Qt::endl;
        return kFailed;
    }
    // The file has been written in both cases. Warnings do not change the code, only skipped
    // questions do.
    return result.skipped.isEmpty() ? kAll : kSomeSkipped;
}
