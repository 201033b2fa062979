#pragma once

#include "testrun/resultsreader.h"

#include <QString>
#include <QStringList>
#include <optional>

class ResultsStream;
struct SharedState;

// DESIGN: the results file of a bank, TestDir + TestName + ".RST": four header
// lines written when the set-up is confirmed (class, an empty line, date,
// bank), then one record per finished test. A record is the student, the
// question count, the correct count, the score, the grade and the maximum
// score, then five lines per question in the order asked: question text,
// text of the given answer, weight, given answer, correct answer. One field
// per line, UTF-8, every line ended by CR LF.
//
// Whole numbers are written as blank-signed text followed by a blank
// (" 20 ", "-1 "); score and grade in their shortest exact form with "." and
// no blanks (an empty value gives an empty line); the correct answer as a
// whole number when the state holds a number, else as its text. Readers take
// numbers by the leading-number rule, so "0.5" and ".5" both read as 0.5.
//
// The file is named after typed text (the bank name in the set-up combo, or
// the bank named by a results file read back), so "/", "\" and control
// characters (NUL, line ends, tabs) in the name become "_": the file never
// leaves TestDir and never names another file. An
// existing file whose name differs only in case is the same file.
//
// Every call takes the results stream (App::results()) it writes to or
// closes; the state is the shared state (App::state()).
class ResultsFile {
public:
    // What LeggeAllievo did, for the caller's message.
    struct ReadOutcome {
        enum class Status {
            Skipped, // WriteResults is not 1: only ResultsFile and ResultIndex changed
            Missing, // the file does not exist or cannot be read: the state is unchanged
            Read,    // the file was read; record says what the state now holds
        };
        Status status = Status::Skipped;
        QString path;         // the file looked for
        int asked = 0;        // the record asked for (ResultIndex after its correction)
        int record = 0;       // the record now in the state; 0 when none (state unchanged)
        bool damaged = false; // reading stopped at a damaged record (see problem)
        QString problem;      // Italian sentence naming the file's line, when damaged

        bool recordRead() const { return record > 0; }
        // Fewer records than asked: the state holds the last whole one.
        bool ranOut() const { return status == Status::Read && record < asked; }
    };

    // The results file of the current bank: state.TestDir + state.TestName + ".RST".
    static QString path(const SharedState& state);
    // dir (ending with "/") + name + ".RST", name made safe, an existing file
    // whose name differs only in case preferred.
    static QString pathOf(const QString& dir, const QString& name);

    // The four header lines and the 6 + 5 x QuestionCount lines of a record,
    // as written (without line ends). Line breaks inside a text become blanks,
    // so a text can never split into two fields.
    static QStringList headerLines(const SharedState& state);
    static QStringList recordLines(const SharedState& state);

    // Starts the file afresh at the set-up: closes the stream, writes the
    // header to a new file, leaves the stream open for appending. An earlier
    // file that holds records is kept aside first (keepEarlier); keptAs then
    // gets its new path. False when the file cannot be written, or an earlier
    // one cannot be kept (the stream is then closed and nothing is lost).
    // *why says what went wrong (another program holding the file too long,
    // a link in its place, the disk).
    static bool start(ResultsStream& stream, const SharedState& state, QString* keptAs = nullptr,
                      QString* why = nullptr);

    // Results already written are never emptied: a file at path that holds
    // anything past its four header lines is renamed, in its folder, to its
    // name followed by the time it was last written ("STORIA_2026-12-15_10-40-12.RST"),
    // so that it stays a results file of its own. The new path; empty when
    // there was nothing to keep; nothing when the file could not be renamed.
    static std::optional<QString> keepEarlier(const QString& path);

    // Appends the record of the test just ended, flushed and synced to disk.
    // A closed stream (after a bank load, a record read, the conversion or
    // "&FINE"), or one whose file has gone, is reopened on path(state) for
    // appending; a missing or empty file gets the header first. False when
    // nothing could be written: nothing half-written stays in the file.
    // Before reopening, the file must end with a whole record: a record cut
    // short by a crash (or any damaged tail) is moved out into a file beside
    // it, named after it with ".frammento" (nothing is destroyed), and
    // *notice tells the teacher where it went.
    // Several programs may append to one file: each append, and each
    // repair of a damaged tail, is made under the file's lock (see
    // ResultsStream); *why says why nothing could be written.
    static bool appendRecord(ResultsStream& stream, const SharedState& state,
                             QString* notice = nullptr, QString* why = nullptr);

    // Reads record ResultIndex of the file TestDir + ResultsFile + ".RST" into
    // the state, reading records 1..ResultIndex in turn.
    //  - ResultsFile empty becomes TestName; ResultIndex 0 or less becomes 1
    //    (both written back into the state, also when nothing is read).
    //  - WriteResults not 1: nothing else happens (Skipped).
    //  - Otherwise the stream is closed here, always (the caller need not
    //    close it); the next appendRecord reopens the file.
    //  - Fewer records than asked: the last record of the file is read.
    //  - Only whole records reach the state: a damaged record stops the reading
    //    and leaves the one before it; with no whole record the state is
    //    unchanged (not even the class, date and bank of the header).
    // Written: ClassName, ExerciseDate, TestName, StudentName, QuestionCount,
    // CorrectCount, Score, Grade, MaxScore, and for each question i of the
    // record QuestionText(i), QuestionWeight(i), GivenAnswer(i),
    // CorrectAnswer(i) and AnswerText(i, GivenAnswer(i)) (not stored when the
    // given answer is outside 0..10). The other slots of those questions are
    // blanked (no answer count, no other answer texts, order 0), so the
    // record shows the same in any run; slots past the record keep what they
    // held. LoadedBank is emptied, so the next set-up, or the next test,
    // loads its bank again.
    static ReadOutcome LeggeAllievo(ResultsStream& stream, SharedState& state);

    // One record read from a file into the state, as LeggeAllievo leaves it:
    // the header's class, date and bank, the student and counts, and per
    // question what the record holds; the other slots of those questions
    // are blanked.
    static void applyRecord(const ResultsReader::Header& header,
                            const ResultsReader::Record& record, SharedState& state);
};
