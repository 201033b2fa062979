#pragma once

#include "resultsdb/resultsattempt.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct ServerAddress;

// DESIGN: the results database, beside the results files. Each recorded test
// is one row of `attempt`, keyed by its UUID, and one row of `answer` per
// question; `schema_version` says which layout the database has, and the
// program creates or upgrades it. One layout for SQLite (the local file
// TEST/RIS/risultati.db) and PostgreSQL (a school's server): only types and
// statements both accept. Rows go in with ON CONFLICT DO NOTHING, so an
// attempt written or sent twice is there once. Every value is bound.
//
// The local database also keeps `unsent`: the attempts not yet on the
// server. Sending copies each one to the server, then clears its mark; an
// attempt sent again after a stop between the two steps is ignored there.
//
// Each object has its own connection, named uniquely and removed with it;
// like every Qt SQL connection, use it only from the thread that opened it.
class ResultsDatabase {
public:
    static constexpr int kSchemaVersion = 2;

    // The local database of a program folder (ending with "/").
    static QString localPath(const QString& home);

    ResultsDatabase();
    ~ResultsDatabase();
    ResultsDatabase(const ResultsDatabase&) = delete;
    ResultsDatabase& operator=(const ResultsDatabase&) = delete;

    // Opens (creating the file and its folder when missing) the SQLite file
    // at path, in WAL mode with a busy timeout, and creates its tables.
    // False with an Italian sentence in *why.
    bool openLocal(const QString& path, QString* why);
    // The local database of the program folder home: never through a
    // link that leads out of it, nor a link in the file's place.
    bool openLocalOf(const QString& home, QString* why);
    // Connects to the server (password from ~/.pgpass or PGPASSFILE) and
    // creates the tables when missing.
    bool openServer(const ServerAddress& address, QString* why);

    // Adds the attempt and its answers in one transaction; an attempt whose
    // UUID is there already is left as it is (*added false). On the local
    // database a new attempt is also marked unsent. A database of a newer
    // layout is never written.
    bool insert(const ResultsAttempt& attempt, QString* why, bool* added = nullptr);

    // The attempt with its answers; nothing when it is not there or cannot
    // be read (*why says which, empty when it is simply not there).
    std::optional<ResultsAttempt> attempt(const QString& uuid, QString* why = nullptr);
    // How many attempts hold the same values as a (class, test, date,
    // student, counts, score, grade, maximum and every answer), whatever
    // their UUID, PC or time; -1 when it cannot be read.
    int countSame(const ResultsAttempt& a, QString* why = nullptr);
    // Every attempt's UUID, in order.
    QStringList attempts(QString* why = nullptr);
    // The attempts still to send, in order; -1 for unsentCount on error.
    QStringList unsent(QString* why = nullptr);
    int unsentCount(QString* why = nullptr);

    struct SendResult {
        int sent = 0;
        int waiting = 0;
        QString error; // why sending stopped; empty when all went
    };
    // Copies every unsent attempt of this (local) database to server, each
    // in its own transaction there, and clears its mark once it is there.
    SendResult sendUnsent(ResultsDatabase& server);
    // The same from a program folder to the address: what --sync and the
    // end of a test do.
    static SendResult sendUnsent(const QString& home, const ServerAddress& address);

    // The database the teacher's overview reads for a program folder: the
    // school's server when Verifex.cfg names one, else the local database.
    bool openForOverview(const QString& home, QString* why);
    // The file or the server, as messages name it.
    QString where() const { return m_where; }
    bool isLocal() const { return m_local; }

    // Which attempts the overview reads: an empty class or test is any; a
    // day left invalid leaves its end of the range open.
    struct Filter {
        QString className;
        QString testName;
        QDate from;
        QDate to;
        // Whether the attempt's day is in the range; the class and test
        // are picked by the query.
        bool takes(const ResultsAttempt& a) const;
    };
    // The day of an attempt: its exercise date when it reads as ddmmyy,
    // else the day it was recorded; invalid when neither says.
    static QDate dayOf(const QString& exerciseDate, const QString& recordedAt);
    // How many attempts the class and test of filter hold, before the days
    // are looked at: the measure of the reading's progress. -1 on error.
    int countOf(const Filter& filter, QString* why);
    // Every attempt the filter takes, with its answers, in the order they
    // were recorded (imported ones first), one at a time: memory does not
    // grow with the database. each returns false to stop. False on error.
    bool forEach(const Filter& filter, const std::function<bool(const ResultsAttempt&)>& each,
                 QString* why);
    // The classes and the tests the database holds, in order.
    QStringList classNames(QString* why = nullptr);
    QStringList testNames(QString* why = nullptr);

    QString connectionName() const { return m_name; }

private:
    bool open(const QString& driver, const QString& what, QString* why);
    bool createSchema(QString* why);
    bool fail(const QString& what, const QString& detail, QString* why) const;

    QString m_name;
    QString m_where; // the file or the server, for messages
    bool m_local = false;
    bool m_open = false;
    int m_version = 0; // the database's layout, once opened
};
