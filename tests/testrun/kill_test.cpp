// A test killed (SIGKILL) at any moment and the program started again: the
// test is resumed or recorded from its journal, and the results file ends
// with exactly the record a run never killed makes, once.

#include "classroom.h"

#include "testrun/interruptedtests.h"
#include "testrun/ui/resumeoffer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

constexpr const char* kChildTest = "KillChild.DISABLED_SitsResumesOrFinishes";
constexpr const char* kFolderVariable = "VERIFEX_KILL_HOME";
constexpr int kQuestions = 5;
const QString kStudent = QStringLiteral("Bruno Kill");

// Each question's answer by its position: some right (2), some wrong.
int answerFor(int position) { return 1 + position % 3; }

void say(const char* what) {
    std::printf("VERIFEX-KILL: %s\n", what);
    std::fflush(stdout);
}

// The student answers questions from the one on screen to the last, slowly
// enough for a kill to fall anywhere.
void answerUntilTheEnd(Classroom& room, Student& student, int count) {
    for (int i = 0; i < count; ++i)
        student.then([&room](QWidget* w) {
            QThread::msleep(QRandomGenerator::global()->bounded(25));
            act::choose(answerFor(room.state().CurrentQuestion))(w);
        });
}

} // namespace

// Run by the test below in a child process, on the folder it names: sits the
// test, or resumes or records the one a kill stopped, or, when the record is
// there, does nothing.
TEST(KillChild, DISABLED_SitsResumesOrFinishes) {
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by KillTest only";
    Classroom room(folder);
    room.options({kWriteResults});
    const QString word = QString::fromLatin1(Classroom::kUnlockWord);

    const InterruptedTests::Scan scan = InterruptedTests::find(room.home.home());
    ASSERT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
    ASSERT_TRUE(scan.unreadable.isEmpty()) << scan.unreadable.first().error.toStdString();
    if (!scan.entries.isEmpty()) {
        ASSERT_EQ(scan.entries.size(), 1);
        const InterruptedTests::Entry& e = scan.entries.first();
        Student student(room);
        if (e.resumable())
            answerUntilTheEnd(room, student, kQuestions - e.journal.nextPosition() + 1);
        room.ui().inputs = {word, word};
        room.ui().answers = {true};
        student.arm();
        say(ResumeOffer::offer(room.app()) ? "resumed" : "recorded");
        return;
    }
    if (room.home.read("TEST/STORIA.RST").contains(kStudent.toUtf8())) {
        say("done");
        return;
    }
    setUp(room, QStringLiteral("STORIA"), QString());
    room.student(kStudent);
    Student student(room);
    answerUntilTheEnd(room, student, kQuestions);
    student.sit();
    say("sat");
}

namespace {

struct ChildRun {
    QString said; // the child's last word
    bool finished = false;
    qint64 ms = 0;
};

// Starts the child on folder; kills it after killAfterMs unless negative.
ChildRun runChild(const QString& folder, int killAfterMs) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFolderVariable), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=") + QString::fromLatin1(kChildTest)});
    ChildRun run;
    if (!child.waitForStarted(30000)) {
        ADD_FAILURE() << "the child did not start";
        return run;
    }
    if (killAfterMs >= 0 && !child.waitForFinished(killAfterMs)) {
        child.kill(); // SIGKILL
        child.waitForFinished(30000);
        return run;
    }
    if (killAfterMs < 0 && !child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(30000);
        ADD_FAILURE() << "the child hung";
        return run;
    }
    run.ms = clock.elapsed();
    const QString out = QString::fromUtf8(child.readAll());
    run.finished = child.exitStatus() == QProcess::NormalExit;
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    const qsizetype at = out.lastIndexOf(QStringLiteral("VERIFEX-KILL: "));
    if (at >= 0)
        run.said = out.mid(at + 14).section(u'\n', 0, 0).trimmed();
    return run;
}

// A program folder with the bank and the unlock word.
void prepare(const QString& folder) {
    Classroom room(folder);
    room.home.write("TEST/STORIA.XLS", bankFile(kQuestions));
}

QByteArray recordsOf(const QString& folder) {
    QFile f(folder + QStringLiteral("/TEST/STORIA.RST"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList journalsIn(const QString& folder) {
    return QDir(TestJournal::folder(folder + u'/'))
        .entryList({QStringLiteral("*.journal")}, QDir::Files);
}

} // namespace

TEST(KillTest, WhereverTheTestIsKilledItsRecordIsWrittenOnceAsIfNeverKilled) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());

    // The record of the test never killed.
    const QString reference = base.filePath(QStringLiteral("reference"));
    prepare(reference);
    const ChildRun whole = runChild(reference, -1);
    ASSERT_EQ(whole.said, "sat");
    const QByteArray expected = recordsOf(reference);
    ASSERT_TRUE(expected.contains(kStudent.toUtf8()));
    EXPECT_TRUE(journalsIn(reference).isEmpty());

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    constexpr int kTrials = 20;
    for (int trial = 0; trial < kTrials; ++trial) {
        const QString folder = base.filePath(QStringLiteral("kill%1").arg(trial));
        prepare(folder);
        // One to three kills, each at a moment of a whole run, the later
        // ones also while resuming.
        const int kills = 1 + int(random.bounded(3));
        std::vector<int> moments;
        for (int k = 0; k < kills; ++k) {
            moments.push_back(int(random.bounded(quint32(whole.ms + 1))));
            runChild(folder, moments.back());
        }
        SCOPED_TRACE("trial " + std::to_string(trial) + ", killed after " +
                     std::to_string(moments.front()) + " ms");
        const ChildRun last = runChild(folder, -1);
        EXPECT_TRUE(last.finished);
        const ChildRun again = runChild(folder, -1);
        EXPECT_EQ(again.said, "done") << "after " << last.said.toStdString();
        EXPECT_EQ(recordsOf(folder), expected) << "after " << last.said.toStdString();
        EXPECT_TRUE(journalsIn(folder).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/TEST/RIS/Bruno Kill.xls")));
    }
}
