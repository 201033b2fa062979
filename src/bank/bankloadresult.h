#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a bank load did: whether the file was read, how many questions it
// gave, and, line by line in file order, what became of each line. The
// set-up window looks at the status and the message; the bank check prints
// the lines and draws its warnings from them.
struct BankLoadResult {
    enum class Status {
        Loaded,     // the file was read (it may hold no question at all)
        NoBank,     // no bank name: nothing was done
        Unreadable, // the file does not exist or cannot be read: nothing changed
    };

    struct Line {
        enum class Kind {
            Title,       // first line, ignored whatever it holds
            Comment,     // starts with "|*"
            EndLine,     // starts with "|FINE" or "| FINE": loading ends
            EndQuestion, // a record whose question is FINE: loading ends
            Question,    // accepted as question `question`
            Empty,       // every field blank (an empty line, a row of empty cells)
            Dropped,     // no non-blank declared answer and an empty RSP GIUSTA
            BlankText,   // the question text is blank
            StarredText, // the question text starts with "*"
            OverLimit,   // a question beyond the tables: loading stops here
        };

        int number = 0; // line of the file, from 1 (where a row of several lines starts)
        Kind kind = Kind::Title;
        int question = 0; // index of an accepted question
        // Records only: the fifteen fields as they stand once the cells are
        // joined, and how many of them a "|" closes (15 in a whole record).
        QStringList fields;
        int closedFields = 0;
    };

    Status status = Status::NoBank;
    QString path; // the file read, or the one looked for
    int questionCount = 0;
    bool endSeen = false;   // an end line or a FINE question was reached
    bool truncated = false; // more questions than the tables hold: the rest was left out
    // Lines after the end that hold more than bars and blanks; they are never read.
    int linesAfterEnd = 0;
    // For the teacher, in Italian: why the file was not read, or that it was
    // cut at the limit. Empty when there is nothing to say.
    QString message;
    QList<Line> lines;

    bool read() const { return status == Status::Loaded; }

    // Italian description of a line kind, as the bank check prints it.
    static QString describe(Line::Kind kind);
};
