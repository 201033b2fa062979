#include "../testrun/classroom.h"
#include "pgserver.h"

#include "resultsdb/resultsattempt.h"
#include "resultsdb/resultsdatabase.h"
#include "resultsdb/resultsdbcommand.h"
#include "resultsdb/resultsrecorder.h"
#include "resultsdb/resultssender.h"
#include "resultsdb/serveraddress.h"
#include "testrun/resultsreader.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <gtest/gtest.h>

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

void sit(Classroom& room, const QString& name, std::initializer_list<const char*> answers) {
    room.student(name);
    Student student(room);
    for (const char* a : answers)
        student.then(act::number(QString::fromLatin1(a)));
    student.sit();
}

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
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE schema_version SET version = 2")));
    }
    ResultsDatabase db;
    QString why;
    EXPECT_FALSE(db.openLocal(path, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("più recente"))) << why.toStdString();
    EXPECT_FALSE(db.insert(sample(QStringLiteral("Rossi"), 1), &why));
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
