#pragma once

#include <QString>
#include <QStringList>

// DESIGN: the question files of learning platforms (GIFT, Aiken, Moodle XML)
// meet the program in one shape, the row of a bank: what a bank line holds
// once the bank loader has read it. A reader turns a file into rows, each
// with the line it came from, and says what it skipped and why; a writer
// turns rows into a file. Rows go into a bank file through bankrows, and
// come out of one through the bank loader, so a row is exactly what a test
// shows.
struct BankRow {
    QString question;
    QStringList answers; // none: an open question, whose answer the student types
    QString correct;     // the right answer's number (from 1), or an open question's expected text
    int weight = 1;
    QString image; // picture file name, under the bank folder's IMG/
    QString sound;
    QString hint;
    QString category;

    bool isOpen() const { return answers.isEmpty(); }
    friend bool operator==(const BankRow&, const BankRow&) = default;
};
