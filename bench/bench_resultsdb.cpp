// The results database under a classroom's load, on a throw-away PostgreSQL
// of its own (initdb and pg_ctl, as the tests start one) and on SQLite.
//
// BM_SendFromThirtyPcs: 30 PCs, each a thread with its own connection, send
// 100 attempts of 20 answers each, as the program sends them (one
// transaction per attempt). Counters: attempts per second, and "ratio", the
// time over the same rows put in by one COPY per table, taking turns in the
// same run.
//
// BM_Overview*: the class overview of 100,000 attempts of 20 answers, from
// PostgreSQL and from SQLite. "ratio": its time over a bare SELECT of the
// same rows, each row stepped through and dropped. "peak_mb": how much the
// process grew while reading.
#include "../tests/resultsdb/pgserver.h"
#include "benchtiming.h"
#include "resultsdb/resultsattempt.h"
#include "resultsdb/resultsdatabase.h"
#include "review/classreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <thread>

namespace {

using benchtiming::seconds;

// One round of sending is 30 x 100 = 3,000 attempts and 60,000 answers. The overview reads 100,000
// attempts with 2,000,000 answers.
constexpr int kPcs = 30;
constexpr int kPerPc = 100;
constexpr int kAnswers = 20;
constexpr int kOverviewAttempts = 100000;

// The same k gives the same attempt every time, uuid included, since a version 5 uuid is a hash of
// its name. With k = 47: host pc-17, 47 % 21 = 5 correct, score 7.5, grade 2.5. These totals come
// from k, not from the answers added below.
ResultsAttempt attemptOf(int k) {
    ResultsAttempt a;
    a.uuid = QUuid::createUuidV5(QUuid(), QByteArray::number(k)).toString(QUuid::WithoutBraces);
    a.host = QStringLiteral("pc-%1").arg(k % kPcs, 2, 10, QChar(u'0'));
    a.className = QStringLiteral("3B");
    a.testName = QStringLiteral("STORIA");
    a.exerciseDate = QStringLiteral("161226");
    // Six padded digits make the text sort in the order of k, as long as k stays below 1,000,000.
    a.recordedAt = QStringLiteral("2026-12-16T09:00:00.%1Z").arg(k, 6, 10, QChar(u'0'));
    a.student = QStringLiteral("Allievo numero %1").arg(k);
    a.questionCount = kAnswers;
    a.correctCount = k % (kAnswers + 1);
    a.score = a.correctCount * 1.5;
    a.grade = a.correctCount / 2.0;
    a.maxScore = kAnswers;
    for (int i = 1; i <= kAnswers; ++i) {
        // Steps of 3 modulo 40 do not repeat within 20 answers, so an attempt never holds a
        // question twice. With k = 1, the first answer gets question 10 and the second question
        // 13.
        const int q = (k * 7 + i * 3) % 40;
        a.answers << ResultsAttempt::Answer{
            i,
            QStringLiteral("Domanda %1: in quale anno avvenne l'evento descritto qui?").arg(q),
            QStringLiteral("Risposta %1, anno %2").arg(k % 5 + 1).arg(1800 + k % 5),
            1 + q % 3,
            k % 5 + 1,
            QString::number(1 + q % 5)};
    }
    return a;
}

// The server for the whole run, with the tables made.
PgServer& server() {
    static PgServer s;
    // Runs once, after s is built, because the lambda uses it. Its connection closes with the
    // lambda, and each benchmark opens its own.
    static const bool made = [] {
        if (!s.problem().isEmpty())
            return false;
        ResultsDatabase db;
        QString why;
        return db.openServer(s.address(), &why);
    }();
    (void)made;
    return s;
}

bool exec(const QString& connection, const QString& sql) {
    // The false keeps Qt from opening the connection here: it must already be open, through the
    // ResultsDatabase that owns the name. Qt also wants a connection used in the thread that made
    // it.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    return q.exec(sql);
}

// Wraps the text in quotes and doubles those inside, so say "x" becomes """x""" after the word.
// Without it the comma in "Risposta 1, anno 1800" would split the field in two.
QString csvField(const QString& s) {
    QString quoted = s;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

// The attempts as CSV files the server reads with COPY: a folder anyone may
// read, since the server may run as another user.
class CopyFiles {
public:
    explicit CopyFiles(const QList<ResultsAttempt>& attempts) {
        m_dir.setAutoRemove(true);
        // QTemporaryDir makes its folder for the owner only. The execute bits matter as much as
        // the read bits: without them another user cannot reach the files inside.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther |
                                                QFile::ReadGroup | QFile::ExeGroup);
        QByteArray attemptRows, answerRows;
        for (const ResultsAttempt& a : attempts) {
            // The fields follow the column list in copyInto, so the two must change together. Only
            // the student's name is quoted, as the other fields are built without commas or
            // quotes. The score and grade are multiples of a half up to 30, which QString::number
            // writes exactly.
            attemptRows += QStringList{a.uuid,
                                       a.host,
                                       a.className,
                                       a.testName,
                                       a.exerciseDate,
                                       a.recordedAt,
                                       csvField(a.student),
                                       QString::number(a.questionCount),
                                       QString::number(a.correctCount),
                                       QString::number(*a.score),
                                       QString::number(*a.grade),
                                       QString::number(a.maxScore)}
                               .join(u',')
                               .toUtf8() +
                           '\n';
            // The attempt's uuid opens each answer row and is what the overview's join matches on.
            for (const ResultsAttempt::Answer& x : a.answers)
                answerRows += QStringList{a.uuid,
                                          QString::number(x.position),
                                          csvField(x.questionText),
                                          csvField(x.answerText),
                                          QString::number(x.weight),
                                          QString::number(x.given),
                                          x.correct}
                                  .join(u',')
                                  .toUtf8() +
                              '\n';
        }
        write(QStringLiteral("attempt.csv"), attemptRows);
        write(QStringLiteral("answer.csv"), answerRows);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        // Closing writes out what QFile still buffers, so the server finds the whole file when it
        // runs COPY.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                         QFile::ReadGroup);
    }
    // An absolute template keeps the folder in /tmp even if TMPDIR points into a place the
    // server's user cannot enter.
    QTemporaryDir m_dir{QStringLiteral("/tmp/verifex-bench-XXXXXX")};
};

// The server process itself opens these paths, so it must run on this machine and the role must be
// allowed to read server files. The attempts go in first, and the answers only if that worked. The
// second COPY names no columns, so the answer file must follow the table's own order.
bool copyInto(const QString& connection, const CopyFiles& files) {
    return exec(connection, QStringLiteral("COPY attempt (uuid, host, class_name, test_name, "
                                           "exercise_date, recorded_at, student, question_count, "
                                           "correct_count, score, grade, max_score) FROM '%1' "
                                           "WITH (FORMAT csv)")
                                .arg(files.path(QStringLiteral("attempt.csv")))) &&
           exec(connection, QStringLiteral("COPY answer FROM '%1' WITH (FORMAT csv)")
                                .arg(files.path(QStringLiteral("answer.csv"))));
}

bool emptyTables(const QString& connection) {
    // One statement for all three, since PostgreSQL refuses to truncate a table that another
    // refers to unless both are named together.
    return exec(connection, QStringLiteral("TRUNCATE answer, unsent, attempt"));
}

void BM_SendFromThirtyPcs(benchmark::State& bench) {
    if (!server().problem().isEmpty()) {
        bench.SkipWithError(server().problem().toStdString().c_str());
        return;
    }
    QList<QList<ResultsAttempt>> perPc(kPcs);
    QList<ResultsAttempt> all;
    for (int k = 0; k < kPcs * kPerPc; ++k) {
        // Deals the attempts out in turn: PC 0 gets 0, 30, 60 and so on, 100 in all. The host name
        // uses the same remainder, so each thread sends under one host.
        perPc[k % kPcs] << attemptOf(k);
        all << perPc[k % kPcs].last();
    }
    const CopyFiles files(all);
    ResultsDatabase admin;
    QString why;
    if (!admin.openServer(server().address(), &why)) {
        bench.SkipWithError(why.toStdString().c_str());
        return;
    }
    double sent = 0, copied = 0;
    int failures = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        // Every round sends the same uuids, so the tables are emptied before the sending and again
        // before the COPY. Either one would otherwise meet the rows of the step before.
        emptyTables(admin.connectionName());
        bench.ResumeTiming();
        // The time takes in starting the threads, opening 30 connections and waiting for the last
        // PC to finish.
        sent += seconds([&] {
            std::vector<std::thread> pcs;
            // Atomic because all the threads add to it. The plain failures counter is touched only
            // after the joins.
            std::atomic_int failed = 0;
            for (int pc = 0; pc < kPcs; ++pc)
                pcs.emplace_back([&, pc] {
                    // Made inside the thread, since a Qt database connection belongs to the thread
                    // that created it. The captured pc is a copy, as the loop goes on changing its
                    // own.
                    ResultsDatabase db;
                    QString problem;
                    if (!db.openServer(server().address(), &problem)) {
                        // A PC that cannot connect counts as one failure and sends nothing. That
                        // is enough to void the run, as a single failure on either side does.
                        ++failed;
                        return;
                    }
                    for (const ResultsAttempt& a : perPc[pc])
                        failed += !db.insert(a, &problem);
                });
            for (std::thread& t : pcs)
                t.join();
            failures += failed;
        });
        bench.PauseTiming();
        emptyTables(admin.connectionName());
        bench.ResumeTiming();
        copied += seconds([&] { failures += !copyInto(admin.connectionName(), files); });
    }
    if (failures)
        bench.SkipWithError("some attempts did not go in");
    // The sums cover all rounds. With two rounds and 12 seconds of sending, the rate is 3,000 x 2
    // / 12 = 500 attempts per second.
    const double n = double(bench.iterations());
    bench.counters["attempts_per_second"] = kPcs * kPerPc * n / sent;
    bench.counters["copy_seconds"] = copied / n;
    bench.counters["ratio"] = sent / copied;
}

// Resets the peak resident size of the process to what it is now.
void resetPeak() {
    // If the file cannot be opened the old peak stands, and VmHWM still shows the highest point
    // since the last reset.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
// A size from /proc/self/status, in MB: VmHWM the peak, VmRSS now.
double statusMb(const QByteArray& key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   204800 kB" loses its key and padding, and its first word, 204800,
    // becomes 200 MB. A key that is not found gives 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The same rows the overview reads, stepped through and dropped.
qint64 bareSelect(const QString& connection) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // Set before the query runs, it frees the driver from keeping rows for stepping back, which
    // would add memory work to the baseline.
    q.setForwardOnly(true);
    q.exec(QStringLiteral(
        "SELECT a.uuid, a.host, a.class_name, a.test_name, a.exercise_date, a.recorded_at, "
        "a.student, a.question_count, a.correct_count, a.score, a.grade, a.max_score, "
        "w.position, w.question_text, w.answer_text, w.weight, w.given_answer, w.correct_answer "
        "FROM attempt a LEFT JOIN answer w ON w.attempt_uuid = a.uuid WHERE a.class_name = ? "
        "AND a.test_name = ? ORDER BY a.recorded_at NULLS FIRST, a.uuid, w.position"));
    q.prepare(q.lastQuery());
    // Bound by position: the class first, then the test, the same values as the overview's filter.
    q.addBindValue(QStringLiteral("3B"));
    q.addBindValue(QStringLiteral("STORIA"));
    q.exec();
    qint64 rows = 0;
    while (q.next()) {
        // Columns count from 0: twelve from attempt, then the position, so 13 is the question's
        // text. Reading it makes the driver hand over a real value for each row.
        benchmark::DoNotOptimize(q.value(13));
        ++rows;
    }
    return rows;
}

// Shared by both databases, which must hold exactly the kOverviewAttempts attempts of class 3B and
// test STORIA when it is called.
void overview(benchmark::State& bench, ResultsDatabase& db) {
    const ResultsDatabase::Filter filter{QStringLiteral("3B"), QStringLiteral("STORIA"), {}, {}};
    double report = 0, bare = 0, peak = 0;
    qint64 students = 0;
    for (auto _ : bench) {
        // What earlier work freed goes back, so growth shows as growth.
        malloc_trim(0);
        // Taken before the peak is reset, so the difference below is growth over this point: 150
        // MB before and a peak of 410 MB give 260.
        const double before = statusMb("VmRSS");
        resetPeak();
        report += seconds([&] {
            const ClassReport r = ClassReport::fromDatabase(db, filter);
            students = r.students.size();
        });
        // Read before the bare SELECT, whose memory must not count. The report is already gone by
        // now, but the peak still includes it. The server is another process, so its memory is not
        // in the figure.
        peak = std::max(peak, statusMb("VmHWM") - before);
        bare += seconds([&] { benchmark::DoNotOptimize(bareSelect(db.connectionName())); });
    }
    if (students != kOverviewAttempts)
        bench.SkipWithError("the overview did not read every attempt");
    bench.counters["attempts"] = double(students);
    bench.counters["peak_mb"] = peak;
    bench.counters["ratio"] = report / bare;
}

void BM_OverviewFromPostgreSQL(benchmark::State& bench) {
    if (!server().problem().isEmpty()) {
        bench.SkipWithError(server().problem().toStdString().c_str());
        return;
    }
    ResultsDatabase db;
    QString why;
    if (!db.openServer(server().address(), &why)) {
        bench.SkipWithError(why.toStdString().c_str());
        return;
    }
    QList<ResultsAttempt> all;
    for (int k = 0; k < kOverviewAttempts; ++k)
        all << attemptOf(k);
    {
        // The block ends the life of the CSV files once the server has read them, and the list is
        // cleared as soon as they are written. Neither is then held while the overview's memory is
        // measured.
        const CopyFiles files(all);
        all.clear();
        // Rows left by BM_SendFromThirtyPcs have the same class and test, and would be read as
        // part of the overview.
        emptyTables(db.connectionName());
        // A failed copy comes to light in overview(), where the number of students falls short.
        copyInto(db.connectionName(), files);
        // Gives the planner fresh statistics after the bulk load, so that it does not choose the
        // join's plan from those of an empty table.
        exec(db.connectionName(), QStringLiteral("ANALYZE"));
    }
    overview(bench, db);
}

void BM_OverviewFromSQLite(benchmark::State& bench) {
    // Declared before the database, so it is destroyed after it and the folder outlives the file's
    // use.
    QTemporaryDir dir;
    ResultsDatabase db;
    QString why;
    if (!db.openLocal(dir.filePath(QStringLiteral("risultati.db")), &why)) {
        bench.SkipWithError(why.toStdString().c_str());
        return;
    }
    QSqlDatabase sql = QSqlDatabase::database(db.connectionName(), false);
    // Filled in one transaction: the program's one per attempt would take minutes.
    exec(db.connectionName(), QStringLiteral("PRAGMA synchronous=OFF"));
    sql.transaction();
    QSqlQuery a(sql), w(sql);
    // No columns are named, so the values bound below must follow the tables' own order: twelve
    // for an attempt, seven for an answer.
    a.prepare(QStringLiteral("INSERT INTO attempt VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    w.prepare(QStringLiteral("INSERT INTO answer VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int k = 0; k < kOverviewAttempts; ++k) {
        const ResultsAttempt t = attemptOf(k);
        for (const QVariant& v :
             {QVariant(t.uuid), QVariant(t.host), QVariant(t.className), QVariant(t.testName),
              QVariant(t.exerciseDate), QVariant(t.recordedAt), QVariant(t.student),
              QVariant(t.questionCount), QVariant(t.correctCount), QVariant(*t.score),
              QVariant(*t.grade), QVariant(t.maxScore)})
            a.addBindValue(v);
        // After each exec, binding starts again at the first placeholder, so the one prepared
        // statement serves all 100,000 attempts.
        a.exec();
        for (const ResultsAttempt::Answer& x : t.answers) {
            for (const QVariant& v : {QVariant(t.uuid), QVariant(x.position),
                                      QVariant(x.questionText), QVariant(x.answerText),
                                      QVariant(x.weight), QVariant(x.given), QVariant(x.correct)})
                w.addBindValue(v);
            w.exec();
        }
    }
    sql.commit();
    exec(db.connectionName(), QStringLiteral("ANALYZE"));
    overview(bench, db);
}

} // namespace

// Real time, because the work happens in other threads and in the server, which this thread's CPU
// time would miss. The count is fixed at two, so the library does not repeat such long rounds to
// settle its figures.
BENCHMARK(BM_SendFromThirtyPcs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OverviewFromPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OverviewFromSQLite)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) {
    // Must exist before the first connection, as Qt finds its SQL driver plugins through the
    // application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
