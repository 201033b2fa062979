#pragma once

#include "core/numtext.h"
#include "core/textlinereader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads a results file line by line: the four header lines, then one record
// at a time. Every line is one field. A record is handed out only when it is
// whole, so a file cut short or damaged by hand never mixes two records.
// The file is read as the records are asked for, never held whole: only the
// lines of the record at hand are in memory.
//
// Lenient mode reads numbers by the leading-number rule, as the results
// window has always done. Strict mode (the command-line dump) also calls a
// number line that holds anything else a damage, since it usually means the
// lines have slipped.
class ResultsReader {
public:
    enum class Mode { Lenient, Strict };

    struct Header {
        QString className;    // leading blanks removed
        QString exerciseDate; // leading blanks removed
        QString testName;     // leading blanks removed
    };

    struct Question {
        QString text;       // exactly as written
        QString answerText; // text of the given answer, exactly as written
        qint16 weight = 0;
        qint16 given = 0;
        NumText correct; // a number when the line holds one, else its text; empty line: empty
    };

    struct Record {
        QString student; // leading blanks removed
        qint16 questionCount = 0;
        qint16 correctCount = 0;
        NumText score;    // empty for an empty line
        NumText grade;    // empty for an empty line
        NumText maxScore; // a number
        QList<Question> questions;
        int line = 0; // line of the file (from 1) where the record starts
    };

    enum class Next {
        Record,  // a whole record was read
        End,     // no more records (only empty lines may follow the last one)
        Damaged, // the record is cut short or impossible; see problem()
    };

    explicit ResultsReader(QStringList lines, Mode mode = Mode::Lenient);
    ResultsReader(TextLineReader lines, Mode mode);
    // The file read whole (UTF-16 with its mark, UTF-8 or Windows-1252, any
    // line end); nothing when it cannot be read or is no text, with the
    // reason (Italian) in *problem.
    static std::optional<ResultsReader> fromFile(const QString& path, Mode mode = Mode::Lenient,
                                                 QString* problem = nullptr);

    // False (see problem()) when the file has fewer than four lines.
    bool readHeader(Header& header);
    // The next record into record; record is left as it was unless Record is returned.
    Next next(Record& record);
    // Steps over the next record, checked as next() checks it, without
    // taking its texts: the quick way to a record further on.
    Next skip();

    // Where the next record starts, to come back to with resume().
    struct Place {
        TextLineReader::Mark mark;
        int records = 0;
    };
    Place place() const { return {m_lines.mark(m_pos), m_records}; }
    // Reads on from a place this reader gave (a problem met since is forgotten).
    bool resume(const Place& place);

    int recordsRead() const { return m_records; }
    // Index (from 0) of the line where the next record to read starts: after
    // a damage, the first line of the damaged record.
    qsizetype position() const { return m_pos; }
    // The share of the file read so far, 0..1, for a sign of progress.
    double progress() const { return m_lines.share(m_pos); }
    // An Italian sentence naming the line, empty while nothing went wrong.
    QString problem() const { return m_problem; }

private:
    Next read(Record* record);
    bool damaged(int line, const QString& what);
    bool holdsNumber(qsizetype index) const;

    TextLineReader m_lines;
    Mode m_mode;
    qsizetype m_pos = 0;
    int m_records = 0;
    QString m_problem;
};
