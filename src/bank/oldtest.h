#pragma once

#include <QList>
#include <QString>
#include <array>
#include <functional>

// DESIGN: an old test (.tst) is a line-per-item text file from the older
// classroom program: for each question its text (blank lines and lines
// starting with "*" before it are skipped), the number of answers, that many
// answer lines, the right answer (a number or the expected text) and the
// weight; a question line "FINE" in any case ends the test. The three single
// values are data fields: blanks before them are skipped, a value in double
// quotes is taken without them, otherwise it ends at a comma.
//
// The conversion reads an old test into tables of its own, never into the
// shared state: the test the class is sitting stays loaded.
class OldTest {
public:
    static constexpr int kMaxQuestions = 500;
    static constexpr int kMaxAnswers = 5;

    struct Question {
        QString text;
        int answerCount = 0;
        std::array<QString, kMaxAnswers> answers; // those beyond answerCount stay empty
        QString correct;                          // the number of the right answer, or the text
        qint16 weight = 0;                        // as the file gives it
    };

    struct Load {
        bool ok = false;
        // For the teacher, in Italian: why the file was not converted, with
        // the file and the line. Empty when it was.
        QString message;
        int line = 0; // the line at fault, from 1; 0 when about the whole file
        QList<Question> questions;
    };

    // Reads the old test at path; onCount gets the number of each question
    // as it is read. A damaged file (no FINE, more than 500 questions, an
    // answer count outside 0..5, a weight beyond 16 bits, a question the
    // bank loader would drop) gives ok = false and no questions.
    static Load read(const QString& path, const std::function<void(int)>& onCount = {});

    // The value of a data field line.
    static QString dataField(const QString& line);
};
