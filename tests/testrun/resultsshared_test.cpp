#include "app/sharedstate.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsreader.h"
#include "testrun/resultsstream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 20;

// One program of the classroom: kRounds tests of long records, the results
// window read in between (the stream is closed, the next append reopens and
// looks at the file's tail).
bool runTests(const QString& dir, const QString& who) {
    auto s = std::make_unique<SharedState>();
    s->TestDir = dir + u'/';
    s->TestName = QStringLiteral("STORIA");
    s->ClassName = QStringLiteral("3B");
    s->ExerciseDate = QStringLiteral("141203");
    s->WriteResults = 1;
    const int n = 200;
    s->QuestionCount = qint16(n);
    for (int i = 1; i <= n; ++i) {
        s->QuestionText[i] = QStringLiteral("Domanda %1 ").arg(i).repeated(12);
        s->AnswerText[i][1] = QStringLiteral("Risposta lunga ").repeated(8);
        s->QuestionWeight[i] = 1;
        s->GivenAnswer[i] = 1;
        s->CorrectAnswer[i] = NumText::int16(1);
    }
    s->CorrectCount = qint16(n);
    s->Score = NumText::number(n);
    s->Grade = NumText::number(10);
    s->MaxScore = NumText::int16(qint16(n));
    ResultsStream stream;
    bool ok = true;
    for (int round = 1; round <= kRounds; ++round) {
        s->StudentName = QStringLiteral("%1 %2").arg(who).arg(round);
        ok = ResultsFile::appendRecord(stream, *s) && ok;
        if (round % 2)
            stream.close();
    }
    return ok;
}

} // namespace

// Several PCs point at one shared folder: a program reopening the file saw
// another's record half-written, took it for damage and cut it off, and two
// programs finding no file both wrote the header.
TEST(ResultsShared, TwoProgramsAppendingToOneFileLoseNothing) {
    QTemporaryDir dir;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        ::close(go[1]);
        const bool ok = ::read(go[0], &c, 1) == 1 && runTests(dir.path(), QStringLiteral("B"));
        ::_exit(ok ? 0 : 1);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    ::close(go[1]);
    const bool mine = runTests(dir.path(), QStringLiteral("A"));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(mine);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"STORIA.RST"});
    auto reader = ResultsReader::fromFile(dir.filePath("STORIA.RST"), ResultsReader::Mode::Strict);
    ASSERT_TRUE(reader);
    ResultsReader::Header header;
    ASSERT_TRUE(reader->readHeader(header));
    EXPECT_EQ(header.testName, "STORIA");
    QSet<QString> students;
    ResultsReader::Record record;
    while (reader->next(record) == ResultsReader::Next::Record)
        students.insert(record.student);
    EXPECT_EQ(reader->problem(), "");
    EXPECT_EQ(reader->recordsRead(), 2 * kRounds);
    EXPECT_EQ(students.size(), 2 * kRounds);
}

// Another program holding the file too long: nothing written, and the
// teacher hears why.
TEST(ResultsShared, AFileHeldByAnotherProgramIsNamed) {
    QTemporaryDir dir;
    auto s = std::make_unique<SharedState>();
    s->TestDir = dir.path() + u'/';
    s->TestName = QStringLiteral("STORIA");
    s->WriteResults = 1;
    ResultsStream stream;
    stream.setLockWait(200);
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    QFile other(dir.filePath("STORIA.RST"));
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    QString why;
    FileLock held = FileLock::acquire(other.handle(), other.fileName(), &why, 100);
    ASSERT_TRUE(held.held());
    const qint64 before = other.size();
    s->StudentName = QStringLiteral("Rossi");
    EXPECT_FALSE(ResultsFile::appendRecord(stream, *s, nullptr, &why));
    EXPECT_TRUE(why.contains("in uso")) << why.toStdString();
    EXPECT_EQ(QFileInfo(other.fileName()).size(), before);
    held.release();
    EXPECT_TRUE(ResultsFile::appendRecord(stream, *s));
}
