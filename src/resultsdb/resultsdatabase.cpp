/*
 * Keeps test attempts and their answers in an SQLite file or on a PostgreSQL server, through the
 * same SQL for both. An object is opened first, which also brings the tables up to the program's
 * schema version, and then used to insert, look up or walk through attempts. A local insert also
 * marks the attempt as unsent, and sendUnsent later copies the marked ones to a server and clears
 * the marks. Attempts are identified by UUID and an insert of a known one changes nothing, so an
 * interrupted send can be repeated. Failures come back as a false, empty or negative result with
 * the reason in why.
 */
#include "resultsdb/resultsdatabase.h"

#include "core/programfolder.h"
#include "resultsdb/serveraddress.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace {

// Numbers the connections: Qt registers them by name for the whole process, and adding one under a
// name in use would replace the other object's connection.
QAtomicInt g_connections;

// The layout, in what SQLite and PostgreSQL both accept, as the steps that
// lead a database of each version to the next: kSteps[v] takes version v to
// v + 1. DOUBLE PRECISION, not REAL: PostgreSQL's REAL has only 24 bits and
// would round a score.
const std::vector<std::vector<const char*>> kSteps = {
    {
        "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS attempt ("
        " uuid TEXT PRIMARY KEY,"
        " host TEXT,"
        " class_name TEXT NOT NULL,"
        " test_name TEXT NOT NULL,"
        " exercise_date TEXT NOT NULL,"
        " recorded_at TEXT,"
        " student TEXT NOT NULL,"
        " question_count INTEGER NOT NULL,"
        " correct_count INTEGER NOT NULL,"
        " score DOUBLE PRECISION,"
        " grade DOUBLE PRECISION,"
        " max_score INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS answer ("
        " attempt_uuid TEXT NOT NULL REFERENCES attempt (uuid),"
        " position INTEGER NOT NULL,"
        " question_text TEXT NOT NULL,"
        " answer_text TEXT NOT NULL,"
        " weight INTEGER NOT NULL,"
        " given_answer INTEGER NOT NULL,"
        " correct_answer TEXT NOT NULL,"
        " PRIMARY KEY (attempt_uuid, position))",
        "CREATE TABLE IF NOT EXISTS unsent ("
        " attempt_uuid TEXT PRIMARY KEY REFERENCES attempt (uuid))",
        "INSERT INTO schema_version (version) SELECT 0"
        " WHERE NOT EXISTS (SELECT 1 FROM schema_version)",
    },
    {
        // The class overview reads attempts of a class and a test in the
        // order they were recorded.
        "CREATE INDEX IF NOT EXISTS attempt_by_test ON attempt (class_name, test_name)",
        "CREATE INDEX IF NOT EXISTS attempt_by_time ON attempt (recorded_at, uuid)",
    },
};

// The typed null binds as SQL NULL, which is how an unknown host or recording time is stored.
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// An empty field is an empty text, never NULL.
QVariant text(const QString& s) { return QVariant(s.isNull() ? QStringLiteral("") : s); }

// A missing score is stored as NULL, so that it cannot be read back as a real zero.
QVariant numberOrNull(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}

// What the reads take of an attempt (as "a") and of an answer (as "w"), in
// the order attemptOfRow and answerOfRow read them.
const char* const kAttemptColumns =
    "a.uuid, a.host, a.class_name, a.test_name, a.exercise_date, a.recorded_at, a.student, "
    "a.question_count, a.correct_count, a.score, a.grade, a.max_score";
// Must equal the number of names in kAttemptColumns: forEach selects both lists in one row and
// finds w.position at index 12, right after a.max_score at 11.
constexpr int kAttemptColumnCount = 12;
// The order is also that of the members of ResultsAttempt::Answer, which answerOfRow fills by
// position.
const char* const kAnswerColumns =
    "w.position, w.question_text, w.answer_text, w.weight, w.given_answer, w.correct_answer";

// An attempt without its answers, from a row that starts with kAttemptColumns.
ResultsAttempt attemptOfRow(const QSqlQuery& q) {
    ResultsAttempt a;
    a.uuid = q.value(0).toString();
    a.host = q.value(1).toString();
    a.className = q.value(2).toString();
    a.testName = q.value(3).toString();
    a.exerciseDate = q.value(4).toString();
    a.recordedAt = q.value(5).toString();
    a.student = q.value(6).toString();
    a.questionCount = q.value(7).toInt();
    a.correctCount = q.value(8).toInt();
    if (!q.value(9).isNull())
        a.score = q.value(9).toDouble();
    if (!q.value(10).isNull())
        a.grade = q.value(10).toDouble();
    a.maxScore = q.value(11).toInt();
    return a;
}

// An answer from a row whose columns from first on are kAnswerColumns.
ResultsAttempt::Answer answerOfRow(const QSqlQuery& q, int first) {
    // first is 0 when the answers are queried alone and kAttemptColumnCount when they follow the
    // attempt's columns.
    return {q.value(first).toInt(),        q.value(first + 1).toString(),
            q.value(first + 2).toString(), q.value(first + 3).toInt(),
            q.value(first + 4).toInt(),    q.value(first + 5).toString()};
}

// The start of every message about a read that failed.
QString cannotRead(const QString& where) {
    return QStringLiteral("Impossibile leggere il database dei risultati %1").arg(where);
}

// Never returns an empty text: callers of column recognise a failure by why not being empty.
QString errorText(const QSqlError& e) {
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("errore sconosciuto") : text;
}

} // namespace

QString ResultsDatabase::localPath(const QString& home) {
    // Plain concatenation, so home has to end with its separator.
    return home + QStringLiteral("TEST/RIS/risultati.db");
}

ResultsDatabase::ResultsDatabase()
    : m_name(QStringLiteral("verifex-results-%1").arg(g_connections.fetchAndAddRelaxed(1))) {}

ResultsDatabase::~ResultsDatabase() {
    // The connection is registered by open(); an object that never got that far has nothing to
    // remove.
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The false keeps Qt from opening the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    } // no handle may outlive the connection's removal
    QSqlDatabase::removeDatabase(m_name);
}

// Returns false in all cases, so that a caller can report and leave in one statement. why may be
// null, and an empty detail leaves what as the whole message.
bool ResultsDatabase::fail(const QString& what, const QString& detail, QString* why) const {
    if (why)
        *why = detail.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, detail);
    return false;
}

// Registers the connection under m_name without connecting. The driver is looked for first so that
// the message can name the package to install.
bool ResultsDatabase::open(const QString& driver, const QString& package, QString* why) {
    if (!QSqlDatabase::isDriverAvailable(driver))
        return fail(QStringLiteral("Manca il driver %1 di Qt per il database dei risultati "
                                   "(installare il pacchetto %2)")
                        .arg(driver, package),
                    QString(), why);
    QSqlDatabase::addDatabase(driver, m_name);
    return true;
}

bool ResultsDatabase::openLocal(const QString& path, QString* why) {
    // Set before anything can fail: createSchema chooses its kind of transaction by m_local and
    // words its messages with m_where.
    m_local = true;
    m_where = path;
    const QString what = QStringLiteral("Il database dei risultati %1 non si può usare").arg(path);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(what, QStringLiteral("impossibile creare la sua cartella"), why);
    if (!open(QStringLiteral("QSQLITE"), QStringLiteral("libqt6sql6-sqlite"), why))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.setDatabaseName(path);
    // Two programs on one PC, or a send beside a record, wait for each other.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        return fail(what, errorText(db.lastError()), why);
    QSqlQuery q(db);
    // WAL: readers never block the writer. FULL: a committed attempt is on
    // the disk, as a results record is. Switching a new file to WAL takes
    // it whole, and SQLite does not wait for that by itself: another
    // program opening it at the same moment is waited for here.
    bool wal = false;
    // At most 200 pauses of 50 ms, ten seconds in all besides the time spent in the calls
    // themselves. An error other than "busy" ends the wait at once.
    for (int tries = 0; !wal && tries < 200; ++tries) {
        wal = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next();
        if (!wal && q.lastError().nativeErrorCode() != QLatin1String("5")) // SQLITE_BUSY
            break;
        if (!wal)
            QThread::msleep(50);
    }
    if (!wal)
        return fail(what, errorText(q.lastError()), why);
    // SQLite answers with the mode now in force, which may be the old one without an error. The
    // query still stands on that row here.
    if (q.value(0).toString().compare(u"wal", Qt::CaseInsensitive) != 0)
        return fail(what, QStringLiteral("il file non accetta il modo WAL"), why);
    // WAL is remembered by the file, but this setting belongs to the connection and is made at
    // each opening. It precedes createSchema because SQLite does not change it inside a
    // transaction.
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return fail(what, errorText(q.lastError()), why);
    if (!createSchema(why))
        return false;
    // Set last: insert and forEach refuse to work until the schema is known to be right.
    m_open = true;
    return true;
}

bool ResultsDatabase::openLocalOf(const QString& home, QString* why) {
    const QString path = localPath(home);
    // When the check refuses the path, the reason is left to it and no message is added here.
    if (!programfolder::keepsInside(home, path, why))
        return false;
    // Looked at before opening, since SQLite would follow the link and write to the file it leads
    // to. isSymLink() is also true for a link whose target does not exist.
    if (QFileInfo(path).isSymLink())
        return fail(QStringLiteral("Il database dei risultati %1 non si può usare: al suo "
                                   "posto c'è un collegamento")
                        .arg(path),
                    QString(), why);
    return openLocal(path, why);
}

// Follows the same order as openLocal: register, configure, connect, bring the schema up to date,
// and then set m_open.
bool ResultsDatabase::openServer(const ServerAddress& address, QString* why) {
    m_local = false;
    m_where = address.text();
    if (!open(QStringLiteral("QPSQL"), QStringLiteral("libqt6sql6-psql"), why))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.database);
    db.setUserName(address.user);
    // No password here: libpq reads it from ~/.pgpass or PGPASSFILE. A
    // server away is given up quickly, so that nothing waits long on it.
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!db.open())
        return fail(QStringLiteral("Il server dei risultati %1 non risponde o rifiuta "
                                   "l'accesso")
                        .arg(m_where),
                    errorText(db.lastError()), why);
    if (!createSchema(why))
        return false;
    m_open = true;
    return true;
}

// Brings the tables to kSchemaVersion in a single transaction, or finds them there already. A
// database at version 0 runs kSteps[0] and those after it, one at version 1 starts from kSteps[1].
// kSteps must therefore have an entry for each version below kSchemaVersion.
bool ResultsDatabase::createSchema(QString* why) {
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    const QString what =
        QStringLiteral("Il database dei risultati %1 non si può usare").arg(m_where);
    // No table means version 0, and so does an empty one, because MAX over no rows is NULL and
    // toInt() makes it 0. No value means that the query failed.
    auto readVersion = [&]() -> std::optional<int> {
        if (!db.tables().contains(QStringLiteral("schema_version")))
            return 0;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !q.next())
            return std::nullopt;
        return q.value(0).toInt();
    };
    // Two PCs may create the tables of a new server at the same moment, or
    // two programs those of one file: the one that loses finds them made by
    // the other, and tries once more. The version is read inside the
    // transaction that upgrades, which on SQLite takes the write lock at
    // once: a reader that wanted to write later would not wait for it.
    QString problem;
    for (int round = 0; round < 3; ++round) {
        QSqlQuery begin(db);
        // On SQLite transaction() sends a plain BEGIN, which takes no lock until the first access,
        // so the immediate form is sent by hand. commit() and rollback() end either kind.
        const bool begun =
            m_local ? begin.exec(QStringLiteral("BEGIN IMMEDIATE")) : db.transaction();
        if (!begun) {
            problem = errorText(m_local ? begin.lastError() : db.lastError());
            continue;
        }
        const std::optional<int> version = readVersion();
        if (!version) {
            problem = errorText(db.lastError());
            // The transaction has to be closed before the next round, or its BEGIN would be
            // refused.
            db.rollback();
            continue;
        }
        // Nothing was changed, so the rollback just ends the transaction and releases SQLite's
        // write lock. A newer version is refused without another round, as trying again would not
        // alter it.
        if (*version >= kSchemaVersion) {
            db.rollback();
            if (*version > kSchemaVersion)
                return fail(QStringLiteral("Il database dei risultati %1 è di una versione più "
                                           "recente (%2) di quella che questo programma conosce "
                                           "(%3): non vi si scrive. Aggiornare il programma")
                                .arg(m_where)
                                .arg(*version)
                                .arg(kSchemaVersion),
                            QString(), why);
            m_version = *version;
            return true;
        }
        bool ok = true;
        // The first statement that fails stops both loops through ok, and the version is then left
        // as it was.
        for (int step = *version; ok && step < kSchemaVersion; ++step) {
            for (const char* statement : kSteps[size_t(step)]) {
                QSqlQuery q(db);
                if (!q.exec(QString::fromLatin1(statement))) {
                    problem = errorText(q.lastError());
                    ok = false;
                    break;
                }
            }
        }
        if (ok) {
            QSqlQuery q(db);
            // No WHERE is needed: step 0 adds a row when the table has none, and setting all rows
            // keeps MAX(version) right even if there were several.
            q.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
            q.addBindValue(kSchemaVersion);
            if (!q.exec()) {
                problem = errorText(q.lastError());
                ok = false;
            }
        }
        if (ok && db.commit()) {
            m_version = kSchemaVersion;
            return true;
        }
        // With ok still true it was the commit that failed. Otherwise problem already holds the
        // error of the statement, which must not be overwritten.
        if (ok)
            problem = errorText(db.lastError());
        // Both engines undo CREATE TABLE and CREATE INDEX too, so no half-made step remains.
        // PostgreSQL also refuses further statements in a failed transaction until this is done.
        db.rollback();
    }
    return fail(what, problem, why);
}

// Writes the attempt, its answers and, locally, its unsent mark in one transaction. A UUID already
// present is a success with added false, and what is stored stays as it was.
bool ResultsDatabase::insert(const ResultsAttempt& a, QString* why, bool* added) {
    if (added)
        *added = false;
    const QString what =
        QStringLiteral("Impossibile scrivere nel database dei risultati %1").arg(m_where);
    // Also keeps rows from being written to tables of another layout.
    if (!m_open || m_version != kSchemaVersion)
        return fail(what, QStringLiteral("il database non è aperto"), why);
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.transaction())
        return fail(what, errorText(db.lastError()), why);
    // The error is taken before the rollback, which could replace the connection's last error with
    // its own.
    auto abandon = [&](const QSqlError& e) {
        db.rollback();
        return fail(what, errorText(e), why);
    };
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO attempt (uuid, host, class_name, test_name, exercise_date, recorded_at, "
        "student, question_count, correct_count, score, grade, max_score) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    // Values are bound by position, so this list must follow the column list above. textOrNull and
    // numberOrNull are used for the columns that allow NULL.
    for (const QVariant& v : {text(a.uuid), textOrNull(a.host), text(a.className), text(a.testName),
                              text(a.exerciseDate), textOrNull(a.recordedAt), text(a.student),
                              QVariant(a.questionCount), QVariant(a.correctCount),
                              numberOrNull(a.score), numberOrNull(a.grade), QVariant(a.maxScore)})
        q.addBindValue(v);
    if (!q.exec())
        return abandon(q.lastError());
    // ON CONFLICT DO NOTHING raises no error for a known UUID, it affects 0 rows. The answers and
    // the mark are then skipped as well, so an attempt already sent is not queued again.
    const bool isNew = q.numRowsAffected() == 1;
    if (isNew) {
        // Many answers to a statement: one trip to the server for a whole
        // test, far below either engine's limit of bound values.
        constexpr qsizetype kRowsPerStatement = 100;
        // 250 answers take three statements, of 100, 100 and 50 rows. A full one binds 700 values,
        // seven to a row. An attempt without answers sends none.
        for (qsizetype first = 0; first < a.answers.size(); first += kRowsPerStatement) {
            const qsizetype count = std::min(kRowsPerStatement, a.answers.size() - first);
            QStringList rows(count, QStringLiteral("(?, ?, ?, ?, ?, ?, ?)"));
            QSqlQuery answer(db);
            answer.prepare(QStringLiteral("INSERT INTO answer (attempt_uuid, position, "
                                          "question_text, answer_text, weight, given_answer, "
                                          "correct_answer) VALUES ") +
                           rows.join(QStringLiteral(", ")) +
                           QStringLiteral(" ON CONFLICT DO NOTHING"));
            for (qsizetype i = first; i < first + count; ++i) {
                const ResultsAttempt::Answer& x = a.answers[i];
                for (const QVariant& v :
                     {text(a.uuid), QVariant(x.position), text(x.questionText), text(x.answerText),
                      QVariant(x.weight), QVariant(x.given), text(x.correct)})
                    answer.addBindValue(v);
            }
            if (!answer.exec())
                return abandon(answer.lastError());
        }
        // Committed together with the attempt: a stop at this point cannot leave one recorded here
        // and missing from the list to send.
        if (m_local) {
            QSqlQuery mark(db);
            mark.prepare(QStringLiteral(
                "INSERT INTO unsent (attempt_uuid) VALUES (?) ON CONFLICT DO NOTHING"));
            mark.addBindValue(a.uuid);
            if (!mark.exec())
                return abandon(mark.lastError());
        }
    }
    if (!db.commit())
        return abandon(db.lastError());
    // Reported after the commit, so that true means the attempt is really stored.
    if (added)
        *added = isNew;
    return true;
}

// Counts the stored attempts with the same contents under whatever UUID, or gives -1 when reading
// fails. SQL narrows the choice by texts and whole numbers; score, grade and answers are compared
// in memory, where two missing values are equal, while in SQL NULL = NULL is not true.
int ResultsDatabase::countSame(const ResultsAttempt& a, QString* why) {
    if (why)
        why->clear();
    const QString what = cannotRead(m_where);
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT uuid FROM attempt WHERE class_name = ? AND test_name = ? "
                             "AND exercise_date = ? AND student = ? AND question_count = ? "
                             "AND correct_count = ? AND max_score = ?"));
    q.addBindValue(text(a.className));
    q.addBindValue(text(a.testName));
    q.addBindValue(text(a.exerciseDate));
    q.addBindValue(text(a.student));
    q.addBindValue(a.questionCount);
    q.addBindValue(a.correctCount);
    q.addBindValue(a.maxScore);
    if (!q.exec()) {
        fail(what, errorText(q.lastError()), why);
        return -1;
    }
    // Read to the end before attempt() is called: with a forward-only query, PostgreSQL may drop
    // the rows still to come when another statement runs on the same connection.
    QStringList candidates;
    while (q.next())
        candidates << q.value(0).toString();
    int same = 0;
    for (const QString& uuid : candidates) {
        QString problem;
        std::optional<ResultsAttempt> other = attempt(uuid, &problem);
        if (!other) {
            if (why)
                *why = problem;
            return -1;
        }
        // What the results file cannot say is not compared.
        other->uuid = a.uuid;
        other->host = a.host;
        other->recordedAt = a.recordedAt;
        // The defaulted comparison covers the answers too, with their positions. A match adds 1.
        same += *other == a;
    }
    return same;
}

std::optional<ResultsAttempt> ResultsDatabase::attempt(const QString& uuid, QString* why) {
    // Cleared first so that an empty result has two readings: with why empty the UUID is not
    // there, with a text the read failed. sendUnsent relies on this.
    if (why)
        why->clear();
    const QString what = cannotRead(m_where);
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM attempt a WHERE a.uuid = ?")
                  .arg(QLatin1String(kAttemptColumns)));
    q.addBindValue(uuid);
    if (!q.exec()) {
        fail(what, errorText(q.lastError()), why);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    // The row is copied out before the second query starts on the same connection.
    ResultsAttempt a = attemptOfRow(q);
    QSqlQuery answers(db);
    answers.setForwardOnly(true);
    answers.prepare(
        QStringLiteral("SELECT %1 FROM answer w WHERE w.attempt_uuid = ? ORDER BY w.position")
            .arg(QLatin1String(kAnswerColumns)));
    answers.addBindValue(uuid);
    if (!answers.exec()) {
        fail(what, errorText(answers.lastError()), why);
        return std::nullopt;
    }
    while (answers.next())
        a.answers << answerOfRow(answers, 0);
    return a;
}

namespace {

// The first column of a query's rows as texts. A failure also gives an empty list, so why is what
// tells it from a table without rows, and it must be empty before the call because success does
// not clear it.
QStringList column(const QString& connection, const QString& sql, const QString& where,
                   QString* why) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    QStringList values;
    if (!q.exec(sql)) {
        if (why)
            *why = cannotRead(where) + QStringLiteral(": ") + errorText(q.lastError());
        return values;
    }
    while (q.next())
        values << q.value(0).toString();
    return values;
}

} // namespace

QStringList ResultsDatabase::attempts(QString* why) {
    return column(m_name, QStringLiteral("SELECT uuid FROM attempt ORDER BY uuid"), m_where, why);
}

QStringList ResultsDatabase::unsent(QString* why) {
    // The server has the table as well, from the common schema, but insert fills it for a local
    // database alone.
    if (!m_local)
        return {};
    return column(m_name, QStringLiteral("SELECT attempt_uuid FROM unsent ORDER BY attempt_uuid"),
                  m_where, why);
}

int ResultsDatabase::unsentCount(QString* why) {
    QString problem;
    const QStringList list = unsent(&problem);
    // Read through a text of its own, so that a failure is seen even when the caller passes no
    // why.
    if (!problem.isEmpty()) {
        if (why)
            *why = problem;
        return -1;
    }
    return int(list.size());
}

// Stops at the first failure and leaves the remaining marks for the next call. With five waiting
// and the server lost at the third, sent is 2 and waiting 3.
ResultsDatabase::SendResult ResultsDatabase::sendUnsent(ResultsDatabase& server) {
    SendResult r;
    QString why;
    // The whole list is taken before the loop, which deletes from the same table as it goes.
    const QStringList uuids = unsent(&why);
    if (!why.isEmpty()) {
        r.error = why;
        return r;
    }
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    for (const QString& uuid : uuids) {
        const std::optional<ResultsAttempt> a = attempt(uuid, &why);
        // No attempt and no error means that the mark has no attempt behind it: nothing goes to
        // the server and the mark is just cleared.
        if (!a && !why.isEmpty()) {
            r.error = why;
            break;
        }
        // On the server first: a stop before the mark is cleared only sends
        // it again, and the server keeps the first.
        if (a && !server.insert(*a, &why)) {
            r.error = why;
            break;
        }
        QSqlQuery clear(db);
        clear.prepare(QStringLiteral("DELETE FROM unsent WHERE attempt_uuid = ?"));
        clear.addBindValue(uuid);
        if (!clear.exec()) {
            r.error = QStringLiteral("Impossibile aggiornare il database dei risultati %1: %2")
                          .arg(m_where, errorText(clear.lastError()));
            break;
        }
        ++r.sent;
    }
    // The count may report its own failure if there was none before; an earlier error is kept, as
    // it is the one that stopped the send. A count of -1 is shown as 0.
    r.waiting = unsentCount(r.error.isEmpty() ? &r.error : nullptr);
    r.waiting = std::max(r.waiting, 0);
    return r;
}

// Makes and drops both connections within the call, which suits a worker thread, since Qt ties a
// connection to the thread that created it.
ResultsDatabase::SendResult ResultsDatabase::sendUnsent(const QString& home,
                                                        const ServerAddress& address) {
    SendResult r;
    ResultsDatabase local;
    if (!local.openLocalOf(home, &r.error))
        return r;
    ResultsDatabase server;
    if (!server.openServer(address, &r.error)) {
        // The local database is open by now, so the number still waiting can be told even with the
        // server away.
        r.waiting = std::max(local.unsentCount(), 0);
        return r;
    }
    return local.sendUnsent(server);
}

bool ResultsDatabase::openForOverview(const QString& home, QString* why) {
    QString problem;
    const std::optional<ServerAddress> address =
        ServerAddress::stored(home + QStringLiteral("Verifex.cfg"), &problem);
    // A stored address that cannot be used is reported, without falling back to the local file.
    // The local database is chosen when there is no address and no problem.
    if (!problem.isEmpty())
        return fail(problem, QString(), why);
    return address ? openServer(*address, why) : openLocalOf(home, why);
}

// Both ends are included and an invalid date leaves its side open. An attempt whose day cannot be
// worked out passes if neither end is set.
bool ResultsDatabase::Filter::takes(const ResultsAttempt& a) const {
    if (!from.isValid() && !to.isValid())
        return true; // no day to work out
    const QDate day = dayOf(a.exerciseDate, a.recordedAt);
    return day.isValid() && (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
}

// The day written in the record comes first, the moment of recording is the fallback. Neither one
// usable gives an invalid date.
QDate ResultsDatabase::dayOf(const QString& exerciseDate, const QString& recordedAt) {
    const QString d = exerciseDate.trimmed();
    // ddmmyy with the year taken as 20yy: "150324" is 15 March 2024. "310225" has six digits but
    // is no real day, so the recording time is used.
    if (d.size() == 6 && std::all_of(d.begin(), d.end(), [](QChar c) { return c.isDigit(); })) {
        const QDate day(2000 + d.mid(4, 2).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt());
        if (day.isValid())
            return day;
    }
    const QDateTime at = QDateTime::fromString(recordedAt, Qt::ISODate);
    // The stored time is UTC and the day wanted is the local one: 23:30 UTC on the 14th is already
    // the 15th an hour further east.
    return at.isValid() ? at.toLocalTime().date() : QDate();
}

namespace {

// The part of a query that picks the class and the test of a filter, with
// the values it binds.
QString whereOf(const ResultsDatabase::Filter& f, QVariantList& values) {
    // Terms and values are added in pairs, so the placeholders match the binding order. An empty
    // name sets no condition. The filter's dates are left to Filter::takes, because ddmmyy texts
    // do not sort by day.
    QStringList terms;
    if (!f.className.isEmpty()) {
        terms << QStringLiteral("a.class_name = ?");
        values << f.className;
    }
    if (!f.testName.isEmpty()) {
        terms << QStringLiteral("a.test_name = ?");
        values << f.testName;
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(u" AND ");
}

} // namespace

// Counts by class and test without looking at the dates, so with dates set it can exceed the
// number of attempts forEach hands over. Gives -1 on failure.
int ResultsDatabase::countOf(const Filter& filter, QString* why) {
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM attempt a") + whereOf(filter, values));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        fail(cannotRead(m_where), errorText(q.lastError()), why);
        return -1;
    }
    return q.value(0).toInt();
}

// Rebuilds attempts from joined rows and hands them over one by one, holding a single attempt at a
// time. The callback returns false to stop, which still counts as success. It should not query
// this same object, because on PostgreSQL another statement may discard the rows not yet read.
bool ResultsDatabase::forEach(const Filter& filter,
                              const std::function<bool(const ResultsAttempt&)>& each,
                              QString* why) {
    const QString what = cannotRead(m_where);
    if (!m_open)
        return fail(what, QStringLiteral("il database non è aperto"), why);
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // Forward only: SQLite steps through the rows and PostgreSQL hands them
    // over one at a time, so nothing holds the whole answer.
    q.setForwardOnly(true);
    // The left join keeps attempts without answers, as one row with NULL in the answer columns.
    // Ordering by UUID after the time keeps an attempt's rows together even when two were recorded
    // at the same moment. NULLS FIRST is spelled out because PostgreSQL would put them last and
    // SQLite first.
    q.prepare(QStringLiteral("SELECT %1, %2 FROM attempt a LEFT JOIN answer w ON "
                             "w.attempt_uuid = a.uuid")
                  .arg(QLatin1String(kAttemptColumns), QLatin1String(kAnswerColumns)) +
              whereOf(filter, values) +
              QStringLiteral(" ORDER BY a.recorded_at NULLS FIRST, a.uuid, w.position"));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return fail(what, errorText(q.lastError()), why);
    ResultsAttempt a;
    bool any = false;
    bool go = true;
    // any is false until the first row, when there is no finished attempt to hand over.
    auto hand = [&] {
        if (any && filter.takes(a))
            go = each(a);
    };
    while (go && q.next()) {
        const QString uuid = q.value(0).toString();
        // A new UUID means that the previous attempt is complete. Rows A1, A2, B1 hand over A on
        // reading B1, and B after the loop.
        if (!any || uuid != a.uuid) {
            hand();
            if (!go)
                break;
            a = attemptOfRow(q);
            any = true;
        }
        // A NULL position comes from an attempt without answers, since the column itself does not
        // allow NULL.
        if (!q.value(kAttemptColumnCount).isNull())
            a.answers << answerOfRow(q, kAttemptColumnCount);
    }
    // next() is false both at the end and on an error. Checked before the last hand-over, so that
    // an attempt cut short by a failed read is not passed on as whole.
    if (q.lastError().isValid())
        return fail(what, errorText(q.lastError()), why);
    // Not after a stop: the callback has asked for no more.
    if (go)
        hand();
    return true;
}

// The names are those found in stored attempts, in the engine's own text order: SQLite compares
// bytes by default, PostgreSQL follows the database's collation, so the same names may be listed
// differently.
QStringList ResultsDatabase::classNames(QString* why) {
    return column(m_name,
                  QStringLiteral("SELECT DISTINCT class_name FROM attempt ORDER BY class_name"),
                  m_where, why);
}

// Covers the tests of all classes, not those of a chosen class.
QStringList ResultsDatabase::testNames(QString* why) {
    return column(m_name,
                  QStringLiteral("SELECT DISTINCT test_name FROM attempt ORDER BY test_name"),
                  m_where, why);
}
