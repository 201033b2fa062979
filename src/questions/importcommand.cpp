/*
 * Turns a question file named on the command line into a new bank and answers with an exit code.
 * run() supplies the Qt application and the output streams, and import() does the work: it checks
 * the target first, then reads the file, stores the pictures, prints the report and writes the
 * bank last. Problems with a single question go to the skipped list and the import continues,
 * while a problem with the file or the target ends it with kFailed. Skipped questions and the
 * totals go to out, warnings and errors to err.
 */
#include "questions/importcommand.h"

#include "app/sharedstate.h"
#include "core/programfolder.h"
#include "core/safewrite.h"
#include "questions/bankrows.h"
#include "questions/picturestore.h"
#include "questions/questionformat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

namespace {

const QString kImport = QStringLiteral("import");
const QString kBank = QStringLiteral("bank");
const QString kFrom = QStringLiteral("from");
const QString kReplace = QStringLiteral("replace");

} // namespace

// The help texts of --bank and --from also cover --class-report --db, so a change to either option
// here touches that use too.
void ImportCommand::addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        kImport,
        QStringLiteral("Importa le domande del file FILE (GIFT, Aiken o Moodle XML) nel nuovo "
                       "test indicato da --bank, le immagini nella cartella IMG accanto. Elenca "
                       "le domande scartate (riga N: motivo). Uscita 0 se tutte sono importate, "
                       "1 se alcune sono scartate, 2 se il file non si può leggere o il test non "
                       "si può scrivere."),
        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(
        kBank,
        QStringLiteral("Il test (OUT.XLS) che --import scrive; con --class-report --db, il "
                       "test di cui riassumere i risultati."),
        QStringLiteral("OUT")));
    parser.addOption(QCommandLineOption(
        kFrom,
        QStringLiteral("Formato del file di --import: gift, aiken o moodlexml (altrimenti si "
                       "riconosce dal contenuto). Con --class-report --db, il primo giorno "
                       "(AAAA-MM-GG)."),
        QStringLiteral("FMT")));
    parser.addOption(QCommandLineOption(
        kReplace, QStringLiteral("Con --import, sostituisce un test che esiste già.")));
}

bool ImportCommand::requested(const QCommandLineParser& parser) { return parser.isSet(kImport); }

int ImportCommand::run(const QCommandLineParser& parser, const QString& home, int& argc,
                       char** argv) {
    // QCoreApplication keeps a reference to argc for its whole life, which is why argc comes in by
    // reference rather than as a copy.
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(kBank)) {
        err << "verifex: --import vuole il test da scrivere: verifex --import FILE --bank OUT.XLS"
            << Qt::endl;
        return kFailed;
    }
    return import(parser.value(kImport), parser.value(kBank), parser.value(kFrom),
                  parser.isSet(kReplace), home, out, err);
}

int ImportCommand::import(const QString& file, const QString& bank, const QString& from,
                          bool replace, const QString& home, QTextStream& out, QTextStream& err) {
    const QuestionFormat* format = nullptr;
    if (!from.isEmpty()) {
        format = QuestionFormat::named(from);
        if (!format) {
            err << "verifex: formato sconosciuto per --from: " << from
                << " (gift, aiken o moodlexml)" << Qt::endl;
            return kFailed;
        }
    }
    const QFileInfo bankInfo(bank);
    // A path that is empty or ends in a slash, such as "tests/", has no file name.
    if (bankInfo.fileName().isEmpty()) {
        err << "verifex: manca il nome del test da scrivere" << Qt::endl;
        return kFailed;
    }
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well: such a link also counts as an existing bank.
    if ((bankInfo.exists() || bankInfo.isSymLink()) && !replace) {
        err << "verifex: il test " << bank << " esiste già: per sostituirlo aggiungere --replace"
            << Qt::endl;
        return kFailed;
    }
    // Holds even with --replace, which would otherwise overwrite the questions with the bank made
    // from them.
    if (safewrite::sameFile(file, bank)) {
        err << "verifex: il test " << bank << " è il file da importare stesso" << Qt::endl;
        return kFailed;
    }
    QString why;
    if (!programfolder::keepsInside(home, bankInfo.absoluteFilePath(), &why)) {
        err << "verifex: " << why << Qt::endl;
        return kFailed;
    }
    if (!QFileInfo(bankInfo.absolutePath()).isDir()) {
        err << "verifex: la cartella " << bankInfo.absolutePath() << " non esiste" << Qt::endl;
        return kFailed;
    }

    QuestionImport result = QuestionFormat::readFile(file, format);
    if (!result.read()) {
        err << "verifex: " << result.error << Qt::endl;
        return kFailed;
    }
    // The bank's tables hold 500 questions: the rest is told, not cut silently.
    while (result.questions.size() > SharedState::kMaxQuestions) {
        // Taken from the end, so the excess is noted in reverse order; the sort by line further
        // down puts it right.
        result.skipped.append(
            {result.questions.last().line, QStringLiteral("il test contiene al massimo %1 domande")
                                               .arg(SharedState::kMaxQuestions)});
        result.questions.removeLast();
    }
    const QString pictureDir = bankInfo.absolutePath() + QStringLiteral("/IMG/");
    QList<BankRow> rows;
    // Pictures are stored before the bank is built because each row needs the name save() hands
    // back in name, not the one the file gave. A picture that can't be stored drops its question
    // only.
    for (QuestionEntry& e : result.questions) {
        if (!e.picture.isEmpty()) {
            QString name;
            if (!picturestore::save(home, pictureDir, e.pictureName, e.picture, &name, &why)) {
                result.skipped.append(
                    {e.line, QStringLiteral("l'immagine non si può salvare: %1").arg(why)});
                continue;
            }
            e.row.image = name;
        }
        rows << e.row;
    }
    // Notes from the reader, the size limit and the pictures are merged by line; being stable, the
    // sort keeps the order of notes on the same line.
    std::stable_sort(result.skipped.begin(), result.skipped.end(),
                     [](const QuestionNote& a, const QuestionNote& b) { return a.line < b.line; });
    for (const QuestionNote& w : result.warnings)
        err << "avviso, " << w.toText() << '\n';
    // Flushed before anything goes to out, so that warnings come first when both streams share a
    // terminal.
    err.flush();
    for (const QuestionNote& s : result.skipped)
        out << s.toText() << '\n';
    out << "importate " << rows.size() << " domande, scartate " << result.skipped.size()
        << Qt::endl;

    // No bank is written without rows, so one that --replace would have replaced stays as it was.
    // The code is kFailed when the file held no questions, kSomeSkipped when all of them were left
    // out.
    if (rows.isEmpty()) {
        err << "verifex: nessuna domanda da importare: il test " << bank << " non è stato scritto"
            << Qt::endl;
        return result.skipped.isEmpty() ? kFailed : kSomeSkipped;
    }
    // completeBaseName() drops the last suffix only: "storia.v2.xls" gives "storia.v2".
    if (!safewrite::write(bankInfo.absoluteFilePath(),
                          bankrows::bytes(bankInfo.completeBaseName(), rows), &why)) {
        err << "verifex: impossibile scrivere " << bank << ": " << why << Qt::endl;
        return kFailed;
    }
    // Warnings don't count here: a run that only warned still returns kAll.
    return result.skipped.isEmpty() ? kAll : kSomeSkipped;
}
