/*
 * Turns a record of the results file format into the value the database stores, whether it was
 * read from a file or comes from the test in progress. Both paths go through fromRecord, so
 * numbers are rounded and missing values treated alike. The paths differ in identity: fromState
 * takes the UUID from the state, while importUuid derives one from the record's contents.
 */
#include "resultsdb/resultsattempt.h"

#include "app/sharedstate.h"
#include "testrun/resultsfile.h"

#include <QUuid>
#include <cmath>

namespace {

// Nothing recorded, or text that is no number, gives no value, which stays distinct from a
// recorded zero.
std::optional<double> numberOf(const NumText& v) {
    if (v.isEmpty() || !v.readsAsNumber())
        return std::nullopt;
    return v.toDouble();
}

// Rounds halves away from zero, 2.5 to 3, and clamps before the cast, since converting a double
// beyond int's range is undefined. Infinity and NaN give 0.
int wholeOf(const NumText& v) {
    const double d = v.isEmpty() ? 0.0 : v.toDouble();
    return std::isfinite(d) ? int(qBound(-2147483648.0, std::round(d), 2147483647.0)) : 0;
}

// A number loses its decimals on the way to text: 3.0 becomes "3".
QString correctOf(const NumText& v) {
    if (v.isEmpty())
        return QString();
    if (v.isText())
        return v.toText();
    return QString::number(qint64(wholeOf(v)));
}

// Fixed for the program: the name space of imported records' UUIDs.
const QUuid kImportSpace(QStringLiteral("{6b1d6f0e-6a52-4a9e-9f33-2f0c7d1d9b5e}"));

} // namespace

// Leaves uuid, host and recordedAt empty for the caller to fill.
ResultsAttempt ResultsAttempt::fromRecord(const ResultsReader::Header& header,
                                          const ResultsReader::Record& record) {
    ResultsAttempt a;
    a.className = header.className;
    a.testName = header.testName;
    a.exerciseDate = header.exerciseDate;
    a.student = record.student;
    a.questionCount = record.questionCount;
    a.correctCount = record.correctCount;
    a.score = numberOf(record.score);
    a.grade = numberOf(record.grade);
    a.maxScore = wholeOf(record.maxScore);
    int position = 0;
    for (const ResultsReader::Question& q : record.questions)
        a.answers << Answer{++position, q.text,  q.answerText,
                            q.weight,   q.given, correctOf(q.correct)};
    return a;
}

ResultsAttempt ResultsAttempt::fromState(const SharedState& state) {
    // Header lines come first, because readHeader must consume them before next can reach the
    // record.
    ResultsReader reader(ResultsFile::headerLines(state) + ResultsFile::recordLines(state));
    ResultsReader::Header header;
    ResultsReader::Record record;
    reader.readHeader(header);
    // The lines were just made by the writer: they always read back whole.
    reader.next(record);
    ResultsAttempt a = fromRecord(header, record);
    a.uuid = state.Attempt;
    return a;
}

QString ResultsAttempt::importUuid(const ResultsReader::Header& header,
                                   const ResultsReader::Record& record, int ordinal) {
    // The order and format of these fields are part of the identity: changing either gives known
    // records new UUIDs, and importing them again would duplicate them. Seventeen digits tell any
    // two doubles apart.
    const ResultsAttempt a = fromRecord(header, record);
    QStringList fields{a.className,
                       a.exerciseDate,
                       a.testName,
                       QString::number(ordinal),
                       a.student,
                       QString::number(a.questionCount),
                       QString::number(a.correctCount),
                       a.score ? QString::number(*a.score, 'g', 17) : QString(),
                       a.grade ? QString::number(*a.grade, 'g', 17) : QString(),
                       QString::number(a.maxScore)};
    for (const Answer& q : a.answers)
        fields << q.questionText << q.answerText << QString::number(q.weight)
               << QString::number(q.given) << q.correct;
    // Fields joined by a character no line of a results file holds.
    return QUuid::createUuidV5(kImportSpace, fields.join(QChar(0)).toUtf8())
        .toString(QUuid::WithoutBraces);
}
