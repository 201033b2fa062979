#pragma once

#include "bank/bankloadresult.h"

#include <QString>
#include <functional>

class RandomSource;
struct SharedState;

// DESIGN: a question bank is a text file (TestDir + TestName + ".XLS", the
// name matched ignoring case) that a spreadsheet program saved as
// tab-separated text: every field of a question stands between cells holding
// a single "|". The first line is a title; lines starting with "|*" are
// comments; a line starting with "|FINE" or "| FINE" ends the bank. A line
// is looked at once its cells are joined without the tabs between them and
// without the quotes the spreadsheet program put around a cell (a cell
// quoted for a tab or a line break inside may run over several lines: see
// sheetrows). Then the first character is dropped and fifteen "|"-terminated
// fields follow: DOMANDA, NUM.RSP, RSP1..RSP5, RSP GIUSTA, PESO, IMG, WAV,
// VAR, SUG, CAT, PRG.
//
// The loader writes questions 1..n into the tables of the shared state and
// sets QuestionCount = n once it is done; slots above n, and answer slots
// above a question's declared count, keep what an earlier load left there.
// Lines that are skipped or dropped never use up a question number and
// never touch the tables. A damaged line (missing bars, no end line, a
// NUM.RSP above 5, a PESO beyond 16 bits) is read field by field on its own,
// so it cannot shift the next question; at most 500 questions are kept.
class BankLoader {
public:
    // What the result tells of each line of the file: every line with its
    // fields (the bank check), or nothing (the set-up, which wants only the
    // outcome: status, count, message).
    enum class Detail { Lines, Outcome };

    // Loads the bank named by state.TestName from state.TestDir, after
    // reseeding the random source from the clock. With no name it does
    // nothing else (status NoBank). Reads state.UseWeights (off: every
    // weight is 1) and state.RandomOrder (1: the answers of each question
    // are shuffled and CorrectAnswer follows the right one). onCount gets
    // the number of each question accepted, in turn.
    //
    // The caller closes the results stream (App::results()) first: a bank
    // load ends the results file of the previous set-up.
    static BankLoadResult load(SharedState& state, RandomSource& random,
                               const std::function<void(int)>& onCount = {},
                               Detail detail = Detail::Lines);

    // Loads the file at path as load() does, without the name look-up and
    // without reseeding; TestName is left alone.
    static BankLoadResult loadFile(const QString& path, SharedState& state, RandomSource& random,
                                   const std::function<void(int)>& onCount = {},
                                   Detail detail = Detail::Lines);

    // Puts the answers of question q in a random order, as a load with
    // random order on does; the right answer follows its text.
    static void shuffleAnswers(SharedState& state, int q, RandomSource& random);

    // The teacher's message for a bank file that cannot be read; reason,
    // when given, says why (the file is no text, ...).
    static QString unreadableMessage(const QString& path, const QString& reason = QString());
};
