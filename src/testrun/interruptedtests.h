#pragma once

#include "testrun/testjournal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The tests interrupted on this program folder (journals without their end
// line) and what may be done with each: resumed on the same questions only
// when nothing changed under it, otherwise recorded as it stands. The resume
// window and `verifex --journals` both ask here, so they never disagree.
class InterruptedTests {
public:
    enum class Action {
        Resume,     // resumed, or recorded as it stands
        RecordOnly, // recorded as it stands, never resumed
        None,       // a test still running: left alone
    };

    struct Entry {
        QString path;
        TestJournal::Journal journal;
        QString damage; // the events were cut short here (the earlier kept)
        bool inUse = false;
        Action action = Action::RecordOnly;
        QString reason; // in Italian, why it cannot be resumed; empty when it can
        // Other interrupted journals of the same student and bank (file names):
        // the teacher must choose which one counts.
        QStringList sameStudent;

        bool resumable() const { return action == Action::Resume; }
    };

    struct Unreadable {
        QString path;
        QString error;
    };

    struct Scan {
        QList<Entry> entries; // by file name
        QList<Unreadable> unreadable;
        QString error; // the folder cannot be read: nothing else is told
    };

    // The journals of home's TEST/RIS/.incorso/ not ended, each judged.
    static Scan find(const QString& home);
    // What may be done with one journal read from path, before the others
    // are compared with it.
    static Entry judge(const QString& path, const TestJournal::ReadResult& read);

    // The whole-test time limit was on and its bar full at the last event:
    // resumed, the test would end at once.
    static bool timeOver(const TestJournal::Journal& journal);
    // Minutes of the whole-test limit left at the last event; none without
    // time control. The time used in the milliseconds since the start kept.
    static std::optional<int> minutesLeft(const TestJournal::Journal& journal);
    static int minutesUsed(const TestJournal::Journal& journal);
    static qint64 msUsed(const TestJournal::Journal& journal);

    // Sets the journal at path aside: renamed to "<name>.scartato" in its
    // folder (then "<name>.2.scartato" and on when taken), never deleted, the
    // folder synced. Refused for a journal in use, for anything but a plain
    // file, and when a folder on the way is a link out of home. The new
    // name in *aside; false with an Italian reason in *why.
    static bool setAside(const QString& home, const QString& path, QString* aside = nullptr,
                         QString* why = nullptr);

    // "riprendibile" or "solo registrazione: <reason>", as the listing shows.
    static QString describe(const Entry& entry);
};
