/*
 * Defines the spreadsheet editor's two command-line options and carries them out once the line is
 * parsed. addOptions must run before parsing, and each run function gives an empty result when its
 * option is absent, so the caller can go on to the normal start. A value that comes back is the
 * exit status of the program.
 */
#include "sheet/ui/sheetcommandline.h"

#include "app/excelbuttonsetting.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "sheet/ui/frmexcel.h"
#include "sheet/ui/modexcel.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace sheetcommandline {

namespace {

const QCommandLineOption& excelButtonOption() {
    // Built on the first call and kept, so registering, testing and reading the option all use the
    // same names.
    static const QCommandLineOption option(
        QStringLiteral("excel-button"),
        QStringLiteral("Mostra (on) o nasconde (off) il pulsante \"EXCEL\" della finestra dei "
                       "risultati, che apre l'editor di fogli di calcolo sulla cartella di "
                       "lavoro dell'allievo. Impostazione della cartella del programma, salvata "
                       "in Verifex.cfg."),
        QStringLiteral("on|off"));
    return option;
}

const QCommandLineOption& sheetOption() {
    static const QCommandLineOption option(
        QStringLiteral("sheet"),
        QStringLiteral("Apre l'editor di fogli di calcolo da solo: sulla cartella di lavoro o sul "
                       "test indicato dopo l'opzione (verifex --sheet TEST/RIS/Rossi.xls), "
                       "oppure su una cartella nuova."));
    return option;
}

} // namespace

void addOptions(QCommandLineParser& parser) {
    parser.addOption(excelButtonOption());
    parser.addOption(sheetOption());
}

std::optional<int> runEditor(const QCommandLineParser& parser, App& app) {
    if (!parser.isSet(sheetOption()))
        return std::nullopt;
    FrmExcel* editor = app.forms().form<FrmExcel>();
    editor->show();
    const QStringList files = parser.positionalArguments();
    // Only the first file is opened, and its path is made absolute before the editor gets it.
    if (!files.isEmpty())
        mod_excel::OpenWorkbook(*editor, QFileInfo(files.first()).absoluteFilePath());
    return QApplication::exec();
}

std::optional<int> runSetting(const QCommandLineParser& parser, const QString& home) {
    if (!parser.isSet(excelButtonOption()))
        return std::nullopt;
    QTextStream err(stderr);
    const auto on = excelbuttonsetting::parse(parser.value(excelButtonOption()));
    // The value is checked before the folder, so a wrong word gives status 2 and writes nothing.
    if (!on) {
        err << "verifex: valore non valido per --excel-button: "
            << parser.value(excelButtonOption()) << " (on o off)." << Qt::endl;
        return 2;
    }
    if (home.isEmpty()) {
        err << "verifex: impossibile creare la cartella del programma." << Qt::endl;
        return 2;
    }
    // The name is appended with no separator, so home must already end with one.
    const QString path = home + QStringLiteral("Verifex.cfg");
    QString error;
    if (!excelbuttonsetting::write(path, *on, &error)) {
        err << "verifex: " << error << Qt::endl;
        return 2;
    }
    // Reached only after a successful write, so the confirmation goes to stdout and errors to
    // stderr.
    QTextStream(stdout) << (*on ? "Pulsante EXCEL mostrato" : "Pulsante EXCEL nascosto")
                        << " (impostazione salvata in " << path
                        << "; vale dal prossimo avvio del programma)." << Qt::endl;
    return 0;
}

} // namespace sheetcommandline
