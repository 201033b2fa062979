/*
 * Prints results from a results file into a PDF from the command line, without a window. The
 * options are checked first, then the file is read record by record, and each wanted record is
 * applied to a state, turned into a grid and drawn on a surface over a PDF writer. The PDF grows
 * in memory and reaches the disk only after the painter has ended without error. Messages go to
 * the error stream, while summaries and the page count go to the output stream.
 */
#include "tableprint/printresultscommand.h"

#include "app/sharedstate.h"
#include "core/safewrite.h"
#include "review/recordstate.h"
#include "review/reviewtable.h"
#include "tableprint/clstableprint.h"
#include "tableprint/gridtable.h"
#include "tableprint/paintersurface.h"
#include "tableprint/resultsprint.h"
#include "tableprint/tableprinterror.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsreader.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <memory>

namespace {

const QString kPrint = QStringLiteral("print-results");
const QString kPdf = QStringLiteral("pdf");
const QString kRecord = QStringLiteral("record");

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

// Gives no value when the option is absent, so the caller can tell that from a finished run, which
// gives an exit code.
std::optional<int> PrintResultsCommand::runIfAsked(const QCommandLineParser& parser,
                                                   const QString& home, int& argc, char** argv) {
    if (!parser.isSet(kPrint))
        return std::nullopt;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(kPdf)) {
        err << "verifex: --print-results vuole anche --pdf OUT.pdf" << Qt::endl;
        return kFailed;
    }
    // 0 stands for the last result, -1 for all of them, and 1 or more for the result of that
    // number.
    int record = 0;
    if (parser.isSet(kRecord)) {
        const QString value = parser.value(kRecord).trimmed();
        bool ok = false;
        const int n = value.toInt(&ok);
        // The word is tested before the number. Values such as 0, -2 or 3x match neither case and
        // end in the error below.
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
    // Has to exist before a font is used or text is painted, and stays alive until run has
    // returned. It reads the platform variable as it starts, so that is set above it.
    QGuiApplication app(argc, argv);
    return run(parser.value(kPrint), parser.value(kPdf), record, home, out, err);
}

int PrintResultsCommand::run(const QString& resultsPath, const QString& pdfPath, int record,
                             const QString& home, QTextStream& out, QTextStream& err) {
    // Tested before anything is read or drawn, because writing the PDF would replace the results
    // it was made from.
    if (safewrite::sameFile(resultsPath, pdfPath)) {
        err << "verifex: il file PDF " << pdfPath
            << " è il file dei risultati stesso: scegliere un altro nome" << Qt::endl;
        return kFailed;
    }
    // The file named is read, whatever its name ends with.
    QString problem;
    auto reader = ResultsReader::fromFile(resultsPath, ResultsReader::Mode::Lenient, &problem);
    if (!reader) {
        err << "verifex: impossibile leggere il file dei risultati " << resultsPath;
        if (!problem.isEmpty())
            err << " (" << problem << ")";
        err << Qt::endl;
        return kFailed;
    }

    // Painting into memory means that a failure on the way leaves a file already at pdfPath as it
    // was.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    // The surface takes its page size from the writer's drawable area; with no margins that is the
    // whole sheet, and the printout's own margins are not added to others.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Verifex"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        err << "verifex: impossibile preparare il file PDF " << pdfPath << Qt::endl;
        return kFailed;
    }
    PainterSurface surface(painter, writer);

    // Each record in a state of its own, as the results window shows it
    // after reading that record, with the program folder's listing settings.
    auto state = std::make_unique<SharedState>();
    // Read once, before the first record, since the loop below applies the records to this same
    // state.
    recordstate::readListSettings(home, *state);
    ResultsReader::Header header;
    int pages = 0;
    int printed = 0;
    // Draws one result and adds its pages to the total. The grid, the heading and the summary are
    // all taken from the state, so the record has to be applied first.
    auto print = [&](const ResultsReader::Record& r) {
        ResultsFile::applyRecord(header, r, *state);
        // The painter already starts on a first page; a new page before the first result would
        // leave that one blank.
        if (printed > 0)
            surface.newPage();
        const GridTable grid =
            GridTable::fromReviewTable(ReviewTable::results(*state), ResultsPrint::gridFont());
        clsTablePrint table;
        pages += ResultsPrint::draw(table, ResultsPrint::fillGrid(grid),
                                    ResultsPrint::Header::of(*state), surface, false);
        ++printed;
        out << ResultsPrint::Header::of(*state).summary() << Qt::endl;
    };

    bool damaged = false;
    try {
        if (reader->readHeader(header)) {
            // Which result is the last is known only at the end of the file. With record 0 each
            // one read replaces the one held here, and it is drawn after the loop.
            ResultsReader::Record last;
            for (;;) {
                // Records other than the one asked for are only stepped over,
                // to the end: a damage further on is told all the same.
                const bool wanted = record <= 0 || reader->recordsRead() + 1 == record;
                ResultsReader::Record r;
                // Asked for result 3, two records are skipped; the count is then 2, and 2 + 1
                // matches, so the third is read in full. The count is now 3, which prints it
                // below, and the records after it are skipped again.
                const ResultsReader::Next next = wanted ? reader->next(r) : reader->skip();
                if (next != ResultsReader::Next::Record) {
                    // The end of the file and damage both stop the loop, but only damage is
                    // remembered. Results read before it are still printed.
                    damaged = next == ResultsReader::Next::Damaged;
                    break;
                }
                if (record < 0 || record == reader->recordsRead())
                    print(r);
                else if (record == 0)
                    last = std::move(r);
            }
            // With a count of 0 nothing was ever stored in last, and an empty record must not be
            // drawn.
            if (record == 0 && reader->recordsRead() > 0)
                print(last);
        } else {
            // Without a header no record is read, so nothing is printed and the run ends in the
            // failure branch below.
            damaged = true;
        }
    } catch (const TablePrintError& e) {
        painter.end();
        err << "verifex: stampa di " << resultsPath << " interrotta: " << e.text() << Qt::endl;
        return kFailed;
    }
    const int records = reader->recordsRead();
    // Reached in two ways: the file gave no complete result, or it has fewer than the number asked
    // for, such as result 5 of a file with 2.
    if (printed == 0) {
        painter.end();
        if (records == 0) {
            err << "verifex: nessun risultato completo nel file " << resultsPath;
            if (!reader->problem().isEmpty())
                err << " (" << reader->problem() << ")";
        } else {
            err << "verifex: il file " << resultsPath << " ha " << records
                << (records == 1 ? " risultato" : " risultati") << ", non il " << record;
        }
        err << Qt::endl;
        return kFailed;
    }
    // Ending the painter is what completes the PDF, so it has to happen before the buffer is
    // written out.
    if (!painter.end()) {
        err << "verifex: impossibile completare il file PDF " << pdfPath << Qt::endl;
        return kFailed;
    }
    // Only a whole printout replaces an earlier file of that name.
    QString why;
    if (!safewrite::write(pdfPath, pdf.data(), &why)) {
        err << "verifex: impossibile scrivere il file PDF " << pdfPath << ": " << why << Qt::endl;
        return kFailed;
    }
    out << pdfPath << ": " << pages << (pages == 1 ? " pagina" : " pagine") << Qt::endl;
    // Told last and with an exit code of its own: by now the PDF with the results that could be
    // read is in place.
    if (damaged) {
        err << "verifex: " << resultsPath << ": " << reader->problem() << Qt::endl;
        return kDamaged;
    }
    return kOk;
}
