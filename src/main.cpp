// Verifex: multiple-choice tests in the classroom.
#include "app/credits.h"
#include "app/secretstore.h"
#include "app/ui/app.h"
#include "app/ui/appsetup.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "app/ui/qtui.h"
#include "bank/bankcheck.h"
#include "core/programfolder.h"
#include "core/randomsource.h"
#include "questions/exportbankcommand.h"
#include "questions/importcommand.h"
#include "resultsdb/resultsdbcommand.h"
#include "resultsdb/resultssender.h"
#include "review/classreportcommand.h"
#include "review/exportresultscommand.h"
#include "sheet/ui/sheetcommandline.h"
#include "tableprint/printresultscommand.h"
#include "testrun/journalcommand.h"
#include "testrun/resultsdump.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTranslator>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// The options main reads itself; the commands add theirs to the same parser. An option built with
// a third argument (DIR, FILE, FMT) takes a value, the others are plain switches.
struct Options {
    QCommandLineOption home{QStringLiteral("home"),
                            QStringLiteral("Cartella del programma (altrimenti VERIFEX_HOME, "
                                           "altrimenti ~/.local/share/verifex)."),
                            QStringLiteral("DIR")};
    QCommandLineOption setMaster{QStringLiteral("set-master-password"),
                                 QStringLiteral("Legge dallo standard input la nuova password "
                                                "master (quattro cifre) e la salva.")};
    QCommandLineOption setUnlock{QStringLiteral("set-unlock-word"),
                                 QStringLiteral("Legge dallo standard input la nuova parola di "
                                                "sblocco (due lettere minuscole) e la salva.")};
    QCommandLineOption dumpResults{
        QStringLiteral("dump-results"),
        QStringLiteral("Elenca il file dei risultati FILE.RST: intestazione e una riga per "
                       "allievo (domande, esatte, punteggio, voto, massimo). Uscita 0 se il file "
                       "è integro, 1 se è danneggiato, 2 se non si può leggere."),
        QStringLiteral("FILE")};
    QCommandLineOption checkBank{
        QStringLiteral("check-bank"),
        QStringLiteral("Controlla il test FILE.XLS come lo carica il programma (pesi attivi, "
                       "ordine casuale spento): ogni riga con il suo esito, poi gli avvisi. "
                       "Uscita 0 senza avvisi, 1 con avvisi, 2 se il file non si può leggere."),
        QStringLiteral("FILE")};
    // Used by two branches of main, each with its own list of accepted values: what one takes, the
    // other may refuse.
    QCommandLineOption format{QStringLiteral("format"),
                              QStringLiteral("Formato dell'uscita: csv per --dump-results e "
                                             "--class-report, tsv per --check-bank."),
                              QStringLiteral("FMT")};
    QCommandLineOption master{QStringLiteral("master"),
                              QStringLiteral("Mostra il pulsante Master nella finestra principale: "
                                             "con la password master si apre \"Converti\".")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Mostra questo aiuto.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Mostra la versione.")};
};

// Gives back 2 so that a caller can write "return fail(...)": one exit code for wrong usage and
// for what could not be done.
int fail(const QString& message) {
    QTextStream(stderr) << "verifex: " << message << Qt::endl;
    return 2;
}

// The new secret from standard input; typed at a terminal, it is not echoed.
QString readSecretFromStdin(const QString& prompt) {
    // Prompt and silent typing are for a terminal only; from a pipe the line is read with nothing
    // shown.
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        // Only the echo goes off. The terminal still hands over whole lines, so Backspace works
        // while typing.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        // The prompt has no line end, so it must be flushed to show before the wait. It goes to
        // stderr, which leaves stdout to the result.
        QTextStream(stderr) << prompt << Qt::flush;
    }
    QTextStream in(stdin);
    // Blanks around the secret do not count. At the end of the input the value is empty, and the
    // caller's setter has to judge it.
    const QString value = in.readLine().trimmed();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        QTextStream err(stderr);
        err << Qt::endl; // the Enter typed was not echoed either
    }
    return value;
}

} // namespace

// Works in stages: parse, help and version, the commands that only read the program folder, the
// two checks of one file, the settings, then the window. Each stage that applies returns the exit
// code, so of two commands given together the first tested here wins: --dump-results with
// --check-bank only dumps. An application object is made inside the stage that needs it, since Qt
// allows one at a time and the kind differs.
int main(int argc, char* argv[]) {
    // Decoded by hand: QCoreApplication::arguments() would need an application object, and none
    // exists yet.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    Options o;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Verifex: test a scelta multipla in classe, uno studente alla volta."));
    parser.addOptions({o.home, o.setMaster, o.setUnlock, o.dumpResults, o.checkBank, o.format,
                       o.master, o.help, o.version});
    // Every group of options must be in the parser before parse(), which fails on a name it does
    // not know.
    ClassReportCommand::addOptions(parser);
    sheetcommandline::addOptions(parser);
    parser.addOptions(PrintResultsCommand::options());
    ExportResultsCommand::addOptions(parser);
    JournalCommand::addOptions(parser);
    ImportCommand::addOptions(parser);
    ExportBankCommand::addOptions(parser);
    ResultsDbCommand::addOptions(parser);
    // parse() rather than process(), which would print and exit by itself; here the error goes
    // through fail() and ends with 2.
    if (!parser.parse(ClassReportCommand::normalized(args)))
        return fail(parser.errorText() + QStringLiteral(" (vedi verifex --help)"));

    // Help comes before any command, but after parsing: an unknown option beside --help is still
    // an error.
    if (parser.isSet(o.help)) {
        QCoreApplication core(argc, argv); // names the program in the usage line
        QCoreApplication::setApplicationName(QStringLiteral("verifex"));
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.isSet(o.version)) {
        QTextStream(stdout) << "verifex " << credits::versionText() << Qt::endl;
        return 0;
    }

    // The printout and the export list what the program folder's parameters
    // ask the results window to list; they only read that folder.
    const QString parametersHome =
        programfolder::locate(parser.value(o.home), qEnvironmentVariable("VERIFEX_HOME"));
    if (ClassReportCommand::requested(parser))
        return ClassReportCommand::run(parser, parametersHome, argc, argv);
    // The test asks whether there is a status, not which one: a command that ended well gives 0
    // and still stops the program here. No status means the command was not asked for.
    if (const auto status = PrintResultsCommand::runIfAsked(parser, parametersHome, argc, argv))
        return *status;
    if (ExportResultsCommand::requested(parser))
        return ExportResultsCommand::run(parser, parametersHome, argc, argv);
    if (const auto status = JournalCommand::runIfAsked(parser, parametersHome, argc, argv))
        return *status;
    if (const auto status = ResultsDbCommand::runIfAsked(parser, parametersHome, argc, argv))
        return *status;
    if (ImportCommand::requested(parser))
        return ImportCommand::run(parser, parametersHome, argc, argv);
    if (ExportBankCommand::requested(parser))
        return ExportBankCommand::run(parser, parametersHome, argc, argv);

    if (parser.isSet(o.dumpResults)) {
        QCoreApplication core(argc, argv);
        // Compared in lower case, so "CSV" works too; the error message quotes the value as typed.
        // No value means text.
        const QString format = parser.value(o.format).toLower();
        if (!format.isEmpty() && format != QLatin1String("csv") && format != QLatin1String("text"))
            return fail(QStringLiteral("formato sconosciuto per --dump-results: %1 (csv o text).")
                            .arg(parser.value(o.format)));
        QTextStream out(stdout);
        QTextStream err(stderr);
        return ResultsDump::write(parser.value(o.dumpResults),
                                  format == QLatin1String("csv") ? ResultsDump::Format::Csv
                                                                 : ResultsDump::Format::Text,
                                  out, err);
    }

    if (parser.isSet(o.checkBank)) {
        QCoreApplication core(argc, argv);
        const QString name = parser.value(o.format);
        // No name means text. It is wrapped in an optional so that both sides of the choice have
        // one type; an empty optional is left to mean an unknown name.
        const auto format =
            name.isEmpty() ? std::optional(BankCheck::Format::Text) : BankCheck::formatNamed(name);
        if (!format)
            return fail(
                QStringLiteral("formato sconosciuto per --check-bank: %1 (tsv o text).").arg(name));
        QTextStream out(stdout);
        QTextStream err(stderr);
        return BankCheck::run(parser.value(o.checkBank), *format, out, err);
    }

    // Unlike locate() above, this step may have to create the folder. An empty result means that
    // it failed; both the password branch and the window test for it before they use the folder.
    const QString home =
        programfolder::resolve(parser.value(o.home), qEnvironmentVariable("VERIFEX_HOME"));

    if (const auto status = sheetcommandline::runSetting(parser, home))
        return *status;

    // With both options given, each choice below takes the master password: one line is read and
    // one secret saved.
    if (parser.isSet(o.setMaster) || parser.isSet(o.setUnlock)) {
        QCoreApplication core(argc, argv);
        if (home.isEmpty())
            return fail(QStringLiteral("impossibile creare la cartella del programma."));
        // The name is joined with no separator, so home must end with one.
        SecretStore secrets(home + QStringLiteral("Verifex.cfg"));
        const QString value = readSecretFromStdin(
            parser.isSet(o.setMaster) ? QStringLiteral("Nuova password master: ")
                                      : QStringLiteral("Nuova parola di sblocco: "));
        QString error;
        // The setter decides whether the value is acceptable; its reason goes into error and the
        // program ends with 2.
        const bool ok = parser.isSet(o.setMaster) ? secrets.setMasterPassword(value, &error)
                                                  : secrets.setUnlockWord(value, &error);
        if (!ok)
            return fail(error);
        QTextStream(stdout) << (parser.isSet(o.setMaster) ? "Password master salvata in "
                                                          : "Parola di sblocco salvata in ")
                            << secrets.path() << Qt::endl;
        return 0;
    }

    // The application must exist before any window. The translator is a local of main, so it lives
    // through exec() and goes before qapp does.
    QApplication qapp(argc, argv);
    QTranslator qtItalian;
    setUpApplication(qtItalian);
    if (home.isEmpty())
        return fail(QStringLiteral("impossibile creare la cartella del programma."));

    // The samples are sought from the folder of the executable, known only once qapp exists. The
    // macro is a string literal, joined to "/" when compiling.
    programfolder::seedFromSamples(home, QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/" VERIFEX_SAMPLES_FROM_BIN));
    // A program stopped while saving leaves a temporary file beside the one it saved.
    programfolder::removeLeftovers(home);
    // Declared after qapp and so destroyed before it, as windows must be. It takes over the
    // interface and the random source.
    App app(home, std::make_unique<QtUi>(), std::make_unique<RandomSource>());
    // What earlier runs could not send to the school's server goes now.
    app.sender().start(home);
    // When the sheet editor was asked for, its status ends the program and the main window never
    // starts.
    if (const auto status = sheetcommandline::runEditor(parser, app))
        return *status;
    app.forms().mainForm()->showMasterButton(parser.isSet(o.master));
    // A false here is no failure: the program just ends, with 0.
    if (!app.forms().mainForm()->startUp())
        return 0;
    return QApplication::exec();
}
