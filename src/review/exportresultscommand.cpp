#include "review/exportresultscommand.h"

#include "app/sharedstate.h"
#include "core/numrules.h"
#include "core/safewrite.h"
#include "review/recordstate.h"
#include "review/resultsworkbook.h"
#include "review/reviewtable.h"
#include "sheet/sheetcomponent.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsreader.h"
#include "workbook/xls/xlswriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <memory>

namespace {

const QString kOption = QStringLiteral("export-results");

// A sheet name from a student's name: no characters sheet names refuse, at
// most 31 characters, different from every name already taken.
QString sheetName(const QString& student, const Workbook& book) {
    QString base;
    for (QChar c : student.trimmed())
        base += QStringView(u"[]:*?/\\'").contains(c) || c.unicode() < 0x20 ? u'_' : c;
    if (base.isEmpty())
        base = QStringLiteral("Allievo");
    QString name = base.left(31);
    for (int n = 2; book.sheetIndex(name) >= 0; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = base.left(31 - suffix.size()) + suffix;
    }
    return name;
}

} // namespace

void ExportResultsCommand::addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        kOption,
        QStringLiteral("Scrive nella cartella di lavoro OUT.xls (argomento seguente) il file dei "
                       "risultati FILE.RST: un foglio \"Classe\" con una riga per allievo, poi un "
                       "foglio per allievo come quello salvato dopo il test. Uscita 0 se tutto è "
                       "scritto, 1 se il file è danneggiato (scritti i risultati integri), 2 se "
                       "non si può leggere o scrivere."),
        QStringLiteral("FILE")));
}

bool ExportResultsCommand::requested(const QCommandLineParser& parser) {
    return parser.isSet(kOption);
}

int ExportResultsCommand::run(const QCommandLineParser& parser, const QString& home, int& argc,
                              char** argv) {
    QCoreApplication core(argc, argv);
    QTextStream err(stderr);
    const QStringList rest = parser.positionalArguments();
    if (rest.size() != 1) {
        err << "verifex: --export-results vuole il file dei risultati e la cartella di lavoro "
               "da scrivere: verifex --export-results FILE.RST OUT.xls"
            << Qt::endl;
        return kUnreadable;
    }
    return write(parser.value(kOption), rest.first(), home, err);
}

int ExportResultsCommand::write(const QString& in, const QString& out, const QString& home,
                                QTextStream& err) {
    if (safewrite::sameFile(in, out)) {
        err << "verifex: la cartella di lavoro " << out
            << " è il file dei risultati stesso: scegliere un altro nome" << Qt::endl;
        return kUnreadable;
    }
    auto reader = ResultsReader::fromFile(in);
    if (!reader) {
        err << "verifex: impossibile leggere il file dei risultati " << in << Qt::endl;
        return kUnreadable;
    }
    ResultsReader::Header header;
    if (!reader->readHeader(header)) {
        err << "verifex: " << in << ": " << reader->problem() << Qt::endl;
        return kUnreadable;
    }

    const QLocale locale = QLocale::system();
    Workbook book;
    // Sheets are added as records come: take the first one afresh each time.
    auto classeSheet = [&book]() -> Worksheet& { return book.sheet(0); };
    Worksheet& classe = classeSheet();
    classe.setName(QStringLiteral("Classe"));
    const QStringList headings = {QStringLiteral("Allievo"), QStringLiteral("Classe"),
                                  QStringLiteral("Data"),    QStringLiteral("Esatte"),
                                  QStringLiteral("Punti"),   QStringLiteral("Massimo"),
                                  QStringLiteral("Voto")};
    // Each wide enough for its bold heading in the sheet's Arial 10, with the
    // cell's margins: "Massimo" was cut at 1800 in a printout.
    const int widths[] = {6000, 1800, 1800, 1800, 1800, 2600, 1600};
    for (int c = 0; c < headings.size(); ++c) {
        SheetComponent::typeInto(classe, 1, c + 1, headings.at(c), locale);
        classe.cellAt(0, c).format.font.bold = true;
        classe.setColumnWidth(c, widths[c]);
    }
    classe.printTitleRows = LineSpan{0, 0};
    classe.frozenRows = 1;

    // The state is large; one on the heap serves every record in turn.
    auto state = std::make_unique<SharedState>();
    // Listed as the results window lists them, by the program folder's parameters.
    recordstate::readListSettings(home, *state);
    int row = 1;
    bool damaged = false;
    for (;;) {
        ResultsReader::Record record;
        const ResultsReader::Next next = reader->next(record);
        if (next == ResultsReader::Next::End)
            break;
        if (next == ResultsReader::Next::Damaged) {
            err << "verifex: " << in << ": " << reader->problem() << Qt::endl;
            damaged = true;
            break;
        }
        // One row each on "Classe": a file the sheet cannot hold is not cut
        // short without a word, it is not written at all.
        if (row >= kMaxRecords + 1) {
            err << "verifex: " << in << ": più di " << kMaxRecords
                << " risultati, troppi per una cartella di lavoro: nulla è stato scritto"
                << Qt::endl;
            return kUnreadable;
        }
        ResultsFile::applyRecord(header, record, *state);
        ++row;
        const QStringList cells = {record.student,
                                   header.className,
                                   header.exerciseDate,
                                   numrules::plainNumber(record.correctCount, locale),
                                   ReviewTable::valueText(record.score, locale),
                                   ReviewTable::valueText(record.maxScore, locale),
                                   ReviewTable::valueText(record.grade, locale)};
        for (int c = 0; c < cells.size(); ++c)
            if (!cells.at(c).isEmpty())
                SheetComponent::typeInto(classeSheet(), row, c + 1, cells.at(c), locale);
        // The date stays text: "050126" must keep its leading zero.
        classeSheet().setValue(row - 1, 2, CellValue::ofText(header.exerciseDate));
        Worksheet& sheet = book.addSheet(sheetName(record.student, book));
        ResultsWorkbook::fillSheet(sheet, *state, locale);
    }
    classeSheet().printArea = CellRange{0, 0, row - 1, 6};

    // Only a whole workbook replaces an earlier file of that name.
    QString why;
    if (!safewrite::write(out, XlsWriter(book).toBytes(), &why)) {
        err << "verifex: impossibile scrivere " << out << ": " << why << Qt::endl;
        return kUnreadable;
    }
    return damaged ? kDamaged : kOk;
}
