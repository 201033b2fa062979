#include "tableprint/printresultscommand.h"

#include "app/sharedstate.h"
#include "review/reviewtable.h"
#include "tableprint/clstableprint.h"
#include "tableprint/gridtable.h"
#include "tableprint/paintersurface.h"
#include "tableprint/resultsprint.h"
#include "tableprint/tableprinterror.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsreader.h"
#include "testrun/resultsstream.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <memory>

namespace {

const QString kPrint = QStringLiteral("print-results");
const QString kPdf = QStringLiteral("pdf");
const QString kRecord = QStringLiteral("record");

// The whole records of the file, counted as the results window reads them.
struct Count {
    bool readable = false;
    int records = 0;
    QString problem;
};

Count countRecords(const QString& path) {
    Count c;
    auto reader = ResultsReader::fromFile(path);
    if (!reader)
        return c;
    c.readable = true;
    ResultsReader::Header header;
    ResultsReader::Record record;
    if (reader->readHeader(header))
        while (reader->next(record) == ResultsReader::Next::Record) {
        }
    c.records = reader->recordsRead();
    c.problem = reader->problem();
    return c;
}

} // namespace

QList<QCommandLineOption> PrintResultsCommand::options() {
    return {
        QCommandLineOption(kPrint,
                           QStringLiteral("Stampa in PDF (con --pdf) la tabella dei risultati di "
                                          "un allievo del file FILE.RST, come il pulsante "
                                          "\"Stampa\" della finestra dei risultati. Uscita 0 se "
                                          "stampato, 1 se il file è danneggiato, 2 se non si può "
                                          "leggere o scrivere."),
                           QStringLiteral("FILE")),
        QCommandLineOption(kPdf, QStringLiteral("File PDF da scrivere per --print-results."),
                           QStringLiteral("OUT")),
        QCommandLineOption(kRecord,
                           QStringLiteral("Il risultato da stampare con --print-results: il "
                                          "numero N (da 1), oppure all per tutti, ciascuno da "
                                          "una pagina nuova. Senza: l'ultimo."),
                           QStringLiteral("N|all")),
    };
}

std::optional<int> PrintResultsCommand::runIfAsked(const QCommandLineParser& parser, int& argc,
                                                   char** argv) {
    if (!parser.isSet(kPrint))
        return std::nullopt;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(kPdf)) {
        err << "verifex: --print-results vuole anche --pdf OUT.pdf" << Qt::endl;
        return kFailed;
    }
    int record = 0;
    if (parser.isSet(kRecord)) {
        const QString value = parser.value(kRecord).trimmed();
        bool ok = false;
        const int n = value.toInt(&ok);
        if (value.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
            record = -1;
        else if (ok && n >= 1)
            record = n;
        else {
            err << "verifex: --record vuole un numero da 1 in su oppure all, non " << value
                << Qt::endl;
            return kFailed;
        }
    }
    // No window is shown: fonts and the PDF need the GUI library only.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return run(parser.value(kPrint), parser.value(kPdf), record, out, err);
}

int PrintResultsCommand::run(const QString& resultsPath, const QString& pdfPath, int record,
                             QTextStream& out, QTextStream& err) {
    const QFileInfo info(resultsPath);
    const Count count = countRecords(resultsPath);
    if (!count.readable) {
        err << "verifex: impossibile leggere il file dei risultati " << resultsPath << Qt::endl;
        return kFailed;
    }
    if (count.records == 0) {
        err << "verifex: nessun risultato completo nel file " << resultsPath;
        if (!count.problem.isEmpty())
            err << " (" << count.problem << ")";
        err << Qt::endl;
        return kFailed;
    }
    if (record > count.records) {
        err << "verifex: il file " << resultsPath << " ha " << count.records
            << (count.records == 1 ? " risultato" : " risultati") << ", non il " << record
            << Qt::endl;
        return kFailed;
    }
    QList<int> records;
    if (record < 0)
        for (int i = 1; i <= count.records; ++i)
            records << i;
    else
        records << (record == 0 ? count.records : record);

    QPdfWriter writer(pdfPath);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Verifex"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        err << "verifex: impossibile scrivere il file PDF " << pdfPath << Qt::endl;
        return kFailed;
    }
    PainterSurface surface(painter, writer);

    // The file is read as the results window reads it: by its folder and
    // its bank name, a record at a time into a state of its own.
    const QString dir = info.absolutePath() + u'/';
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".rst"), Qt::CaseInsensitive))
        name.chop(4);
    int pages = 0;
    // One stream for all: each record is read on from the one before.
    ResultsStream stream;
    try {
        for (int i = 0; i < records.size(); ++i) {
            auto state = std::make_unique<SharedState>();
            state->TestDir = dir;
            state->WriteResults = 1;
            state->ResultsFile = NumText::text(name);
            state->ResultIndex = NumText::int32(records[i]);
            const auto outcome = ResultsFile::LeggeAllievo(stream, *state);
            if (outcome.record != records[i]) {
                err << "verifex: impossibile leggere il risultato " << records[i] << " del file "
                    << resultsPath << Qt::endl;
                painter.end();
                return kFailed;
            }
            if (i > 0)
                surface.newPage();
            const GridTable grid =
                GridTable::fromReviewTable(ReviewTable::results(*state), ResultsPrint::gridFont());
            const GridTable source = ResultsPrint::fillGrid(grid);
            clsTablePrint table;
            pages +=
                ResultsPrint::draw(table, source, ResultsPrint::Header::of(*state), surface, false);
            out << ResultsPrint::Header::of(*state).summary() << Qt::endl;
        }
    } catch (const TablePrintError& e) {
        painter.end();
        err << "verifex: stampa di " << resultsPath << " interrotta: " << e.text() << Qt::endl;
        return kFailed;
    }
    if (!painter.end()) {
        err << "verifex: impossibile completare il file PDF " << pdfPath << Qt::endl;
        return kFailed;
    }
    out << pdfPath << ": " << pages << (pages == 1 ? " pagina" : " pagine") << Qt::endl;
    if (!count.problem.isEmpty()) {
        err << "verifex: " << resultsPath << ": " << count.problem << Qt::endl;
        return kDamaged;
    }
    return kOk;
}
