#pragma once

#include "core/numtext.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

struct SharedState;

// DESIGN: the journal of a running test, TEST/RIS/.incorso/<attempt>.journal
// in the program folder. It lets a test interrupted by a crash or a power
// cut be recorded (or resumed) from the disk alone, so an answer once given
// is never lost.
//
// UTF-8 text, one line per entry ended by LF; fields separated by tabs, with
// "\\", "\t", "\n" and "\r" escaped inside a field; every line ends with a
// tab and the CRC-32 of what precedes it (eight lower-case hex digits). The
// header (version, attempt, PC, student, class, bank and the hash of its
// bytes, the parameters, the start, every question drawn with its answers
// in the order shown) is written whole to a temporary file and renamed into
// place. Then one line per event that changes what is recorded, numbered
// from 1: an answer (position, number, verdict, time used), a hint taken, a
// question passed unanswered; "recording begun" just before the record is
// appended; the end line with the attempt once it is. A test that ended
// removes its journal.
//
// Reading never trusts the file: a damaged header, a newer version, lines
// out of order or a failing checksum in the middle are told in Italian; the
// events before a damaged line are kept. A last line cut short (the program
// stopped while writing it) is ignored: that event never finished.
class TestJournal {
public:
    static constexpr int kVersion = 1;
    static constexpr const char* kMagic = "VERIFEX-GIORNALE";
    static constexpr const char* kSuffix = ".journal";
    // Larger files are refused unread: a journal of 500 questions is far smaller.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    enum class Verdict { Right, Partial, Wrong };

    struct Question {
        NumText number; // QuestionNumber
        NumText answerCount;
        qint16 weight = 1;
        NumText correct; // CorrectAnswer as the test began (open: the expected text)
        QString text;
        QString image;
        QString hint;
        std::array<QString, 5> answers; // in the order shown
    };

    // The parameter flags, by the index of their box.
    static constexpr int kFlags = 11;

    struct Header {
        int version = kVersion;
        QString attempt;
        QString host;
        QString student;
        QString className;
        QString exerciseDate;
        QString testName;
        QString testDir;
        QString bankFile;
        QString bankHash; // SHA-256 of the bank's bytes, hex; empty when unreadable
        std::array<NumText, kFlags> flags;
        NumText maxTestMinutes;
        NumText maxQuestionSeconds;
        NumText maxScore;
        QDateTime started;
        QList<Question> questions;

        bool writeResults() const { return flags[0].toDouble() == 1; }
    };

    // Time used when an event was written.
    struct Clock {
        qint64 testMs = 0;       // since the test began
        int testMinutes = 0;     // the test-time bar
        int questionSeconds = 0; // the question-time bar
    };

    struct Event {
        enum class Kind { Answer, Hint, Pass, Recording, End };
        Kind kind = Kind::Answer;
        int sequence = 0;
        int position = 0; // question, from 1
        qint16 given = 0;
        Verdict verdict = Verdict::Wrong;
        Clock clock;
        QString attempt; // End
    };

    struct Journal {
        Header header;
        QList<Event> events;
        qint64 wholeBytes = 0; // the header and the events kept, as in the file

        bool recordingBegun() const;
        bool ended() const;
        // Questions answered or passed.
        int answered() const;
        // The position after the last question answered or passed.
        int nextPosition() const;
    };

    struct ReadResult {
        std::optional<Journal> journal; // none when the header cannot be used
        QString error;                  // why there is no journal
        QString damage;                 // the events were cut short here (the earlier kept)
        bool tailIgnored = false;       // a last line cut short was left out

        bool ok() const { return journal.has_value(); }
    };

    // home (ending with "/") + "TEST/RIS/.incorso/".
    static QString folder(const QString& home);
    static QString fileName(const QString& attempt);

    // The header of the test the state holds as it starts.
    static Header headerOf(const SharedState& state, const QString& student,
                           const QString& attempt);
    // SHA-256 of the file's bytes in hex; empty when it cannot be read.
    static QString hashOf(const QString& path);

    static QByteArray headerBytes(const Header& header);
    static QByteArray eventLine(const Event& event);

    static ReadResult parse(const QByteArray& bytes);
    static ReadResult read(const QString& path);

    // The state a test leaves when it ends, by time-out, after the journal's
    // last event: the questions answered scored as they were, the one on
    // screen and those after it not answered; counts, score and grade.
    static void applyTo(const Journal& journal, SharedState& state);

    static quint32 crc32(const QByteArray& bytes);
    static QString verdictName(Verdict v);
};
