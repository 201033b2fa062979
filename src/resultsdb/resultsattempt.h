#pragma once

#include "testrun/resultsreader.h"

#include <QList>
#include <QString>
#include <optional>

struct SharedState;

// One recorded test as the results database keeps it: the values of its
// record in the results file (header and record), plus what the file does
// not hold: the attempt's UUID, the PC and when it was recorded. Host and
// time are empty for a record imported from a file, which does not say them.
struct ResultsAttempt {
    struct Answer {
        int position = 0; // 1.. in the order asked
        QString questionText;
        QString answerText;
        int weight = 0;
        int given = 0;
        QString correct; // a whole number as its digits, or the expected text
        bool operator==(const Answer&) const = default;
    };

    QString uuid;
    QString host;
    QString className;
    QString testName;
    QString exerciseDate; // ddmmyy, as the header holds it
    QString recordedAt;   // ISO 8601, UTC
    QString student;
    int questionCount = 0;
    int correctCount = 0;
    std::optional<double> score; // none for an empty line
    std::optional<double> grade;
    int maxScore = 0;
    QList<Answer> answers;

    bool operator==(const ResultsAttempt&) const = default;

    // The values a record read from a results file holds.
    static ResultsAttempt fromRecord(const ResultsReader::Header& header,
                                     const ResultsReader::Record& record);
    // The record the results file gets for the test in the state, read back
    // as a file's reader reads it: the database holds what the file holds.
    static ResultsAttempt fromState(const SharedState& state);
    // The same record always gets the same UUID: the header, its place
    // among the file's records (from 1) and its values, so a file imported
    // again, or a copy of it, adds nothing.
    static QString importUuid(const ResultsReader::Header& header,
                              const ResultsReader::Record& record, int ordinal);
};
