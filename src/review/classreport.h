#pragma once

#include "core/numtext.h"
#include "resultsdb/resultsdatabase.h"
#include "testrun/resultsreader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <optional>

// DESIGN: the overview of a whole results file, built in one pass over its
// records: one row per record (who sat the test and how it went), the
// figures of the class, and one row per question, however the questions
// were ordered for each student. A question is known by its text; when a
// test asks the same text twice, its second asking is a question of its own
// (occurrence 2), so no student counts twice on one row.
//
// A question counts as answered right by the rule the results window uses
// (a right answer that reads as 0 counts as 1). Grades are the recorded
// ones; an empty grade counts the student but no figure of the grades. The
// discrimination index compares the share of right answers of the upper and
// the lower 27 % of the students ranked by grade; students tied at the edge
// of a group share the places left in it, so the order of the file never
// changes the figure.
class ClassReport {
public:
    struct Student {
        int record = 0; // 1 = first record of the file
        QString name;
        int questionCount = 0;
        int correctCount = 0;
        NumText score;    // empty when the record left it empty
        NumText grade;    // empty when the record left it empty
        NumText maxScore; // a number
        // Read from the results database, where each attempt says these.
        QString className;
        QString testName;
        QString date; // the exercise date as written (ddmmyy)
        QString host; // the PC; empty for a record imported from a file
    };

    struct Question {
        QString text;
        int occurrence = 1; // 2 for the second question of this text in one test
        int asked = 0;
        int right = 0;
        int wrong = 0;
        int unanswered = 0;
        double weight = 0; // the weight of its first asking
        // The share of its askings answered right, 0..1.
        double shareRight() const { return asked ? double(right) / asked : 0.0; }
        // Upper group's share right minus the lower group's, -1..1; nothing
        // with fewer than two graded students or a group never asked it.
        std::optional<double> discrimination;
        // The wrong answer chosen most often, by its text (ties: the first
        // chosen); number is its answer number as first chosen.
        QString commonWrong;
        int commonWrongNumber = 0;
        int commonWrongCount = 0;
    };

    struct Summary {
        int students = 0;    // records read
        int graded = 0;      // records with a grade
        int noQuestions = 0; // records of a test with no question
        std::optional<double> mean, median, lowest, highest;
        int sufficient = 0; // grade 6 or more
        // Students by grade 0..10: a grade counts in the bin of its whole
        // part (6.5 under 6); below 0 under 0, above 10 under 10.
        std::array<int, 11> bins{};
    };

    // How the reading ended.
    enum class Status {
        Whole,      // every record was read
        Damaged,    // reading stopped at a damaged record (damagedRecord, problem)
        Unreadable, // the file could not be opened: nothing was read
        Cancelled,  // the caller stopped the reading; the report holds what was read
    };

    // From a file: its header (empty fields when it was damaged). From the
    // database: the class and the test chosen (empty: all of them).
    ResultsReader::Header header;
    // Read from the results database rather than from one file.
    bool ofDatabase = false;
    QDate from, to;            // the days chosen in the database, when given
    QList<Student> students;   // in file order
    QList<Question> questions; // in order of first asking
    Summary summary;
    Status status = Status::Whole;
    int damagedRecord = 0; // the record that could not be read (0: the header)
    QString problem;       // Italian, naming the line

    // Called now and then while reading: the share of the file read (0..1)
    // and the records read so far.
    using Progress = std::function<void(double done, int records)>;

    // Reads path in one pass. Safe to run on a worker thread: it touches
    // nothing but its arguments. cancel, when given and set, stops it at the
    // next record.
    static ClassReport fromFile(const QString& path, const Progress& progress = {},
                                const std::atomic_bool* cancel = nullptr);
    // The attempts of the results database the filter takes, in the order
    // they were recorded. Opens its own connection on the calling thread:
    // the server when the program folder home names one, else the local
    // database. Unreadable, with the reason, when it cannot be opened.
    static ClassReport fromDatabase(const QString& home, const ResultsDatabase::Filter& filter,
                                    const Progress& progress = {},
                                    const std::atomic_bool* cancel = nullptr);
    // A database report that could not be read, and why.
    static ClassReport unreadable(const ResultsDatabase::Filter& filter, const QString& problem);
    // The same from a database already open.
    static ClassReport fromDatabase(ResultsDatabase& db, const ResultsDatabase::Filter& filter,
                                    const Progress& progress = {},
                                    const std::atomic_bool* cancel = nullptr);
    // The same over a reader already made (tests, benchmarks).
    static ClassReport fromReader(ResultsReader& reader, const Progress& progress = {},
                                  const std::atomic_bool* cancel = nullptr);

    // A question's text as shown: the text, and "(2ª)" for a second asking.
    static QString questionLabel(const Question& q);
    // Question indexes, the most often not right first: share right rising,
    // then more askings first, then order of first asking.
    QList<int> questionsByDifficulty() const;

private:
    class Builder;
};
