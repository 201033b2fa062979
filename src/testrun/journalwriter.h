#pragma once

#include "testrun/testjournal.h"

#include <QString>

// Writes the journal of the test running on this PC (see TestJournal). The
// header goes to a temporary file renamed into place, the folder synced;
// then each event is appended whole, flushed and synced before the call
// returns. While the test runs the file is locked (flock), so a journal in
// use is never recorded from elsewhere. A write that fails is taken back
// (the file cut to where it was) and the journal stops: the caller tells the
// teacher once and the test goes on.
class JournalWriter {
public:
    JournalWriter() = default;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;
    // Closing leaves the file as it is, as a crash would.
    ~JournalWriter() { close(); }

    // Starts the journal of header in home's TEST/RIS/.incorso/. False with
    // the reason, in Italian and naming the file, in *why.
    bool create(const QString& home, const TestJournal::Header& header, QString* why = nullptr);
    // Continues a journal already on disk (written by create(), or one read
    // back to be recorded): locked, appended to after its last event.
    bool reopen(const QString& path, const TestJournal::Journal& journal, QString* why = nullptr);

    bool answer(int position, qint16 given, TestJournal::Verdict verdict,
                const TestJournal::Clock& clock, QString* why = nullptr);
    bool hint(int position, const TestJournal::Clock& clock, QString* why = nullptr);
    bool pass(int position, const TestJournal::Clock& clock, QString* why = nullptr);
    // Written just before the record is appended: a journal that has it may
    // have been recorded already.
    bool recordingBegun(QString* why = nullptr);
    // The end line with the attempt, then the file removed and its folder
    // synced. Tried also after a failed write: a journal that could not be
    // kept must not outlive its test either.
    bool finish(QString* why = nullptr);

    bool isOpen() const { return m_fd >= 0; }
    // A write failed: nothing more is written until finish().
    bool failed() const { return m_failed; }
    QString path() const { return m_path; }
    void close();

    // True when another writer holds the journal at path (a test running on
    // this PC or one sharing the folder).
    static bool inUse(const QString& path);

private:
    bool append(TestJournal::Event event, QString* why);
    bool openLocked(QString* why);

    int m_fd = -1;
    QString m_path;
    QString m_attempt;
    int m_sequence = 0;
    bool m_failed = false;
};
