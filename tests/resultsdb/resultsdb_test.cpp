#include "../testrun/classroom.h"
#include "pgserver.h"

#include "resultsdb/resultsattempt.h"
#include "resultsdb/resultsdatabase.h"
#include "resultsdb/resultsdbcommand.h"
#include "resultsdb/resultsrecorder.h"
#include "resultsdb/resultssender.h"
#include "resultsdb/serveraddress.h"
#include "review/classreport.h"
#include "review/classreportcommand.h"
#include "review/classreporttable.h"
#include "testrun/resultsreader.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A student's texts that would break a query pasted together from them.
const QString kSly = QStringLiteral("Rossi'); DROP TABLE attempt; --");

const Question kChoice{QStringLiteral("Capitale d'Italia? \"Roma\"; --"),
                       {QStringLiteral("Milano"), QStringLiteral("Roma'); DELETE FROM answer; --"),
                        QStringLiteral("Napoli")},
                       QStringLiteral("2")};
const Question kOther{QStringLiteral("Chi scoprì l'America?"),
                      {QStringLiteral("Colombo"), QStringLiteral("Vespucci")},
                      QStringLiteral("1"),
                      3};

// Every record of a results file, as a reader reads it.
QList<ResultsAttempt> recordsOf(const QString& path) {
    QList<ResultsAttempt> all;
    auto reader = ResultsReader::fromFile(path);
    ResultsReader::Header header;
    if (!reader || !reader->readHeader(header)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return all;
    }
    ResultsReader::Record record;
    while (reader->next(record) == ResultsReader::Next::Record)
        all << ResultsAttempt::fromRecord(header, record);
    return all;
}

// The database's attempt without what the results file does not hold.
ResultsAttempt fileValues(ResultsAttempt a) {
    a.uuid.clear();
    a.host.clear();
    a.recordedAt.clear();
    return a;
}

ResultsAttempt sample(const QString& student, int answers) {
    ResultsAttempt a;
    a.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.host = QStringLiteral("pc-07");
    a.className = QStringLiteral("3B");
    a.testName = QStringLiteral("STORIA");
    a.exerciseDate = QStringLiteral("141203");
    a.recordedAt = QStringLiteral("2026-12-16T09:00:00Z");
    a.student = student;
    a.questionCount = answers;
    a.correctCount = 1;
    a.score = 0.1; // not exact in 24 bits: a REAL column would round it
    a.maxScore = answers;
    for (int i = 1; i <= answers; ++i)
        a.answers << ResultsAttempt::Answer{i,
                                            QStringLiteral("Domanda %1").arg(i),
                                            QStringLiteral("Risposta '%1'").arg(i),
                                            1,
                                            i % 3,
                                            i == 2 ? QStringLiteral("testo atteso")
                                                   : QStringLiteral("1")};
    return a;
}

// An attempt of a class and test, sat on a PC on a day.
ResultsAttempt sat(const char* student, const char* className, const char* test,
                   const char* exerciseDate, const char* recordedAt, const char* host) {
    ResultsAttempt a = sample(QString::fromUtf8(student), 2);
    a.className = QString::fromUtf8(className);
    a.testName = QString::fromUtf8(test);
    a.exerciseDate = QString::fromUtf8(exerciseDate);
    a.recordedAt = QString::fromUtf8(recordedAt);
    a.host = QString::fromUtf8(host);
    return a;
}

// Six tests: two classes, two tests, four days, two PCs; one imported from
// a file (no PC, no time), one whose date is not ddmmyy (its day is the
// day it was recorded).
const QList<ResultsAttempt>& week() {
    static const QList<ResultsAttempt> all{
        sat("Rossi", "3B", "STORIA", "011226", "2026-12-01T09:00:00Z", "pc-01"),
        sat("Verdi", "3B", "STORIA", "151226", "2026-12-15T09:00:00Z", "pc-02"),
        sat("Bianchi", "3A", "STORIA", "151226", "2026-12-15T10:00:00Z", "pc-01"),
        sat("Neri", "3B", "GEO", "101226", "2026-12-10T08:00:00Z", "pc-02"),
        sat("Gialli", "3B", "STORIA", "301126", "", ""),
        sat("Blu", "3B", "STORIA", "oggi", "2026-12-10T10:00:00Z", "pc-01"),
    };
    return all;
}

// The week's tests in the local database of the program folder home.
void recordWeek(const QString& home) {
    ResultsDatabase db;
    QString why;
    ASSERT_TRUE(db.openLocalOf(home, &why)) << why.toStdString();
    for (const ResultsAttempt& a : week())
        ASSERT_TRUE(db.insert(a, &why)) << why.toStdString();
}

QStringList names(const ClassReport& report) {
    QStringList n;
    for (const ClassReport::Student& s : report.students)
        n << s.name;
    return n;
}

int rows(const QString& connection, const char* sql) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

TEST(ResultsDatabase, EachRecordedTestHoldsExactlyItsRecordsValuesOnce) {
    Classroom room;
    room.options({kWriteResults, kUseWeights});
    room.bank({kChoice, kOther});
    sit(room, kSly, {"2", "2"});
    const QString firstAttempt = room.state().Attempt;
    sit(room, QStringLiteral("Bianchi Anna"), {"1", "1"});
    EXPECT_TRUE(room.ui().messages().isEmpty()) << room.ui().messages().join(u'\n').toStdString();

    const QList<ResultsAttempt> records = recordsOf(room.home.path("TEST/STORIA.RST"));
    ASSERT_EQ(records.size(), 2);
    ResultsDatabase db;
    QString why;
    ASSERT_TRUE(db.openLocal(ResultsDatabase::localPath(room.home.home()), &why))
        << why.toStdString();
    ASSERT_EQ(db.attempts().size(), 2);
    const auto first = db.attempt(firstAttempt, &why);
    ASSERT_TRUE(first) << why.toStdString();
    EXPECT_EQ(fileValues(*first), records[0]);
    EXPECT_EQ(first->student, kSly);
    EXPECT_EQ(first->answers.size(), 2);
    EXPECT_EQ(first->host, QSysInfo::machineHostName());
    EXPECT_FALSE(first->recordedAt.isEmpty());
    const auto second = db.attempt(room.state().Attempt, &why);
    ASSERT_TRUE(second) << why.toStdString();
    EXPECT_EQ(fileValues(*second), records[1]);

    // The same attempt again (a record repeated from its journal): still one.
    ASSERT_TRUE(ResultsRecorder::record(room.home.home(), room.state(), QStringLiteral("x"), &why));
    bool added = true;
    ASSERT_TRUE(db.insert(*second, &why, &added));
    EXPECT_FALSE(added);
    EXPECT_EQ(db.attempts().size(), 2);
    EXPECT_EQ(rows(db.connectionName(), "SELECT COUNT(*) FROM answer"), 4);
    EXPECT_EQ(db.unsentCount(), 2);
}

namespace {

// verifex --import-results on home; what it printed.
QString importInto(const QString& home, const QString& file) {
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    EXPECT_EQ(ResultsDbCommand::importResults(home, file, o, e), ResultsDbCommand::kOk)
        << err.toStdString();
    o.flush();
    return out;
}

} // namespace

// A results file imported on the PC that recorded its tests adds nothing:
// each record is there already, under the test's own attempt. Two equal
// records of one file stay two.
TEST(ResultsDatabase, ImportingTheFileOfTestsRecordedHereAddsNothing) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice, kOther});
    sit(room, kSly, {"2", "1"});
    sit(room, QStringLiteral("Bianchi Anna"), {"1", "1"});
    sit(room, kSly, {"2", "1"}); // the same record again
    const QString file = room.home.path("TEST/STORIA.RST");
    ASSERT_EQ(recordsOf(file).size(), 3);

    QString said = importInto(room.home.home(), file);
    EXPECT_TRUE(said.contains(QStringLiteral("Importati 0"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("3 erano già"))) << said.toStdString();
    ResultsDatabase here;
    QString why;
    ASSERT_TRUE(here.openLocal(ResultsDatabase::localPath(room.home.home()), &why));
    EXPECT_EQ(here.attempts().size(), 3);

    // On a PC that never saw them, all three go in, the equal two as two.
    QTemporaryDir other;
    const QString elsewhere = other.path() + u'/';
    said = importInto(elsewhere, file);
    EXPECT_TRUE(said.contains(QStringLiteral("Importati 3"))) << said.toStdString();
    said = importInto(elsewhere, file);
    EXPECT_TRUE(said.contains(QStringLiteral("Importati 0"))) << said.toStdString();
}

TEST(ResultsDatabase, ADamagedDatabaseIsToldOnceAndTheTestIsStillRecorded) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not a database", QByteArray("questo non è un database\r\n").repeated(200)},
        {"cut short", QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\x01')},
    };
    for (const auto& c : cases) {
        Classroom room;
        room.options({kWriteResults});
        room.bank({kChoice});
        room.home.write("TEST/RIS/risultati.db", c.bytes);
        sit(room, QStringLiteral("Rossi"), {"2"});
        sit(room, QStringLiteral("Verdi"), {"1"});
        const QList<ResultsAttempt> records = recordsOf(room.home.path("TEST/STORIA.RST"));
        ASSERT_EQ(records.size(), 2) << c.what;
        EXPECT_EQ(records[1].student, "Verdi");
        const QStringList messages = room.ui().messages();
        ASSERT_EQ(messages.size(), 1) << c.what << messages.join(u'\n').toStdString();
        EXPECT_TRUE(messages[0].contains(room.home.path("TEST/RIS/risultati.db")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("registrato nel file")))
            << messages[0].toStdString();
        // Nothing of the teacher's is overwritten.
        EXPECT_EQ(room.home.read("TEST/RIS/risultati.db"), c.bytes) << c.what;
    }
}

TEST(ResultsDatabase, ANewerLayoutIsNeverWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("risultati.db"));
    {
        ResultsDatabase db;
        QString why;
        ASSERT_TRUE(db.openLocal(path, &why)) << why.toStdString();
        QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE schema_version SET version = %1")
                               .arg(ResultsDatabase::kSchemaVersion + 1)));
    }
    ResultsDatabase db;
    QString why;
    EXPECT_FALSE(db.openLocal(path, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("più recente"))) << why.toStdString();
    EXPECT_FALSE(db.insert(sample(QStringLiteral("Rossi"), 1), &why));
}

TEST(ResultsDatabase, AnOlderLayoutIsUpgradedKeepingItsAttempts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("risultati.db"));
    const ResultsAttempt kept = sample(QStringLiteral("Rossi"), 2);
    {
        ResultsDatabase db;
        QString why;
        ASSERT_TRUE(db.openLocal(path, &why)) << why.toStdString();
        ASSERT_TRUE(db.insert(kept, &why)) << why.toStdString();
        // Back to the first layout: no indexes yet.
        QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX attempt_by_test")));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX attempt_by_time")));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE schema_version SET version = 1")));
    }
    ResultsDatabase db;
    QString why;
    ASSERT_TRUE(db.openLocal(path, &why)) << why.toStdString();
    EXPECT_EQ(rows(db.connectionName(), "SELECT MAX(version) FROM schema_version"),
              ResultsDatabase::kSchemaVersion);
    EXPECT_EQ(rows(db.connectionName(), "SELECT COUNT(*) FROM schema_version"), 1);
    EXPECT_EQ(rows(db.connectionName(),
                   "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE "
                   "'attempt_by_%'"),
              2);
    EXPECT_EQ(db.attempt(kept.uuid), kept);
    EXPECT_EQ(db.unsentCount(), 1);
}

TEST(ServerAddress, PasswordsAndMalformedAddressesAreRefused) {
    const struct {
        const char* text;
        const char* user;
        const char* host;
        int port;
        const char* database;
    } good[] = {
        {"postgresql://prof@scuola.lan:5433/verifex", "prof", "scuola.lan", 5433, "verifex"},
        {"postgres://prof@10.0.0.5/risultati", "prof", "10.0.0.5", 5432, "risultati"},
        {"postgresql://server/risultati", "", "server", 5432, "risultati"},
        {"postgresql://prof@%2Ftmp%2Fpg:5432/verifex", "prof", "/tmp/pg", 5432, "verifex"},
    };
    for (const auto& c : good) {
        QString why;
        const auto a = ServerAddress::parse(QString::fromUtf8(c.text), &why);
        ASSERT_TRUE(a) << c.text << why.toStdString();
        EXPECT_EQ(a->user, c.user);
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->database, c.database);
        EXPECT_EQ(ServerAddress::parse(a->text(), &why)->text(), a->text()) << c.text;
    }
    const char* bad[] = {
        "http://prof@scuola/verifex",         "postgresql://prof@scuola",
        "postgresql://prof@scuola:0/verifex", "postgresql://prof@scuola:99999/verifex",
        "postgresql://prof@scuola:x/verifex", "postgresql://prof@/verifex",
        "postgresql://prof@scu ola/verifex",  "postgresql://prof@scuola/verifex?sslmode=disable",
        "postgresql://prof@scu'ola/verifex",  "",
    };
    for (const char* text : bad) {
        QString why;
        EXPECT_FALSE(ServerAddress::parse(QString::fromUtf8(text), &why)) << text;
        EXPECT_TRUE(why.contains(QStringLiteral("non valido"))) << text << why.toStdString();
    }

    // A password is never stored, and the teacher learns where it goes.
    QTemporaryDir dir;
    const QString home = dir.path() + u'/';
    for (const char* text :
         {"postgresql://prof:segreta@scuola/verifex", "postgresql://prof:@scuola/verifex"}) {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        EXPECT_EQ(ResultsDbCommand::setServer(home, QString::fromUtf8(text), o, e),
                  ResultsDbCommand::kFailed);
        e.flush();
        EXPECT_TRUE(err.contains(QStringLiteral("password"))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral(".pgpass"))) << err.toStdString();
        EXPECT_FALSE(QFile::exists(home + QStringLiteral("Verifex.cfg")));
    }
    // Set, then back to the local database only.
    QString out;
    QTextStream o(&out);
    EXPECT_EQ(ResultsDbCommand::setServer(home, QStringLiteral("postgresql://prof@scuola/v"), o, o),
              ResultsDbCommand::kOk);
    EXPECT_EQ(ServerAddress::stored(home + QStringLiteral("Verifex.cfg"))->host, "scuola");
    EXPECT_EQ(ResultsDbCommand::setServer(home, QStringLiteral("local"), o, o),
              ResultsDbCommand::kOk);
    EXPECT_FALSE(ServerAddress::stored(home + QStringLiteral("Verifex.cfg")));
}

TEST(ResultsDatabase, ImportingAResultsFileAddsEachRecordOnce) {
    QTemporaryDir dir;
    const QString home = dir.path() + u'/';
    const QString file = home + QStringLiteral("STORIA.RST");
    QFile::copy(QStringLiteral(VERIFEX_TESTS "/review/data/STORIA.rst"), file);
    const QList<ResultsAttempt> records = recordsOf(file);
    ASSERT_EQ(records.size(), 2);
    auto import = [&](const QString& path, QString* said = nullptr) {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        const int status = ResultsDbCommand::importResults(home, path, o, e);
        o.flush();
        if (said)
            *said = out;
        EXPECT_EQ(status, ResultsDbCommand::kOk) << err.toStdString();
    };
    QString said;
    import(file, &said);
    EXPECT_TRUE(said.contains(QStringLiteral("Importati 2"))) << said.toStdString();
    import(file, &said);
    EXPECT_TRUE(said.contains(QStringLiteral("Importati 0"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("2 erano già"))) << said.toStdString();
    // A copy of the file, brought from another PC under another name.
    const QString copy = home + QStringLiteral("STORIA_copia.RST");
    QFile::copy(file, copy);
    import(copy);

    ResultsDatabase db;
    QString why;
    ASSERT_TRUE(db.openLocal(ResultsDatabase::localPath(home), &why)) << why.toStdString();
    QStringList uuids = db.attempts();
    ASSERT_EQ(uuids.size(), 2);
    QList<ResultsAttempt> stored;
    for (const QString& u : uuids)
        stored << fileValues(*db.attempt(u));
    for (const ResultsAttempt& r : records)
        EXPECT_TRUE(stored.contains(r)) << r.student.toStdString();

    // The same record twice in a file is two tests; a record added later is new.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = c.readAll().split('\n');
    // The first record again: lines 5..20 of the file.
    for (int i = 4; i < 20; ++i)
        f.write(lines[i] + '\n');
    f.close();
    import(file, &said);
    EXPECT_TRUE(said.contains(QStringLiteral("Importati 1"))) << said.toStdString();
    EXPECT_EQ(db.attempts().size(), 3);
}

class ResultsServer : public ::testing::Test {
protected:
    void SetUp() override {
        // scripts/setup installs PostgreSQL: where it has run (CI), a missing
        // server is a failure, never a skip.
        if (server.missing() && qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "PostgreSQL is missing although setup installs it: "
                   << server.problem().toStdString();
        if (server.missing())
            GTEST_SKIP() << server.problem().toStdString();
        ASSERT_TRUE(server.problem().isEmpty()) << server.problem().toStdString();
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + u'/';
    }

    int sync(QString* said) {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        const int status = ResultsDbCommand::sync(home, o, e);
        o.flush();
        e.flush();
        *said = out + err;
        return status;
    }

    PgServer server;
    QTemporaryDir dir;
    QString home;
};

TEST_F(ResultsServer, AttemptsWaitWhileTheServerIsAwayAndArriveOnce) {
    QString why;
    QString said;
    QString out;
    QTextStream o(&out);
    ASSERT_EQ(ResultsDbCommand::setServer(home, server.addressText(), o, o), ResultsDbCommand::kOk)
        << out.toStdString();
    ResultsDatabase local;
    ASSERT_TRUE(local.openLocal(ResultsDatabase::localPath(home), &why)) << why.toStdString();
    const ResultsAttempt a = sample(kSly, 3);
    const ResultsAttempt b = sample(QStringLiteral("Verdi"), 2);
    ASSERT_TRUE(local.insert(a, &why));
    ASSERT_TRUE(local.insert(b, &why));

    EXPECT_EQ(sync(&said), ResultsDbCommand::kOk) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(": 2. In attesa: 0."))) << said.toStdString();
    EXPECT_EQ(local.unsentCount(), 0);
    {
        ResultsDatabase remote;
        ASSERT_TRUE(remote.openServer(server.address(), &why)) << why.toStdString();
        EXPECT_EQ(remote.attempts().size(), 2);
        EXPECT_EQ(remote.attempt(a.uuid), a); // every value, the score not rounded
        EXPECT_EQ(remote.attempt(b.uuid), b);
    }

    // The server goes away while a test ends: the attempt waits.
    ASSERT_TRUE(server.stop()) << server.problem().toStdString();
    const ResultsAttempt c = sample(QStringLiteral("Bianchi"), 4);
    ASSERT_TRUE(local.insert(c, &why));
    EXPECT_EQ(sync(&said), ResultsDbCommand::kPartly);
    EXPECT_TRUE(said.contains(QStringLiteral(": 0. In attesa: 1."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("non risponde"))) << said.toStdString();
    EXPECT_EQ(local.unsent(), QStringList{c.uuid});

    // Back: it is sent. A send cut before its mark was cleared sends
    // again, and the server keeps one.
    ASSERT_TRUE(server.start()) << server.problem().toStdString();
    QSqlQuery mark(QSqlDatabase::database(local.connectionName(), false));
    mark.prepare(QStringLiteral("INSERT INTO unsent (attempt_uuid) VALUES (?)"));
    mark.addBindValue(a.uuid);
    ASSERT_TRUE(mark.exec());
    EXPECT_EQ(sync(&said), ResultsDbCommand::kOk) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(": 2. In attesa: 0."))) << said.toStdString();
    EXPECT_EQ(sync(&said), ResultsDbCommand::kOk);
    EXPECT_TRUE(said.contains(QStringLiteral(": 0. In attesa: 0."))) << said.toStdString();
    ResultsDatabase remote;
    ASSERT_TRUE(remote.openServer(server.address(), &why)) << why.toStdString();
    EXPECT_EQ(remote.attempts().size(), 3);
    EXPECT_EQ(remote.attempt(c.uuid), c);
    EXPECT_EQ(rows(remote.connectionName(), "SELECT COUNT(*) FROM answer"), 9);
    EXPECT_EQ(rows(remote.connectionName(), "SELECT COUNT(*) FROM unsent"), 0);
}

TEST_F(ResultsServer, ATestRecordedInTheClassroomReachesTheServerWithItsValues) {
    Classroom room(home);
    QString out;
    QTextStream o(&out);
    ASSERT_EQ(ResultsDbCommand::setServer(home, server.addressText(), o, o), ResultsDbCommand::kOk);
    room.options({kWriteResults});
    room.bank({kChoice, kOther});
    sit(room, kSly, {"2", "2"});
    room.app().sender().wait(); // sent after the test, away from the windows
    const QString first = room.state().Attempt;

    // The server stops while the next test ends: nothing is said, the
    // attempt waits.
    ASSERT_TRUE(server.stop()) << server.problem().toStdString();
    sit(room, QStringLiteral("Verdi"), {"1", "1"});
    room.app().sender().wait();
    const QString second = room.state().Attempt;
    EXPECT_TRUE(room.ui().messages().isEmpty()) << room.ui().messages().join(u'\n').toStdString();
    ResultsDatabase local;
    QString why;
    ASSERT_TRUE(local.openLocalOf(home, &why)) << why.toStdString();
    EXPECT_EQ(local.unsent(), QStringList{second});

    // Back: the next test takes the waiting one along.
    ASSERT_TRUE(server.start()) << server.problem().toStdString();
    sit(room, QStringLiteral("Bianchi"), {"2", "1"});
    room.app().sender().wait();
    EXPECT_EQ(local.unsentCount(), 0);

    const QList<ResultsAttempt> records = recordsOf(room.home.path("TEST/STORIA.RST"));
    ASSERT_EQ(records.size(), 3);
    ResultsDatabase remote;
    ASSERT_TRUE(remote.openServer(server.address(), &why)) << why.toStdString();
    EXPECT_EQ(remote.attempts().size(), 3);
    const auto a = remote.attempt(first);
    ASSERT_TRUE(a);
    EXPECT_EQ(fileValues(*a), records[0]);
    const auto b = remote.attempt(second);
    ASSERT_TRUE(b);
    EXPECT_EQ(fileValues(*b), records[1]);
    EXPECT_EQ(*b, *local.attempt(second));
}

TEST(ResultsOverview, TakesTheClassTestAndDaysChosenInTheOrderRecorded) {
    QTemporaryDir dir;
    const QString home = dir.path() + u'/';
    ASSERT_NO_FATAL_FAILURE(recordWeek(home));
    const struct {
        const char* className;
        const char* test;
        QDate from, to;
        QStringList students;
    } cases[] = {
        {"", "", {}, {}, {"Gialli", "Rossi", "Neri", "Blu", "Verdi", "Bianchi"}},
        {"3B", "", {}, {}, {"Gialli", "Rossi", "Neri", "Blu", "Verdi"}},
        {"3B", "STORIA", {}, {}, {"Gialli", "Rossi", "Blu", "Verdi"}},
        {"3B", "STORIA", QDate(2026, 12, 2), {}, {"Blu", "Verdi"}},
        {"3B", "STORIA", {}, QDate(2026, 11, 30), {"Gialli"}},
        {"", "", QDate(2026, 12, 10), QDate(2026, 12, 10), {"Neri", "Blu"}},
        {"3B'; DELETE FROM attempt; --", "", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const ResultsDatabase::Filter filter{QString::fromUtf8(c.className),
                                             QString::fromUtf8(c.test), c.from, c.to};
        int told = 0;
        const ClassReport report =
            ClassReport::fromDatabase(home, filter, [&](double done, int) { told += done == 1.0; });
        EXPECT_EQ(report.status, ClassReport::Status::Whole) << report.problem.toStdString();
        EXPECT_EQ(names(report), c.students) << c.className << " " << c.test;
        EXPECT_EQ(report.summary.students, c.students.size());
        EXPECT_EQ(told, 1);
    }

    // Each row says where and when; the class and test only when the
    // overview takes more than one.
    const ClassReport storia =
        ClassReport::fromDatabase(home, {QStringLiteral("3B"), QStringLiteral("STORIA"), {}, {}});
    ClassReportTable t = ClassReportTable::students(storia);
    EXPECT_EQ(t.headings(), QStringList({"N.", "Allievo", "Data", "PC", "Domande", "Esatte",
                                         "Punti", "Massimo", "Voto"}));
    EXPECT_EQ(ClassReportTable::text(t.rows[1][3], QLocale::c()), "pc-01");
    EXPECT_EQ(ClassReportTable::text(t.rows[0][3], QLocale::c()), ""); // imported: no PC
    EXPECT_EQ(ClassReportTable::title(storia), "Classe 3B - STORIA");
    // Every question of the four tests counted once per asking.
    ASSERT_EQ(storia.questions.size(), 2);
    EXPECT_EQ(storia.questions[0].asked, 4);

    const ClassReport all =
        ClassReport::fromDatabase(home, {{}, {}, QDate(2026, 12, 1), QDate(2026, 12, 15)});
    EXPECT_EQ(ClassReportTable::students(all).headings().mid(0, 6),
              QStringList({"N.", "Allievo", "Classe", "Test", "Data", "PC"}));
    EXPECT_EQ(ClassReportTable::title(all),
              "Tutte le classi - tutti i test - dal 01/12/2026 al 15/12/2026");
}

TEST(ResultsOverview, TheCommandLineReadsTheDatabase) {
    EXPECT_EQ(
        ClassReportCommand::normalized({"verifex", "--class-report", "--db", "--class", "3B"}),
        QStringList({"verifex", "--class-report=", "--db", "--class", "3B"}));
    EXPECT_EQ(ClassReportCommand::normalized({"verifex", "--class-report", "A.RST", "--db"}),
              QStringList({"verifex", "--class-report", "A.RST", "--db"}));
    EXPECT_EQ(ClassReportCommand::normalized({"verifex", "--class-report"}),
              QStringList({"verifex", "--class-report="}));

    QTemporaryDir dir;
    const QString home = dir.path() + u'/';
    ASSERT_NO_FATAL_FAILURE(recordWeek(home));
    auto run = [&](const ResultsDatabase::Filter& f, ClassReportCommand::Format format,
                   QString* out) {
        QString err;
        QTextStream o(out);
        QTextStream e(&err);
        const int status = ClassReportCommand::writeDatabase(home, f, format, false, o, e);
        o.flush();
        e.flush();
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        return status;
    };
    QString text;
    ASSERT_EQ(run({QStringLiteral("3B"), QStringLiteral("STORIA"), QDate(2026, 12, 2), {}},
                  ClassReportCommand::Format::Text, &text),
              ClassReportCommand::kOk);
    EXPECT_TRUE(text.startsWith("Classe 3B - STORIA - dal 02/12/2026\n\nAllievi: 2\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("\n 1  Blu +oggi +pc-01 +2 ")))
        << text.toStdString();
    QString csv;
    ASSERT_EQ(run({QStringLiteral("3A"), {}, {}, {}}, ClassReportCommand::Format::Csv, &csv),
              ClassReportCommand::kOk);
    EXPECT_EQ(csv, "N.,Allievo,Test,Data,PC,Domande,Esatte,Punti,Massimo,Voto\r\n"
                   "1,Bianchi,STORIA,151226,pc-01,2,1,0.1,2,\r\n");

    // No database yet in another folder: an empty one is made, with nothing in it.
    QTemporaryDir other;
    QString none;
    QString err;
    QTextStream o(&none);
    QTextStream e(&err);
    EXPECT_EQ(ClassReportCommand::writeDatabase(other.path() + u'/', {},
                                                ClassReportCommand::Format::Text, false, o, e),
              ClassReportCommand::kOk);
    o.flush();
    EXPECT_TRUE(none.contains("Nessun risultato registrato.")) << none.toStdString();
}

TEST(ResultsDatabase, AFullDiskLeavesNoHalfAttemptAndTheNextOneGoesIn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("risultati.db"));
    ResultsDatabase db;
    QString why;
    ASSERT_TRUE(db.openLocal(path, &why)) << why.toStdString();
    const ResultsAttempt before = sample(QStringLiteral("Rossi"), 2);
    ASSERT_TRUE(db.insert(before, &why)) << why.toStdString();
    // The file may not grow by a page: SQLite says "database or disk is
    // full", as on a full disk.
    QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const int pages = q.value(0).toInt();
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    const ResultsAttempt big = sample(QStringLiteral("Verdi"), 400);
    bool added = true;
    EXPECT_FALSE(db.insert(big, &why, &added));
    EXPECT_FALSE(added);
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("full"))) << why.toStdString();
    // Nothing of it is there, neither the attempt nor some answers.
    EXPECT_EQ(db.attempts(), QStringList{before.uuid});
    EXPECT_EQ(rows(db.connectionName(), "SELECT COUNT(*) FROM answer"), 2);
    EXPECT_EQ(db.unsent(), QStringList{before.uuid});
    // Room again: it goes in whole.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count = 1000000")));
    ASSERT_TRUE(db.insert(big, &why)) << why.toStdString();
    EXPECT_EQ(db.attempt(big.uuid), big);
}

namespace {

// Writers at once, each with its own connection as each PC has: every
// writer adds attempts of its own and all of them add the same shared
// ones. Returns the UUIDs that must be there.
QStringList writeAtOnce(int writers, int each, const std::function<bool(ResultsDatabase&)>& open) {
    QList<ResultsAttempt> shared;
    for (int i = 0; i < 5; ++i)
        shared << sample(QStringLiteral("Comune %1").arg(i), 3);
    QList<QList<ResultsAttempt>> own(writers);
    QStringList expected;
    for (const ResultsAttempt& a : shared)
        expected << a.uuid;
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < each; ++i) {
            own[w] << sample(QStringLiteral("PC %1 allievo %2").arg(w).arg(i), 3);
            expected << own[w].last().uuid;
        }
    std::atomic_int failures = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            ResultsDatabase db;
            if (!open(db)) {
                ++failures;
                return;
            }
            QString why;
            for (int i = 0; i < each; ++i) {
                if (!db.insert(own[w][i], &why))
                    ++failures;
                if (i < shared.size() && !db.insert(shared[i], &why))
                    ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    expected.sort();
    return expected;
}

} // namespace

TEST(ResultsDatabase, ProgramsSharingOneFileLoseAndDuplicateNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("risultati.db"));
    // Even the tables are made by whichever program comes first.
    const QStringList expected = writeAtOnce(4, 15, [&](ResultsDatabase& db) {
        QString why;
        const bool ok = db.openLocal(path, &why);
        EXPECT_TRUE(ok) << why.toStdString();
        return ok;
    });
    ResultsDatabase db;
    QString why;
    ASSERT_TRUE(db.openLocal(path, &why)) << why.toStdString();
    EXPECT_EQ(db.attempts(), expected);
    EXPECT_EQ(rows(db.connectionName(), "SELECT COUNT(*) FROM answer"), 3 * expected.size());
    EXPECT_EQ(db.unsentCount(), expected.size());
}

TEST_F(ResultsServer, ManyPcsSendingAtOnceLoseAndDuplicateNothing) {
    const QStringList expected = writeAtOnce(10, 12, [&](ResultsDatabase& db) {
        QString why;
        const bool ok = db.openServer(server.address(), &why);
        EXPECT_TRUE(ok) << why.toStdString();
        return ok;
    });
    ResultsDatabase db;
    QString why;
    ASSERT_TRUE(db.openServer(server.address(), &why)) << why.toStdString();
    EXPECT_EQ(db.attempts(), expected);
    EXPECT_EQ(rows(db.connectionName(), "SELECT COUNT(*) FROM answer"), 3 * expected.size());
}

TEST_F(ResultsServer, TheOverviewShowsTheTestsOfEveryPc) {
    // Two program folders stand for two PCs of one classroom.
    QTemporaryDir second;
    const QList<QString> homes{home, second.path() + u'/'};
    QString out;
    QTextStream o(&out);
    for (const QString& h : homes)
        ASSERT_EQ(ResultsDbCommand::setServer(h, server.addressText(), o, o),
                  ResultsDbCommand::kOk);
    QString why;
    for (int pc = 0; pc < 2; ++pc) {
        ResultsDatabase local;
        ASSERT_TRUE(local.openLocalOf(homes[pc], &why)) << why.toStdString();
        for (const ResultsAttempt& a : week()) {
            if ((a.host == QLatin1String("pc-01")) == (pc == 0) && !a.host.isEmpty()) {
                ASSERT_TRUE(local.insert(a, &why)) << why.toStdString();
            }
        }
        EXPECT_EQ(ResultsDatabase::sendUnsent(homes[pc], server.address()).error, QString());
    }
    // Either PC's overview reads the server: the tests of both.
    const ClassReport report = ClassReport::fromDatabase(
        homes[1], {QStringLiteral("3B"), QStringLiteral("STORIA"), {}, {}});
    ASSERT_EQ(report.status, ClassReport::Status::Whole) << report.problem.toStdString();
    EXPECT_EQ(names(report), QStringList({"Rossi", "Blu", "Verdi"}));
    QStringList hosts;
    for (const ClassReport::Student& s : report.students)
        hosts << s.host;
    EXPECT_EQ(hosts, QStringList({"pc-01", "pc-01", "pc-02"}));

    // The server away: said, nothing shown as if it were empty.
    ASSERT_TRUE(server.stop()) << server.problem().toStdString();
    const ClassReport away = ClassReport::fromDatabase(homes[0], {});
    EXPECT_EQ(away.status, ClassReport::Status::Unreadable);
    EXPECT_TRUE(away.problem.contains(QStringLiteral("non risponde")))
        << away.problem.toStdString();
}
