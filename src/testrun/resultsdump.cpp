/*
 * Prints a results file as an aligned table or as CSV. write() reads the header and then the
 * records until the end or the first damage, turning them into rows of text, and hands the rows to
 * writeText() or writeCsv() once reading is over. Records before the damage are therefore still
 * printed, and the exit status tells the difference.
 */
#include "testrun/resultsdump.h"

#include "testrun/resultsreader.h"

#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <cmath>

namespace {

// An empty value gives an empty cell, not a zero. Zero is handled apart so that a negative zero
// does not show its sign. Other values use the fewest digits that read back the same: 7.5 stays
// "7.5", while 1e20 passes the limit and becomes "1e+20".
QString shown(const NumText& v) {
    if (v.isEmpty())
        return QString();
    const double d = v.toDouble();
    if (d == 0.0)
        return QStringLiteral("0");
    return QString::number(d, std::fabs(d) < 1e15 ? 'f' : 'g', QLocale::FloatingPointShortest);
}

// Quotes are doubled before the outer pair is added, or that pair would be doubled as well: 5"
// becomes "5""".
QString csvField(const QString& s) {
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\r') && !s.contains(u'\n'))
        return s;
    QString quoted = s;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

// The order must match the cells that write() puts in a row, as both layouts pair them by
// position.
const QStringList kColumns{QStringLiteral("Allievo"), QStringLiteral("Domande"),
                           QStringLiteral("Esatte"),  QStringLiteral("Punteggio"),
                           QStringLiteral("Voto"),    QStringLiteral("Massimo")};

void writeText(const ResultsReader::Header& header, const QList<QStringList>& rows,
               QTextStream& out) {
    out << "Classe: " << header.className << '\n'
        << "Data: " << header.exerciseDate << '\n'
        << "Test: " << header.testName << '\n';
    if (rows.isEmpty()) {
        out << "Nessun risultato registrato.\n";
        return;
    }
    QList<qsizetype> width;
    for (const QString& c : kColumns)
        width << c.size();
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row.at(c).size());
    auto line = [&](const QStringList& cells) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // The names in the first column align left, the numbers after it right, so that their
            // units line up when they have equally many decimals.
            if (c == 0)
                out << cells.at(c).leftJustified(width[c]);
            else
                out << "  " << cells.at(c).rightJustified(width[c]);
        }
        out << '\n';
    };
    out << '\n';
    line(kColumns);
    for (const QStringList& row : rows)
        line(row);
}

void writeCsv(const ResultsReader::Header& header, const QList<QStringList>& rows,
              QTextStream& out) {
    const QStringList heading =
        QStringList{QStringLiteral("Classe"), QStringLiteral("Data"), QStringLiteral("Test")} +
        kColumns;
    auto line = [&](const QStringList& cells) {
        for (qsizetype c = 0; c < cells.size(); ++c)
            out << (c ? "," : "") << csvField(cells.at(c));
        out << "\r\n";
    };
    // Written even without rows, so an empty results file still gives a valid table with its
    // headings.
    line(heading);
    for (const QStringList& row : rows)
        line(QStringList{header.className, header.exerciseDate, header.testName} + row);
}

} // namespace

int ResultsDump::write(const QString& path, Format format, QTextStream& out, QTextStream& err) {
    QString problem;
    auto reader = ResultsReader::fromFile(path, ResultsReader::Mode::Strict, &problem);
    if (!reader) {
        err << "verifex: impossibile leggere il file dei risultati " << path << ": " << problem
            << '\n';
        err.flush();
        return kUnreadable;
    }

    ResultsReader::Header header;
    if (!reader->readHeader(header)) {
        err << "verifex: " << path << ": " << reader->problem() << '\n';
        err.flush();
        return kDamaged;
    }
    QList<QStringList> rows;
    ResultsReader::Record record;
    ResultsReader::Next next;
    // The last value of next is kept, since it tells a normal end from damage after the loop.
    while ((next = reader->next(record)) == ResultsReader::Next::Record) {
        rows << QStringList{record.student,
                            QString::number(record.questionCount),
                            QString::number(record.correctCount),
                            shown(record.score),
                            shown(record.grade),
                            shown(record.maxScore)};
    }

    if (format == Format::Csv)
        writeCsv(header, rows, out);
    else
        writeText(header, rows, out);
    // Flushed before the damage message, so that on a shared terminal it follows the rows it
    // refers to.
    out.flush();
    if (next == ResultsReader::Next::Damaged) {
        err << "verifex: " << path << ": " << reader->problem() << ' '
            << (rows.isEmpty() ? QStringLiteral("Nessun record integro.")
                : rows.size() == 1
                    ? QStringLiteral("Elencato il record precedente.")
                    : QStringLiteral("Elencati i %1 record precedenti.").arg(rows.size()))
            << '\n';
        err.flush();
        return kDamaged;
    }
    return kOk;
}
