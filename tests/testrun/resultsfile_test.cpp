#include "app/sharedstate.h"
#include "core/textfile.h"
#include "failingsync.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsreader.h"
#include "testrun/resultsstream.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <vector>

namespace {

using Status = ResultsFile::ReadOutcome::Status;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int lineCount(const QByteArray& bytes) { return int(bytes.count("\r\n")); }

// A temporary bank folder and a state set up on it, with results on.
class ResultsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        s = std::make_unique<SharedState>();
        s->TestDir = dir.path() + u'/';
        s->TestName = QStringLiteral("STORIA");
        s->ClassName = QStringLiteral("3B");
        s->ExerciseDate = QStringLiteral("141203");
        s->WriteResults = 1;
    }

    QString file(const QString& name = QStringLiteral("STORIA.RST")) const {
        return dir.path() + u'/' + name;
    }

    // A finished test of n questions; question i chose answer (i % 3) + 1.
    void finishTest(const QString& student, int n) {
        s->StudentName = student;
        s->QuestionCount = qint16(n);
        s->CorrectCount = 0;
        for (int i = 1; i <= n; ++i) {
            s->QuestionText[i] = QStringLiteral("Domanda %1 di %2").arg(i).arg(student);
            for (int a = 1; a <= 5; ++a)
                s->AnswerText[i][a] = QStringLiteral("Risposta %1.%2").arg(i).arg(a);
            s->QuestionWeight[i] = qint16(1 + i % 2);
            s->GivenAnswer[i] = qint16(i % 3 + 1);
            s->CorrectAnswer[i] = NumText::int16(2);
            s->CorrectCount += s->GivenAnswer[i] == 2;
        }
        s->Score = NumText::number(s->CorrectCount);
        s->MaxScore = NumText::int16(qint16(n + n / 2));
        s->Grade = NumText::number(n ? 10.0 * s->CorrectCount / n : 0);
    }

    ResultsFile::ReadOutcome read(const QString& name, double index) {
        s->ResultsFile = NumText::text(name);
        s->ResultIndex = NumText::number(index);
        return ResultsFile::LeggeAllievo(stream, *s);
    }

    QTemporaryDir dir;
    std::unique_ptr<SharedState> s;
    ResultsStream stream;
};

TEST_F(ResultsFileTest, HeaderReplacesAnEarlierFileAndStaysOpen) {
    writeAll(file(), "old records\r\n");
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.path(), file());
    EXPECT_EQ(readAll(file()), QByteArray("3B\r\n\r\n141203\r\nSTORIA\r\n"));

    s->TestDir = dir.path() + QStringLiteral("/missing/");
    EXPECT_FALSE(ResultsFile::start(stream, *s));
    EXPECT_FALSE(stream.isOpen());
}

TEST_F(ResultsFileTest, RecordBytesFollowTheFixedLayout) {
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    s->StudentName = QStringLiteral("Rossi Mario");
    s->QuestionCount = 4;
    s->CorrectCount = 1;
    s->Score = NumText::number(0.5);
    s->Grade = NumText::number(-2.5);
    s->MaxScore = NumText::int16(20);
    // Multiple choice, answered.
    s->QuestionText[1] = QStringLiteral("Chi scoprì l'America?");
    s->AnswerText[1][2] = QStringLiteral("Colombo, nel 1492");
    s->QuestionWeight[1] = 1;
    s->GivenAnswer[1] = 2;
    s->CorrectAnswer[1] = NumText::int16(2);
    // Open question never reached: the bank's text stands.
    s->QuestionText[2] = QStringLiteral("Capitale d'Italia");
    s->QuestionWeight[2] = 3;
    s->GivenAnswer[2] = 0;
    s->CorrectAnswer[2] = NumText::text(QStringLiteral(" Roma "));
    // An out-of-range number left in the answer box: no answer text to name.
    s->QuestionText[3] = QStringLiteral("Terza");
    s->AnswerText[3][5] = QStringLiteral("non usata");
    s->QuestionWeight[3] = 16;
    s->GivenAnswer[3] = 15;
    s->CorrectAnswer[3] = NumText::text(QStringLiteral("4"));
    // A text with a line break cannot split into two fields.
    s->QuestionText[4] = QStringLiteral("riga uno\r\nriga due");
    s->QuestionWeight[4] = -1;
    s->GivenAnswer[4] = -1;
    s->CorrectAnswer[4] = NumText();
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));

    const QByteArray expected =
        "3B\r\n\r\n141203\r\nSTORIA\r\n"
        "Rossi Mario\r\n 4 \r\n 1 \r\n.5\r\n-2.5\r\n 20 \r\n"
        "Chi scopr\xC3\xAC l'America?\r\nColombo, nel 1492\r\n 1 \r\n 2 \r\n 2 \r\n"
        "Capitale d'Italia\r\n\r\n 3 \r\n 0 \r\n Roma \r\n"
        "Terza\r\n\r\n 16 \r\n 15 \r\n4\r\n"
        "riga uno riga due\r\n\r\n-1 \r\n-1 \r\n\r\n";
    EXPECT_EQ(readAll(file()), expected);
}

TEST_F(ResultsFileTest, ScoreAndGradeTakeTheShortestExactForm) {
    const struct {
        NumText value;
        QString line;
    } cases[] = {
        {NumText(), ""},
        {NumText::number(12), "12"},
        {NumText::number(12.5), "12.5"},
        {NumText::number(-1.5), "-1.5"},
        {NumText::number(-0.5), "-.5"},
        {NumText::number(0), "0"},
        {NumText::number(6.7), "6.7"},
        {NumText::number(100000), "100000"},
        {NumText::number(0.1 + 0.2), ".30000000000000004"},
        {NumText::text("7.5"), "7.5"},
    };
    s->QuestionCount = 0;
    for (const auto& c : cases) {
        s->Score = c.value;
        EXPECT_EQ(ResultsFile::recordLines(*s).at(3), c.line) << c.line.toStdString();
    }
}

TEST_F(ResultsFileTest, RecordReadBackGivesTheSameState) {
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    finishTest(QStringLiteral("Bianchi, \"Gigi\""), 3);
    s->QuestionText[2] = QStringLiteral("  Una \"citazione\", con virgole  ");
    s->AnswerText[2][s->GivenAnswer[2]] = QStringLiteral("  sì, no  ");
    s->CorrectAnswer[3] = NumText::text(QStringLiteral("Roma"));
    s->Score = NumText::number(-0.5);
    s->Grade = NumText();
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    const SharedState written = *s;

    auto fresh = std::make_unique<SharedState>();
    fresh->TestDir = s->TestDir;
    fresh->TestName = QStringLiteral("STORIA");
    fresh->WriteResults = 1;
    fresh->Grade = NumText::number(9);
    const auto outcome = ResultsFile::LeggeAllievo(stream, *fresh);
    EXPECT_EQ(outcome.status, Status::Read);
    EXPECT_EQ(outcome.record, 1);
    EXPECT_FALSE(outcome.damaged);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(fresh->ResultsFile.toText(), "STORIA");
    EXPECT_EQ(fresh->ResultIndex.toDouble(), 1);

    EXPECT_EQ(fresh->ClassName, written.ClassName);
    EXPECT_EQ(fresh->ExerciseDate, written.ExerciseDate);
    EXPECT_EQ(fresh->TestName, written.TestName);
    EXPECT_EQ(fresh->StudentName, written.StudentName);
    EXPECT_EQ(fresh->QuestionCount, written.QuestionCount);
    EXPECT_EQ(fresh->CorrectCount, written.CorrectCount);
    EXPECT_TRUE(fresh->Score == written.Score);
    EXPECT_TRUE(fresh->Grade.isEmpty());
    EXPECT_TRUE(fresh->MaxScore == written.MaxScore);
    for (int i = 1; i <= 3; ++i) {
        const int g = written.GivenAnswer[i];
        EXPECT_EQ(fresh->QuestionText[i], written.QuestionText[i]) << i;
        EXPECT_EQ(fresh->AnswerText[i][g], written.AnswerText[i][g]) << i;
        EXPECT_EQ(fresh->QuestionWeight[i], written.QuestionWeight[i]) << i;
        EXPECT_EQ(fresh->GivenAnswer[i], g) << i;
        EXPECT_TRUE(fresh->CorrectAnswer[i] == written.CorrectAnswer[i]) << i;
    }
    EXPECT_TRUE(fresh->CorrectAnswer[1].isNumber());
    EXPECT_EQ(fresh->CorrectAnswer[3].toText(), "Roma");
}

TEST_F(ResultsFileTest, TwentyQuestionsMakeARecordOf106Lines) {
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    finishTest(QStringLiteral("Verdi Anna"), 20);
    EXPECT_EQ(ResultsFile::recordLines(*s).size(), 106);
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_EQ(lineCount(readAll(file())), 4 + 106);
}

TEST_F(ResultsFileTest, RecordNIsReadOverTheOnesBefore) {
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    const QStringList students{"Primo", "Secondo", "Terzo"};
    const int sizes[] = {5, 2, 3};
    for (int k = 0; k < 3; ++k) {
        finishTest(students[k], sizes[k]);
        ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    }
    const struct {
        double index;
        int record;
        qint16 asked;
    } cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {5, 3, 5}, {0, 1, 1}, {-2, 1, 1}, {NAN, 1, 1}};
    for (const auto& c : cases) {
        s->StudentName.clear();
        const auto outcome = read(QStringLiteral("STORIA"), c.index);
        EXPECT_EQ(outcome.record, c.record) << c.index;
        EXPECT_EQ(outcome.asked, c.asked) << c.index;
        EXPECT_EQ(outcome.ranOut(), c.record < c.asked) << c.index;
        EXPECT_EQ(s->StudentName, students[c.record - 1]) << c.index;
        EXPECT_EQ(s->QuestionCount, sizes[c.record - 1]) << c.index;
        EXPECT_EQ(s->QuestionText[1], "Domanda 1 di " + students[c.record - 1]) << c.index;
        EXPECT_EQ(s->ResultIndex.toDouble(), c.index >= 1 ? c.index : 1.0) << c.index;
    }
}

TEST_F(ResultsFileTest, MissingFileOrResultsOffLeaveTheState) {
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    s->StudentName = QStringLiteral("Rossi");

    auto outcome = read(QStringLiteral("NESSUNO"), 1);
    EXPECT_EQ(outcome.status, Status::Missing);
    EXPECT_FALSE(outcome.recordRead());
    EXPECT_EQ(s->StudentName, "Rossi");
    EXPECT_EQ(s->ClassName, "3B");
    EXPECT_FALSE(stream.isOpen()) << "the reader closes the stream";

    // Results off: only the two hand-over values change; the stream stays.
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    finishTest(QStringLiteral("Altro"), 2);
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    s->StudentName = QStringLiteral("Rossi");
    s->WriteResults = 0;
    s->ResultsFile = NumText();
    s->ResultIndex = NumText::int16(-3);
    outcome = ResultsFile::LeggeAllievo(stream, *s);
    EXPECT_EQ(outcome.status, Status::Skipped);
    EXPECT_EQ(s->StudentName, "Rossi");
    EXPECT_EQ(s->ResultsFile.toText(), "STORIA");
    EXPECT_EQ(s->ResultIndex.toDouble(), 1);
    EXPECT_TRUE(stream.isOpen());
}

TEST_F(ResultsFileTest, ReaderToleratesHandWrittenFiles) {
    // Windows-1252, LF line ends, both forms of a half, blank-padded names,
    // an empty grade line, a question text starting with blanks.
    writeAll(file("vecchio.rst"),
             "  4A\n\n 010203\n  VECCHIO\n"
             "   Neri Luca\n2\n 1 \n0.5\n\n 2\n"
             "  Perch\xE9 il cielo \xE8 blu?\n la luce \n1\n 1 \n 1 \n"
             "Seconda\n\n 1\n0\n Parigi\n"
             "Rossi\n 1 \n 1 \n.5\n  5.5 \n 1 \nUnica\n  a  \n 1 \n 1 \n 1 \n");
    s->Grade = NumText::number(8);
    const auto outcome = read(QStringLiteral("VECCHIO"), 1);
    EXPECT_EQ(outcome.record, 1);
    EXPECT_EQ(s->ClassName, "4A");
    EXPECT_EQ(s->ExerciseDate, "010203");
    EXPECT_EQ(s->TestName, "VECCHIO");
    EXPECT_EQ(s->StudentName, "Neri Luca");
    EXPECT_EQ(s->QuestionCount, 2);
    EXPECT_EQ(s->CorrectCount, 1);
    EXPECT_EQ(s->Score.toDouble(), 0.5);
    EXPECT_TRUE(s->Grade.isEmpty());
    EXPECT_EQ(s->MaxScore.toDouble(), 2);
    EXPECT_EQ(s->QuestionText[1], QString::fromUtf8("  Perché il cielo è blu?"));
    EXPECT_EQ(s->AnswerText[1][1], " la luce ");
    EXPECT_EQ(s->CorrectAnswer[2].toText(), " Parigi");
    EXPECT_EQ(s->GivenAnswer[2], 0);

    read(QStringLiteral("VECCHIO"), 2);
    EXPECT_EQ(s->StudentName, "Rossi");
    EXPECT_EQ(s->Score.toDouble(), 0.5);
    EXPECT_EQ(s->Grade.toDouble(), 5.5);
    EXPECT_EQ(s->AnswerText[1][1], "  a  ");
    EXPECT_EQ(s->QuestionText[2], "Seconda") << "slots above the count keep what they held";
}

TEST_F(ResultsFileTest, DamagedRecordLeavesTheLastWholeOne) {
    const QByteArray header = "3B\r\n\r\n141203\r\nSTORIA\r\n";
    const QByteArray good =
        "Primo\r\n 1 \r\n 1 \r\n1\r\n10\r\n 1 \r\nD\r\nR\r\n 1 \r\n 1 \r\n 1 \r\n";
    const struct {
        const char* name;
        QByteArray rest;
    } cases[] = {
        {"cut short", "Secondo\r\n 2 \r\n 0 \r\n0\r\n0\r\n 2 \r\nD\r\nR\r\n 1 \r\n"},
        {"too many questions", "Secondo\r\n 600 \r\n 0 \r\n0\r\n0\r\n 2 \r\n"},
        {"negative count", "Secondo\r\n-1 \r\n 0 \r\n0\r\n0\r\n 2 \r\n"},
        {"given beyond 16 bits",
         "Secondo\r\n 1 \r\n 0 \r\n0\r\n0\r\n 1 \r\nD\r\nR\r\n 1 \r\n 99999 \r\n 1 \r\n"},
        {"header only", ""},
    };
    for (const auto& c : cases) {
        const bool onlyHeader = c.rest.isEmpty();
        writeAll(file(), header + (onlyHeader ? QByteArray() : good + c.rest));
        s->StudentName = QStringLiteral("prima");
        const auto outcome = read(QStringLiteral("STORIA"), 2);
        EXPECT_EQ(outcome.status, Status::Read) << c.name;
        EXPECT_EQ(outcome.record, onlyHeader ? 0 : 1) << c.name;
        EXPECT_EQ(outcome.damaged, !onlyHeader) << c.name;
        EXPECT_EQ(s->StudentName, onlyHeader ? "prima" : "Primo") << c.name;
        if (!onlyHeader) {
            EXPECT_TRUE(outcome.problem.contains("riga")) << c.name;
            EXPECT_EQ(s->QuestionCount, 1) << c.name;
        }
    }

    writeAll(file(), "3B\r\n\r\n");
    s->StudentName = QStringLiteral("prima");
    const auto outcome = read(QStringLiteral("STORIA"), 1);
    EXPECT_TRUE(outcome.damaged);
    EXPECT_EQ(outcome.record, 0);
    EXPECT_EQ(s->StudentName, "prima");
}

TEST_F(ResultsFileTest, UnicodeTextIsReadAndAFileThatIsNoTextIsNamedSo) {
    const QString text = QStringLiteral("3B\r\n\r\n141203\r\nSTORIA\r\nPerché\r\n 1 \r\n 1 "
                                        "\r\n1\r\n10\r\n 1 \r\nD\r\nR\r\n 1 \r\n 1 \r\n 1 \r\n");
    QByteArray utf16("\xFF\xFE");
    for (QChar c : text)
        utf16 += QByteArray(reinterpret_cast<const char*>(&c), 2); // little-endian here
    writeAll(file(), utf16);
    auto outcome = read(QStringLiteral("STORIA"), 1);
    EXPECT_EQ(outcome.record, 1);
    EXPECT_FALSE(outcome.damaged) << outcome.problem.toStdString();
    EXPECT_EQ(s->StudentName, QStringLiteral("Perché"));

    // A workbook saved under the results name: there, but no text.
    writeAll(file(), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
    s->StudentName = QStringLiteral("prima");
    outcome = read(QStringLiteral("STORIA"), 1);
    EXPECT_EQ(outcome.status, Status::Read);
    EXPECT_TRUE(outcome.damaged);
    EXPECT_EQ(outcome.record, 0);
    EXPECT_TRUE(outcome.problem.contains("cartella di lavoro")) << outcome.problem.toStdString();
    EXPECT_EQ(s->StudentName, "prima");
}

TEST_F(ResultsFileTest, AnswerTextIsStoredUnderTheGivenAnswerOnlyWhenItHasASlot) {
    writeAll(file(), "3B\r\n\r\n141203\r\nSTORIA\r\n"
                     "Primo\r\n 2 \r\n 0 \r\n0\r\n0\r\n 2 \r\n"
                     "D1\r\n\r\n 1 \r\n 15 \r\n 1 \r\n"
                     "D2\r\nzero\r\n 1 \r\n 0 \r\n 1 \r\n");
    s->AnswerText[1][1] = QStringLiteral("banca");
    const auto outcome = read(QStringLiteral("STORIA"), 1);
    EXPECT_EQ(outcome.record, 1);
    EXPECT_FALSE(outcome.damaged);
    EXPECT_EQ(s->GivenAnswer[1], 15);
    // No slot holds answer 15, and the record holds no other answer: nothing
    // of the tables before stays beside the record's question.
    EXPECT_TRUE(s->AnswerText[1][1].isEmpty());
    EXPECT_EQ(s->AnswerText[2][0], "zero");
}

TEST_F(ResultsFileTest, ClosedStreamIsReopenedWithoutLosingTheLayout) {
    const QByteArray header = "3B\r\n\r\n141203\r\nSTORIA\r\n";
    auto recordBytes = [&]() {
        QByteArray b;
        for (const QString& l : ResultsFile::recordLines(*s))
            b += l.toUtf8() + "\r\n";
        return b;
    };
    finishTest(QStringLiteral("Primo"), 2);
    const QByteArray first = recordBytes();

    // Closed after the set-up (a bank load, a record read, "&FINE"): appended
    // after the header, which is not written twice.
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    stream.close();
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_TRUE(stream.isOpen());
    finishTest(QStringLiteral("Secondo"), 1);
    const QByteArray second = recordBytes();
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_EQ(readAll(file()), header + first + second);

    // Read back in between, then the next test: still one file, in order.
    read(QStringLiteral("STORIA"), 1);
    EXPECT_FALSE(stream.isOpen());
    finishTest(QStringLiteral("Terzo"), 1);
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_EQ(read(QStringLiteral("STORIA"), 9).record, 3);
    EXPECT_EQ(s->StudentName, "Terzo");

    // No file at all (results were off at the set-up): the header comes first.
    QFile::remove(file());
    stream.close();
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_EQ(readAll(file()), header + recordBytes());

    // The file removed while the stream was open.
    ASSERT_TRUE(stream.isOpen());
    QFile::remove(file());
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_EQ(readAll(file()), header + recordBytes());

    // A file whose last record lacks its last line end: that record may be
    // cut inside the line, so it is moved aside whole; a header without its
    // line end is finished first. Or a file left empty.
    stream.close();
    writeAll(file(), header + first.chopped(2));
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_EQ(readAll(file()), header + recordBytes());
    EXPECT_EQ(readAll(file() + ".frammento"), first.chopped(2));
    stream.close();
    writeAll(file(), header.chopped(2));
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_EQ(readAll(file()), header + recordBytes());
    stream.close();
    writeAll(file(), "");
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
    EXPECT_EQ(readAll(file()), header + recordBytes());

    // Nowhere to write: the caller hears of it.
    stream.close();
    s->TestDir = dir.path() + QStringLiteral("/missing/");
    EXPECT_FALSE(ResultsFile::appendRecord(stream, *s));
}

// A NUL in a name cut the path short: GENERAL.XLS + NUL named the bank itself.
TEST_F(ResultsFileTest, NoControlCharacterReachesAFileName) {
    writeAll(file("GENERAL.XLS"), "banca\r\n");
    for (const QString& name : {QStringLiteral("GENERAL.XLS") + QChar(0),
                                QStringLiteral("GEN\tERALE"), QStringLiteral("GEN\nERALE")}) {
        s->TestName = name;
        const QString path = ResultsFile::path(*s);
        EXPECT_FALSE(std::any_of(path.cbegin(), path.cend(),
                                 [](QChar c) { return c.category() == QChar::Other_Control; }));
        ASSERT_TRUE(ResultsFile::start(stream, *s));
        stream.close();
    }
    EXPECT_EQ(readAll(file("GENERAL.XLS")), "banca\r\n");
    EXPECT_TRUE(QFile::exists(file("GENERAL.XLS_.RST")));

    // A results file whose header names STORIA.XLS + NUL is damaged: its
    // bank name never becomes the state's, so no record lands in the bank.
    writeAll(file("STORIA.XLS"), "banca\r\n");
    writeAll(file("DANNO.RST"), QByteArray("3B\r\n\r\n141203\r\nSTORIA.XLS\0\r\n"
                                           "Primo\r\n 0 \r\n 0 \r\n0\r\n0\r\n 0 \r\n",
                                           55));
    s->TestName = QStringLiteral("STORIA");
    const auto outcome = read(QStringLiteral("DANNO"), 1);
    EXPECT_TRUE(outcome.damaged);
    EXPECT_EQ(outcome.record, 0);
    EXPECT_TRUE(outcome.problem.contains("riga 4")) << outcome.problem.toStdString();
    EXPECT_EQ(s->TestName, "STORIA");
}

// Killed while appending, the program left a record cut short; the next
// test appended after it and every later record was misread.
TEST_F(ResultsFileTest, ARecordCutShortIsMovedAsideBeforeTheNextOne) {
    const QByteArray header = "3B\r\n\r\n141203\r\nSTORIA\r\n";
    const QByteArray good =
        "Primo\r\n 1 \r\n 1 \r\n1\r\n10\r\n 1 \r\nD\r\nR\r\n 1 \r\n 1 \r\n 1 \r\n";
    const QByteArray fragment = "Secondo\r\n 3 \r\n 0 \r\n0\r\n0\r\n 3 \r\nDomanda lu";
    writeAll(file(), header + good + fragment);

    finishTest(QStringLiteral("Terzo"), 2);
    const QByteArray record = textfile::joinLines(ResultsFile::recordLines(*s));
    QString notice;
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s, &notice));
    stream.close();
    EXPECT_EQ(readAll(file()), header + good + record);
    EXPECT_EQ(readAll(file() + ".frammento"), fragment);
    EXPECT_TRUE(notice.contains(file() + ".frammento")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("riga")) << notice.toStdString();

    // The next test finds a whole file: nothing more is moved, nothing said.
    notice.clear();
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s, &notice));
    stream.close();
    EXPECT_EQ(notice, "");
    EXPECT_EQ(readAll(file()), header + good + record + record);
    const auto outcome = read(QStringLiteral("STORIA"), 9);
    EXPECT_FALSE(outcome.damaged) << outcome.problem.toStdString();
    EXPECT_EQ(outcome.record, 3);
    EXPECT_EQ(s->StudentName, "Terzo");

    // A second fragment goes beside the first, never over it.
    writeAll(file(), header + good + fragment);
    ASSERT_TRUE(ResultsFile::appendRecord(stream, *s, &notice));
    stream.close();
    EXPECT_EQ(readAll(file() + ".frammento2"), fragment);
    EXPECT_EQ(readAll(file() + ".frammento"), fragment);
}

// Cut inside the last line of its last record, a file showed that record
// as whole in the results window, and the next test appended after it.
TEST_F(ResultsFileTest, ARecordCutInsideItsLastLineIsNeverShownOrFollowed) {
    const QByteArray header = "3B\r\n\r\n141203\r\nSTORIA\r\n";
    const QByteArray good =
        "Primo\r\n 1 \r\n 1 \r\n1\r\n10\r\n 1 \r\nD\r\nR\r\n 1 \r\n 1 \r\n 1 \r\n";
    const QByteArray last =
        "Secondo\r\n 1 \r\n 1 \r\n1\r\n10\r\n 1 \r\nD\r\nR\r\n 1 \r\n 2 \r\n 2 \r\n";
    for (int cut = 1; cut <= 4; ++cut) {
        QFile::remove(file() + ".frammento");
        writeAll(file(), header + good + good + last.chopped(cut));
        const auto outcome = read(QStringLiteral("STORIA"), 3);
        EXPECT_TRUE(outcome.damaged) << cut;
        EXPECT_EQ(outcome.record, 2) << cut;
        EXPECT_EQ(s->StudentName, "Primo") << cut;

        finishTest(QStringLiteral("Terzo"), 1);
        ASSERT_TRUE(ResultsFile::appendRecord(stream, *s)) << cut;
        stream.close();
        EXPECT_EQ(readAll(file() + ".frammento"), last.chopped(cut)) << cut;
        EXPECT_EQ(readAll(file()),
                  header + good + good + textfile::joinLines(ResultsFile::recordLines(*s)))
            << cut;
    }
}

// A linked TEST folder, or a link in the results file's place, took the
// records (and the cut of a damaged tail) to a file outside the program folder.
TEST_F(ResultsFileTest, NoRecordLeavesTheProgramFolderThroughALink) {
    QTemporaryDir outside;
    const QString home = dir.path() + u'/';
    stream.setHome(home);
    writeAll(outside.filePath("STORIA.RST"), "3B\r\n\r\n141203\r\nSTORIA\r\nmezzo");
    const QByteArray before = readAll(outside.filePath("STORIA.RST"));
    ASSERT_TRUE(QFile::link(outside.path(), file("TEST")));
    ASSERT_TRUE(QFile::link(outside.filePath("STORIA.RST"), file("STORIA.RST")));
    finishTest(QStringLiteral("Rossi"), 1);
    for (const QString& testDir : {home + QStringLiteral("TEST/"), home}) {
        s->TestDir = testDir;
        QString why;
        EXPECT_FALSE(ResultsFile::start(stream, *s, nullptr, &why));
        EXPECT_TRUE(why.contains(testDir + QStringLiteral("STORIA.RST"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("collegamento"))) << why.toStdString();
        why.clear();
        EXPECT_FALSE(ResultsFile::appendRecord(stream, *s, nullptr, &why));
        EXPECT_TRUE(why.contains(QStringLiteral("collegamento"))) << why.toStdString();
    }
    EXPECT_EQ(readAll(outside.filePath("STORIA.RST")), before);
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"STORIA.RST"});
}

// An append looks at the tail of a long file only; a record cut anywhere in
// it, or at any byte of its last line, is still found and moved aside, and
// a whole tail is appended to as it is.
TEST_F(ResultsFileTest, ALongFileIsAppendedToAfterItsTailIsChecked) {
    const QByteArray header = "3B\r\n\r\n141203\r\nSTORIA\r\n";
    QByteArray body;
    for (int k = 0; body.size() < 300 * 1024; ++k) {
        finishTest(QStringLiteral("Allievo %1").arg(k), 1 + k % 7);
        body += textfile::joinLines(ResultsFile::recordLines(*s));
    }
    finishTest(QStringLiteral("Ultimo"), 3);
    const QByteArray last = textfile::joinLines(ResultsFile::recordLines(*s));
    finishTest(QStringLiteral("Nuovo"), 2);
    const QByteArray added = textfile::joinLines(ResultsFile::recordLines(*s));
    // Cut at every line end of the last record, and inside its last line.
    QList<qsizetype> cuts{0, 1, 2, 3, 4};
    for (qsizetype i = last.indexOf("\r\n"); i >= 0; i = last.indexOf("\r\n", i + 1))
        cuts << last.size() - (i + 2);
    for (const qsizetype cut : cuts) {
        QFile::remove(file() + ".frammento");
        writeAll(file(), header + body + last.chopped(cut));
        stream.close();
        QString notice;
        ASSERT_TRUE(ResultsFile::appendRecord(stream, *s, &notice)) << cut;
        stream.close();
        if (cut == 0 || cut == last.size()) {
            EXPECT_EQ(notice, "") << cut;
            EXPECT_EQ(readAll(file()), header + body + last.chopped(cut) + added) << cut;
        } else {
            EXPECT_EQ(readAll(file()), header + body + added) << cut;
            EXPECT_EQ(readAll(file() + ".frammento"), last.chopped(cut)) << cut;
        }
    }
}

// A file created or renamed lives in its folder: without the folder synced,
// a power cut could lose a results file (or a kept one) the program had
// already written to and synced.
TEST_F(ResultsFileTest, EveryNewOrRenamedFileHasItsFolderSynced) {
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    finishTest(QStringLiteral("Rossi"), 1);
    {
        SyncLog log;
        ASSERT_TRUE(ResultsFile::appendRecord(stream, *s)); // a new file
        EXPECT_TRUE(log.paths().contains(folder)) << log.paths().join(u' ').toStdString();
    }
    stream.close();
    {
        SyncLog log;
        QString kept;
        ASSERT_TRUE(ResultsFile::start(stream, *s, &kept)); // the earlier one kept aside
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_GE(log.paths().count(folder), 1) << log.paths().join(u' ').toStdString();
        const qsizetype renamed = log.paths().indexOf(folder);
        // Synced before the new file is written under the old name.
        EXPECT_TRUE(renamed >= 0 &&
                    log.paths().indexOf(QFileInfo(file()).canonicalFilePath()) > renamed)
            << log.paths().join(u' ').toStdString();
    }
}

// Bank names that differ only by what a file name cannot hold appended to
// one file, whose header named only the first: each has a file of its own,
// found again by its name.
TEST_F(ResultsFileTest, NamesThatMakeOneFileNameGetFilesOfTheirOwn) {
    const QStringList names{QStringLiteral("A_B"), QStringLiteral("a\nb"), QStringLiteral("A\\B"),
                            QStringLiteral("A/B")};
    QSet<QString> paths;
    for (const QString& name : names) {
        s->TestName = name;
        ASSERT_TRUE(ResultsFile::start(stream, *s)) << name.toStdString();
        finishTest(QStringLiteral("Allievo di ") + QString(name).replace(u'\n', u' '), 1);
        ASSERT_TRUE(ResultsFile::appendRecord(stream, *s));
        stream.close();
        paths.insert(ResultsFile::path(*s));
        // The same name finds the same file again.
        EXPECT_EQ(ResultsFile::path(*s), stream.path()) << name.toStdString();
    }
    EXPECT_EQ(paths.size(), names.size());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), names.size());
    EXPECT_TRUE(QFile::exists(file("A_B.RST")));
    for (const QString& name : names) {
        s->TestName = name;
        const auto outcome = read(name, 9);
        EXPECT_EQ(outcome.record, 1) << name.toStdString();
        EXPECT_FALSE(outcome.damaged) << name.toStdString();
        EXPECT_EQ(s->StudentName,
                  QStringLiteral("Allievo di ") + QString(name).replace(u'\n', u' '));
        EXPECT_EQ(s->TestName, QString(name).replace(u'\n', u' '));
    }
}

TEST_F(ResultsFileTest, FileNamesIgnoreCaseAndStayInTheirFolder) {
    writeAll(file("storia.rst"), "old\r\n");
    EXPECT_EQ(ResultsFile::path(*s), file("storia.rst"));
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"storia.rst"});
    EXPECT_EQ(readAll(file("storia.rst")), QByteArray("3B\r\n\r\n141203\r\nSTORIA\r\n"));

    // Never outside the folder, and never hidden (a name starting with ".").
    s->TestName = QStringLiteral("../fuori\\qui");
    EXPECT_EQ(ResultsFile::path(*s), file("_._fuori_qui.RST"));
    ASSERT_TRUE(ResultsFile::start(stream, *s));
    EXPECT_TRUE(QFile::exists(file("_._fuori_qui.RST")));
    s->TestName = QStringLiteral(".nascosto");
    EXPECT_EQ(ResultsFile::path(*s), file("_nascosto.RST"));
    EXPECT_EQ(read(QStringLiteral("../fuori\\qui"), 1).status, Status::Read);
}

} // namespace

// Results files of many records, and reads through one stream (which
// remembers where records start) checked against reads through a new one.
class ResultsSteppingTest : public ResultsFileTest {
protected:
    // count records of one question each, student "A<k>", record `damagedAt`
    // (when given) with a given answer beyond 16 bits.
    QByteArray records(int count, int damagedAt = 0, const QString& prefix = QStringLiteral("A")) {
        QStringList lines = ResultsFile::headerLines(*s);
        for (int k = 1; k <= count; ++k) {
            finishTest(prefix + QString::number(k), 1 + k % 3);
            QStringList rec = ResultsFile::recordLines(*s);
            if (k == damagedAt)
                rec[9] = QStringLiteral(" 99999 ");
            lines += rec;
        }
        return textfile::joinLines(lines);
    }

    struct Seen {
        int record = 0;
        bool damaged = false;
        QString problem;
        QString student;
        QString question;
        bool operator==(const Seen&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const Seen& r) {
        return os << r.record << (r.damaged ? " damaged " : " ") << r.student.toStdString() << " "
                  << r.question.toStdString() << " " << r.problem.toStdString();
    }

    Seen readWith(ResultsStream& through, int index) {
        s->StudentName.clear();
        s->QuestionText[1].clear();
        s->ResultsFile = NumText::text(QStringLiteral("STORIA"));
        s->ResultIndex = NumText::int32(index);
        const auto o = ResultsFile::LeggeAllievo(through, *s);
        return {o.record, o.damaged, o.problem, s->StudentName, s->QuestionText[1]};
    }
    Seen fresh(int index) {
        ResultsStream other;
        return readWith(other, index);
    }
};

TEST_F(ResultsSteppingTest, ReadingOnGivesWhatAReadFromTheFirstRecordGives) {
    const struct {
        const char* name;
        int count;
        int damagedAt;
        std::vector<int> asks;
    } cases[] = {
        {"forward, back, across the grid, past the end",
         600,
         0,
         {1, 2, 3, 300, 301, 299, 298, 257, 256, 255, 600, 601, 602, 599, 1000, 5, 512, 513}},
        {"a damaged record on the way",
         450,
         400,
         {398, 399, 400, 402, 401, 399, 300, 420, 260, 399}},
        {"the first record damaged", 10, 1, {1, 2, 5, 1}},
    };
    for (const auto& c : cases) {
        writeAll(file(), records(c.count, c.damagedAt));
        ResultsStream stepping;
        for (int index : c.asks)
            EXPECT_EQ(readWith(stepping, index), fresh(index)) << c.name << ", record " << index;
    }
}

TEST_F(ResultsSteppingTest, AFileChangedSinceIsReadAnew) {
    ResultsStream stepping;
    writeAll(file(), records(300, 0, QStringLiteral("A")));
    EXPECT_EQ(readWith(stepping, 280).student, "A280");
    // The same size, written again at once, with the records from the
    // second on starting a byte later.
    QByteArray other = records(300, 0, QStringLiteral("B"));
    other.replace("STORIA\r\nB1\r\n", "STORIA\r\nBX1\r\n").replace("\r\nB300\r\n", "\r\nB30\r\n");
    ASSERT_EQ(other.size(), readAll(file()).size());
    writeAll(file(), other);
    EXPECT_EQ(readWith(stepping, 281), fresh(281));
    EXPECT_EQ(readWith(stepping, 281).student, "B281");

    // Records added by the program itself.
    ASSERT_TRUE(ResultsFile::appendRecord(stepping, *s));
    EXPECT_EQ(readWith(stepping, 301), fresh(301));
    EXPECT_EQ(readWith(stepping, 301).record, 301);
}

TEST_F(ResultsSteppingTest, TheNextRecordIsReadOnFromTheOneShown) {
    writeAll(file(), records(40));
    ResultsStream stepping;
    ASSERT_EQ(readWith(stepping, 30).student, "A30");
    // Damage record 3 in place, the file's size, last bytes and time kept:
    // a read from the first record stops there, a read on from record 30 does
    // not pass it.
    QByteArray bytes = readAll(file());
    const qsizetype at = bytes.indexOf("A3\r\n");
    ASSERT_GT(at, 0);
    bytes[at + 4] = '-'; // the question count " 1 " becomes "-1 "
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &before), 0);
    writeAll(file(), bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file()).constData(), times, 0), 0);

    EXPECT_EQ(readWith(stepping, 31).student, "A31");
    EXPECT_EQ(readWith(stepping, 29).student, "A29");
    const Seen anew = fresh(31);
    EXPECT_EQ(anew.student, "A2");
    EXPECT_TRUE(anew.damaged);
}

// Passing records, as a read of record N does, says what reading them says:
// the same records passed, the same end, line and message, in files of
// every line end, read in many pieces, with a record out of the ordinary.
TEST_F(ResultsSteppingTest, PassingRecordsSaysWhatReadingThemSays) {
    const struct {
        const char* name;
        int line; // of record 100, from 0; -1: the file cut there instead
        const char* text;
    } cases[] = {
        {"as written", 0, nullptr},
        {"a weight of two digits", 8, " 12 "},
        {"a negative given answer", 9, "-1 "},
        {"a given answer beyond 16 bits", 14, " 99999 "},
        {"a weight that is no number", 18, "abc"},
        {"a weight without blanks", 8, "3"},
        {"a count that is no number", 1, "x"},
        {"a count out of range", 1, " 300 "},
        {"an empty student", 0, ""},
        {"a score with a comma", 3, " 7,5 "},
        {"an empty grade", 4, ""},
        {"the file cut short", -1, nullptr},
    };
    const struct {
        const char* name;
        const char* end;
    } ends[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto& e : ends) {
        for (const auto& c : cases) {
            QStringList lines = ResultsFile::headerLines(*s);
            qsizetype cutAt = -1;
            for (int k = 1; k <= 120; ++k) {
                finishTest(QStringLiteral("A%1").arg(k), 20);
                QStringList rec = ResultsFile::recordLines(*s);
                if (k == 100 && c.line >= 0 && c.text)
                    rec[c.line] = QString::fromLatin1(c.text);
                if (k == 100 && c.line < 0)
                    cutAt = lines.size() + 40;
                lines += rec;
            }
            if (cutAt >= 0)
                lines = lines.mid(0, cutAt);
            // Every line ended, the last one too, as the program writes them.
            const QString end = QString::fromLatin1(e.end);
            writeAll(file(), (lines.join(end) + end).toUtf8());
            for (auto mode : {ResultsReader::Mode::Lenient, ResultsReader::Mode::Strict}) {
                const std::string name = std::string(c.name) + ", " + e.name +
                                         (mode == ResultsReader::Mode::Strict ? ", strict" : "");
                auto reading = ResultsReader::fromFile(file(), mode);
                auto passing = ResultsReader::fromFile(file(), mode);
                ASSERT_TRUE(reading && passing) << name;
                ResultsReader::Header header;
                ASSERT_TRUE(reading->readHeader(header) && passing->readHeader(header)) << name;
                ResultsReader::Record record;
                ResultsReader::Next read;
                ResultsReader::Next passed;
                do
                    read = reading->next(record);
                while (read == ResultsReader::Next::Record);
                do
                    passed = passing->skip();
                while (passed == ResultsReader::Next::Record);
                EXPECT_EQ(passed, read) << name;
                EXPECT_EQ(passing->recordsRead(), reading->recordsRead()) << name;
                EXPECT_EQ(passing->position(), reading->position()) << name;
                EXPECT_EQ(passing->problem(), reading->problem()) << name;
                if (!c.text && c.line == 0) {
                    EXPECT_EQ(passing->recordsRead(), 120) << name;
                }
            }
        }
    }
}
