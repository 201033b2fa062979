/*
 * Follows a test journal from its text format to the record made out of it. The first tests build
 * headers and events in memory, turn them into checksummed lines and parse them back, whole or
 * damaged. The writer tests then do the same on disk with syncs that are logged or made to fail.
 * The rest sit whole tests through the windows, copy the journal while the test still runs, since
 * a test that ends well removes it, and pass the copy to JournalCommand::record. What that appends
 * to the results file, the database and the workbook is compared with what the test itself filed.
 */
#include "classroom.h"
#include "failingsync.h"
#include "resultsdb/resultsattempt.h"
#include "resultsdb/resultsdatabase.h"

#include "testrun/journalcommand.h"
#include "testrun/journalwriter.h"
#include "testrun/resultsfile.h"
#include "testrun/studentworkbook.h"
#include "testrun/testjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <memory>

namespace {

// Answers are numbered from 1, so the key "2" stands for Roma.
const Question kChoice{QStringLiteral("Capitale d'Italia?"),
                       {QStringLiteral("Milano"), QStringLiteral("Roma"), QStringLiteral("Napoli")},
                       QStringLiteral("2"),
                       2,
                       {},
                       QStringLiteral("Sul Tevere")};
// No listed answers makes this an open question. The key has blanks around it, and "tev" typed
// against it is judged partial in the tests below.
const Question kOpen{QStringLiteral("Fiume di Roma?"), {}, QStringLiteral(" Tevere "), 3};
// The tab, the backslash and the line feed are characters that the journal's own tab-separated
// lines can't hold as they are.
const Question kLast{QStringLiteral("Quanti colli?\tSette\\otto"),
                     {QStringLiteral("Sette"), QStringLiteral("Otto\nnove")},
                     QStringLiteral("1")};

// The result ends in a slash, so callers add a file name directly.
QString journalFolder(Classroom& room) { return TestJournal::folder(room.home.home()); }

// A folder that doesn't exist gives an empty list too, so an empty result means "no journal"
// whether or not the folder was made.
QStringList journals(Classroom& room) {
    return QDir(journalFolder(room)).entryList({QStringLiteral("*.journal")}, QDir::Files);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed assertion ends this helper and not the test that called it.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A line as the journal writes it, the checksum right.
QByteArray line(const QByteArray& content) {
    // The sum covers the content without the tab before it and the line feed after it, and is
    // padded to eight hex digits: 0x1f would be written 0000001f.
    return content + '\t' +
           QByteArray::number(TestJournal::crc32(content), 16).rightJustified(8, '0') + '\n';
}

// The values are chosen to be hard to write and read back: separators inside text, numbers held as
// text, an empty value and fractions.
TestJournal::Header sampleHeader() {
    TestJournal::Header h;
    h.attempt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    h.host = QStringLiteral("aula-3");
    // A tab inside a field must not split it, and the backslash at the end must not swallow the
    // separator that follows.
    h.student = QStringLiteral("D'Amico\tLuca\\");
    h.className = QStringLiteral("3B");
    h.exerciseDate = QStringLiteral("141203");
    h.testName = QStringLiteral("STORIA");
    h.testDir = QStringLiteral("/scuola/TEST/");
    h.bankFile = QStringLiteral("/scuola/TEST/STORIA.XLS");
    h.bankHash = QStringLiteral("ab12");
    for (int i = 0; i < TestJournal::kFlags; ++i)
        h.flags[i] = NumText::int16(qint16(i % 2));
    // The loop put the integer 0 here. The text "1" checks that a flag comes back as the kind it
    // was written, and the empty value at index 10 does the same for no value at all.
    h.flags[6] = NumText::text(QStringLiteral("1"));
    h.flags[10] = NumText();
    h.maxTestMinutes = NumText::number(15);
    // A decimal comma held as text. It must come back as the text "1,5" and not be turned into a
    // number.
    h.maxQuestionSeconds = NumText::text(QStringLiteral("1,5"));
    h.maxScore = NumText::number(7.25);
    // The 250 milliseconds are there to show that the start time isn't cut to whole seconds.
    h.started = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 15, 250));
    TestJournal::Question q;
    q.number = NumText::number(12);
    q.answerCount = NumText::int16(3);
    q.weight = -2;
    q.correct = NumText::text(QStringLiteral("2"));
    // Holds a real line break, a real tab and a backslash followed by the letter n. Reading back
    // must keep the last apart from a line feed.
    q.text = QStringLiteral("Riga\r\ndue\tcon \\n");
    q.image = QStringLiteral("roma.jpg");
    q.hint = QString();
    q.answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString(),
                 QString()};
    h.questions << q;
    // The same object is changed and added again, so the second question keeps the text, image and
    // answers of the first. With an answer count of 0 it is an open one.
    q.answerCount = NumText::int16(0);
    q.correct = NumText::text(QStringLiteral(" Tevere "));
    q.weight = 1;
    h.questions << q;
    return h;
}

QByteArray event(const TestJournal::Event& e) { return TestJournal::eventLine(e); }

// The clock values are fixed. The last of them, 12, is looked for again after reading back.
TestJournal::Event answerAt(int seq, int pos, qint16 given, TestJournal::Verdict v) {
    TestJournal::Event e;
    e.kind = TestJournal::Event::Kind::Answer;
    e.sequence = seq;
    e.position = pos;
    e.given = given;
    e.verdict = v;
    e.clock = {1500, 1, 12};
    return e;
}

// Position 0 is for entries about the test as a whole, such as Recording and End. Hint and Pass
// are given the number of their question.
TestJournal::Event other(TestJournal::Event::Kind kind, int seq, int pos = 0) {
    TestJournal::Event e;
    e.kind = kind;
    e.sequence = seq;
    e.position = pos;
    return e;
}

} // namespace

TEST(TestJournal, HeaderAndEventsReadBackAsWritten) {
    const TestJournal::Header h = sampleHeader();
    TestJournal::Event end = other(TestJournal::Event::Kind::End, 5);
    // The end names the attempt it closes. With another identifier the reader reports damage, as
    // the table of damaged journals shows.
    end.attempt = h.attempt;
    // Sequence numbers run from 1 to 5 without a gap and positions don't go back: the hint and the
    // answer share question 1, then comes question 2.
    const QByteArray bytes = TestJournal::headerBytes(h) +
                             event(other(TestJournal::Event::Kind::Hint, 1, 1)) +
                             event(answerAt(2, 1, 2, TestJournal::Verdict::Right)) +
                             event(answerAt(3, 2, 1, TestJournal::Verdict::Partial)) +
                             event(other(TestJournal::Event::Kind::Recording, 4)) + event(end);
    const TestJournal::ReadResult r = TestJournal::parse(bytes);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.damage.isEmpty()) << r.damage.toStdString();
    EXPECT_FALSE(r.tailIgnored);
    const TestJournal::Header& b = r.journal->header;
    EXPECT_EQ(b.attempt, h.attempt);
    EXPECT_EQ(b.host, h.host);
    EXPECT_EQ(b.student, h.student);
    EXPECT_EQ(b.className, h.className);
    EXPECT_EQ(b.exerciseDate, h.exerciseDate);
    EXPECT_EQ(b.testName, h.testName);
    EXPECT_EQ(b.testDir, h.testDir);
    EXPECT_EQ(b.bankFile, h.bankFile);
    EXPECT_EQ(b.bankHash, h.bankHash);
    for (int i = 0; i < TestJournal::kFlags; ++i) {
        // The kind is compared as well as the text, since a number and a text can print alike.
        EXPECT_EQ(b.flags[i].kind(), h.flags[i].kind()) << i;
        EXPECT_EQ(b.flags[i].toText(), h.flags[i].toText()) << i;
    }
    EXPECT_EQ(b.maxQuestionSeconds.kind(), NumText::Kind::Text);
    EXPECT_EQ(b.maxQuestionSeconds.toText(), "1,5");
    EXPECT_EQ(b.maxScore.toDouble(), 7.25);
    EXPECT_EQ(b.started, h.started);
    ASSERT_EQ(b.questions.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const TestJournal::Question& x = h.questions.at(i);
        const TestJournal::Question& y = b.questions.at(i);
        EXPECT_EQ(y.text, x.text);
        EXPECT_EQ(y.answers, x.answers);
        EXPECT_EQ(y.weight, x.weight);
        // The key is text even when it looks like a number, as "2" does in the first question.
        EXPECT_EQ(y.correct.kind(), NumText::Kind::Text);
        EXPECT_EQ(y.correct.toText(), x.correct.toText());
        EXPECT_EQ(y.answerCount.toDouble(), x.answerCount.toDouble());
        EXPECT_EQ(y.image, x.image);
    }
    const TestJournal::Journal& j = *r.journal;
    ASSERT_EQ(j.events.size(), 5);
    EXPECT_EQ(j.events.at(1).given, 2);
    EXPECT_EQ(j.events.at(2).verdict, TestJournal::Verdict::Partial);
    EXPECT_EQ(j.events.at(2).clock.questionSeconds, 12);
    // Two of the five entries are answers; the hint, the recording and the end don't count.
    EXPECT_EQ(j.answered(), 2);
    EXPECT_TRUE(j.recordingBegun());
    EXPECT_TRUE(j.ended());
    // With no damage and no ignored tail, the readable part is the full input.
    EXPECT_EQ(j.wholeBytes, bytes.size());
}

// A journal written by another hand (Python's zlib for the checksums, the
// fuzzing seed): the format is the one documented, CRC-32 the usual one.
TEST(TestJournal, AJournalWrittenElsewhereReadsWhole) {
    // The published check value of CRC-32 for these nine digits, so the function can be compared
    // with other implementations.
    EXPECT_EQ(TestJournal::crc32("123456789"), 0xCBF43926u);
    const TestJournal::ReadResult r =
        TestJournal::read(QStringLiteral(VERIFEX_TESTS "/../fuzz/seeds/journal/ended.journal"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.damage.isEmpty()) << r.damage.toStdString();
    const TestJournal::Journal& j = *r.journal;
    // The list counts from 0, so value(2) is the third question and answers[1] its second answer.
    // The tab and the line feed must have been restored.
    EXPECT_EQ(j.header.questions.value(2).text, "Quanti colli?\tSette");
    EXPECT_EQ(j.header.questions.value(2).answers[1], "Otto\nnove");
    EXPECT_EQ(j.answered(), 3);
    EXPECT_TRUE(j.ended());
    auto s = std::make_unique<SharedState>();
    // Turns the journal into the state that a sitting would have left, from which count, score and
    // grade are then read.
    TestJournal::applyTo(j, *s);
    // Weights on, penalties on: 2 for the first, half of 3 after a hint for
    // the partial open answer; 1 of the hint gone: 2 + (1.5 - 1) = 2.5.
    EXPECT_EQ(s->CorrectCount, 2);
    EXPECT_DOUBLE_EQ(s->Score.toDouble(), 2.5);
    EXPECT_EQ(s->GivenAnswer[3], 0);
    EXPECT_EQ(s->CorrectAnswer[2].toDouble(), 1);
    EXPECT_EQ(s->Grade.toText(), "4.2");
}

// Every kind of damage gives a message, never a crash; the events before a
// damaged line count, a last line cut short is left out quietly.
TEST(TestJournal, DamagedJournalsAreToldAndKeepWhatPrecedesTheDamage) {
    const TestJournal::Header h = sampleHeader();
    const QByteArray header = TestJournal::headerBytes(h);
    // In the sample header question 1 has the key "2", so answer 2 is right there and the verdict
    // agrees with it.
    const QByteArray a1 = event(answerAt(1, 1, 2, TestJournal::Verdict::Right));
    const QByteArray a2 = event(answerAt(2, 2, 1, TestJournal::Verdict::Wrong));
    QByteArray badSum = a2;
    // A line ends in eight hex digits and a line feed, so size - 3 is the last digit but one. It
    // is swapped for another valid digit: the line keeps its shape and the checksum alone is
    // wrong.
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    TestJournal::Event foreignEnd = other(TestJournal::Event::Kind::End, 2);
    // The sequence number 2 is the right one after a1, so the foreign identifier is the sole
    // reason for the refusal.
    foreignEnd.attempt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Would be a correct third entry after a2. Placed behind the bad line, it turns an unfinished
    // end into damage in the middle.
    const QByteArray pass3 = event(other(TestJournal::Event::Kind::Pass, 3, 2));
    QByteArray headerBadSum = header;
    // The replacement has the same length and leaves the stored checksum as it was. The host
    // stands on the third line of the header, hence the "riga 3" expected below.
    headerBadSum.replace("aula-3", "aula-4");

    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;  // fatal: no journal
        // In the row that expects "riga 14" the header takes 12 lines, a1 is the 13th and the line
        // with the wrong checksum the 14th.
        const char* damage; // events cut here
        // The number of entries kept, which are those before the damaged line. The rows with a1 in
        // front keep 1; those damaged at the first entry keep 0.
        int events;
        // True when the last line alone is unusable. That is what a write cut short leaves behind,
        // so it is not reported as damage.
        bool tail;
    } cases[] = {
        {"empty", QByteArray(), "non è un giornale", nullptr, 0, false},
        {"another file", "DOMANDA\tNUM.RSP\r\n|\tFINE\t|\r\n", "non è un giornale", nullptr, 0,
         false},
        {"header checksum", headerBadSum + a1, "intestazione danneggiata alla riga 3", nullptr, 0,
         false},
        {"header cut short", header.left(header.indexOf("PARAMETRI")), "intestazione incompleta",
         nullptr, 0, false},
        {"newer version", line("VERIFEX-GIORNALE\t2") + line("NUOVO\tformato"),
         "versione più recente", nullptr, 0, false},
        {"version not a number", line("VERIFEX-GIORNALE\tx") + header.mid(header.indexOf('\n') + 1),
         "versione non valida", nullptr, 0, false},
        {"checksum in the middle", header + a1 + badSum + pass3, nullptr, "riga 14", 1, false},
        {"sequence skips", header + a1 + event(answerAt(3, 2, 1, TestJournal::Verdict::Wrong)),
         nullptr, "fuori ordine", 1, false},
        {"question goes back",
         header + event(answerAt(1, 2, 1, TestJournal::Verdict::Wrong)) +
             event(answerAt(2, 1, 2, TestJournal::Verdict::Right)),
         nullptr, "fuori ordine", 1, false},
        {"verdict against the question",
         header + event(answerAt(1, 1, 3, TestJournal::Verdict::Right)), nullptr, "non concorda", 0,
         false},
        {"question not in the test", header + event(answerAt(1, 3, 1, TestJournal::Verdict::Wrong)),
         nullptr, "inesistente", 0, false},
        {"unknown entry", header + a1 + line("SALTO\t2\t2") + pass3, nullptr, "sconosciuta", 1,
         false},
        {"end of another attempt", header + a1 + event(foreignEnd), nullptr, "altro tentativo", 1,
         false},
        {"last line cut short", header + a1 + a2.left(a2.size() / 2), nullptr, nullptr, 1, true},
        {"last line garbled", header + a1 + badSum, nullptr, nullptr, 1, true},
        {"last line of zeros", header + a1 + QByteArray(12, '\0') + '\n', nullptr, nullptr, 1,
         true},
    };
    for (const auto& c : cases) {
        const TestJournal::ReadResult r = TestJournal::parse(c.bytes);
        if (c.error) {
            EXPECT_FALSE(r.ok()) << c.name;
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error)))
                << c.name << ": " << r.error.toStdString();
            // A fatal error leaves no journal, so the row has nothing more to look at.
            continue;
        }
        // Fatal, because the checks below read through r.journal.
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error.toStdString();
        if (c.damage)
            EXPECT_TRUE(r.damage.contains(QString::fromUtf8(c.damage)))
                << c.name << ": " << r.damage.toStdString();
        else
            EXPECT_TRUE(r.damage.isEmpty()) << c.name << ": " << r.damage.toStdString();
        EXPECT_EQ(r.journal->events.size(), c.events) << c.name;
        EXPECT_EQ(r.tailIgnored, c.tail) << c.name;
    }
}

TEST(JournalWriter, EachEventIsOnDiskWhenTheCallReturnsAndTheEndRemovesTheFile) {
    QTemporaryDir dir;
    const QString home = dir.path() + u'/';
    TestJournal::Header h = sampleHeader();
    JournalWriter w;
    QString why;
    // Must exist before create(), so that the syncs made while the journal is being created are
    // noted.
    SyncLog log;
    ASSERT_TRUE(w.create(home, h, &why)) << why.toStdString();
    const QString path = TestJournal::folder(home) + TestJournal::fileName(h.attempt);
    EXPECT_EQ(w.path(), path);
    // The folder has to be synced as well as the file, or a new file's name could be lost in a
    // power cut although its content was written. The canonical path is used because the temporary
    // directory may itself be reached through a link.
    EXPECT_TRUE(log.paths().contains(QFileInfo(TestJournal::folder(home)).canonicalFilePath()));
    EXPECT_TRUE(JournalWriter::inUse(path));
    ASSERT_TRUE(w.hint(1, {10, 0, 3}, &why));
    ASSERT_TRUE(w.answer(1, 3, TestJournal::Verdict::Wrong, {20, 0, 5}, &why));
    // Read by another reader while the writer still holds it.
    const TestJournal::ReadResult r = TestJournal::read(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.journal->events.size(), 2);
    EXPECT_EQ(r.journal->events.at(1).given, 3);
    // There are two entries but they belong to one question; its answer makes question 2 the next.
    EXPECT_EQ(r.journal->nextPosition(), 2);

    // A failed sync takes the line back and stops the journal.
    {
        // Syncs fail while this object lives, that is, up to the closing brace.
        FailingSync failing;
        EXPECT_FALSE(w.pass(2, {30, 0, 9}, &why));
    }
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    EXPECT_TRUE(w.failed());
    // Syncs work again here, yet the call still fails. A writer that has failed once takes no more
    // entries, so the file can't end up with a gap in the middle.
    EXPECT_FALSE(w.pass(2, {30, 0, 9}));
    // The refused entry has left nothing behind, neither as an event nor as half a line, so what
    // was written earlier stays readable.
    EXPECT_EQ(TestJournal::read(path).journal->events.size(), 2);
    EXPECT_TRUE(TestJournal::read(path).damage.isEmpty());

    // Finishing still works after a failure, and it removes the file and releases the path.
    ASSERT_TRUE(w.finish(&why)) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(JournalWriter::inUse(path));
}

TEST(JournalWriter, NeverWritesThroughALinkOutOfTheProgramFolder) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString home = dir.path() + u'/';
    // Only the parent folders are made, so the name .incorso stays free for the link.
    QDir().mkpath(home + QStringLiteral("TEST/RIS"));
    ASSERT_TRUE(QFile::link(outside.path(), home + QStringLiteral("TEST/RIS/.incorso")));
    JournalWriter w;
    QString why;
    // Refused when the journal is created, before an answer could be written to the wrong place.
    EXPECT_FALSE(w.create(home, sampleHeader(), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("collegamento"))) << why.toStdString();
    EXPECT_TRUE(
        QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

namespace {

// Four questions: a right answer, a wrong one after a hint, a partial open
// answer; the fourth is on screen when the test is stopped.
void sitUntilTheFourth(Classroom& room, const std::function<void(TestForm*)>& atTheFourth) {
    room.options({kWriteResults, kSelfLearning, kUseWeights, kPenalize, kTimeControl});
    // Far longer than the one minute given to the whole test, so it is the test time that ends the
    // sitting and not the time for a question.
    room.state().MaxQuestionSeconds = NumText::number(600);
    // One minute, so that a single call of timer2Timer() uses it up.
    room.state().MaxTestMinutes = NumText::number(1);
    room.bank({kChoice, kChoice, kOpen, kLast});
    room.student(QStringLiteral("Rossi Mario"));
    room.ui().answers.push_back(true); // the hint
    room.ui().answers.push_back(true); // "Confermi uscita dal test?"
    Student student(room);
    // Each step handles the next window that opens. The hint opens a window of its own, so closing
    // it is a separate step before question 2 is answered.
    student.then(act::choose(2))
        .then(act::hint())
        .then(act::closeWindow())
        .then(act::choose(3))
        .then(act::type(QStringLiteral("tev")))
        .then([&](QWidget* w) {
            TestForm* f = asForm(w);
            if (!f)
                return;
            // Both timers are stopped so that no real tick can change the state while the callback
            // works on the journal.
            f->timer1()->stop();
            f->timer2()->stop();
            // Comes before the time runs out, while the journal still exists and is held by its
            // writer. After sit() returns it is gone.
            atTheFourth(f);
            f->timer2Timer(); // the test time runs out
        });
    student.sit();
}

} // namespace

// The record made from the journal of a test stopped at the fourth question
// is the record of that test ended there by the test time.
TEST(Journal, ATestStoppedInTheMiddleRecordsAsATimeOutThere) {
    Classroom room;
    QTemporaryDir aside;
    // Kept outside the journal folder, so that the end of the test doesn't remove it and the
    // listing doesn't find it.
    const QString copy = aside.filePath(QStringLiteral("copia.journal"));
    QByteArray journalBytes;
    sitUntilTheFourth(room, [&](TestForm*) {
        const QStringList now = journals(room);
        ASSERT_EQ(now.size(), 1);
        const QString path = journalFolder(room) + now.first();
        EXPECT_TRUE(JournalWriter::inUse(path));
        // What a power cut would leave.
        journalBytes = readAll(path);
        writeAll(copy, journalBytes);
    });
    EXPECT_TRUE(journals(room).isEmpty()); // a test that ended leaves none
    // The record filed by the test itself, which serves as the model for the one made from the
    // journal.
    const QByteArray results = room.home.read("TEST/STORIA.RST");
    ASSERT_FALSE(results.isEmpty());

    const TestJournal::ReadResult r = TestJournal::parse(journalBytes);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.damage.isEmpty()) << r.damage.toStdString();
    EXPECT_EQ(r.journal->header.attempt, room.state().Attempt);
    EXPECT_EQ(r.journal->answered(), 3);
    // Three questions are answered, and the fourth was on screen without an entry of its own.
    EXPECT_EQ(r.journal->nextPosition(), 4);
    // Answer, hint, answer, answer.
    ASSERT_EQ(r.journal->events.size(), 4);
    EXPECT_EQ(r.journal->events.at(1).kind, TestJournal::Event::Kind::Hint);
    EXPECT_EQ(r.journal->events.at(3).verdict, TestJournal::Verdict::Partial);

    // The listing names it.
    writeAll(journalFolder(room) + QStringLiteral("x.journal"), journalBytes);
    {
        QString listed;
        QString complaints;
        QTextStream out(&listed);
        QTextStream err(&complaints);
        EXPECT_EQ(JournalCommand::list(room.home.home(), out, err), JournalCommand::kOk);
        out.flush();
        EXPECT_TRUE(listed.contains(QStringLiteral("Rossi Mario"))) << listed.toStdString();
        EXPECT_TRUE(listed.contains(QStringLiteral("3 su 4"))) << listed.toStdString();
        EXPECT_TRUE(listed.contains(r.journal->header.host)) << listed.toStdString();
        EXPECT_TRUE(listed.contains(QStringLiteral("interrotto"))) << listed.toStdString();
        // One that is no journal is named, and the listing says so by its status.
        writeAll(journalFolder(room) + QStringLiteral("y.journal"), "rotto");
        // The good x.journal is still in the folder, so one unreadable file is enough to change
        // the status of the whole listing.
        EXPECT_EQ(JournalCommand::list(room.home.home(), out, err), JournalCommand::kDamaged);
        err.flush();
        EXPECT_TRUE(complaints.contains(QStringLiteral("y.journal"))) << complaints.toStdString();
        // Both files are taken away again so that the recording below has just the copy to work
        // on.
        QFile::remove(journalFolder(room) + QStringLiteral("x.journal"));
        QFile::remove(journalFolder(room) + QStringLiteral("y.journal"));
    }

    QString said;
    QTextStream out(&said);
    QTextStream err(&said);
    EXPECT_EQ(JournalCommand::record(copy, room.home.home(), out, err), JournalCommand::kOk)
        << said.toStdString();
    out.flush();
    const QByteArray after = room.home.read("TEST/STORIA.RST");
    // The file may grow but what was in it must stay as it was.
    ASSERT_TRUE(after.startsWith(results));
    // This is what stands before the first record. The first file is header plus record, the
    // second header plus record plus record, so the part added must equal the first file without
    // its header.
    const QByteArray header = results.left(results.indexOf("Rossi Mario\r\n"));
    EXPECT_EQ(after.mid(results.size()), results.mid(header.size())) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy)); // ended and removed

    // Recorded once only: a copy of it ended is refused.
    writeAll(copy, journalBytes + line("FINE\t5\t" + r.journal->header.attempt.toUtf8()));
    // The end entry has sequence 5 because four entries come before it. A journal with an end has
    // been recorded, so it is refused and the results file stays as it was.
    EXPECT_EQ(JournalCommand::record(copy, room.home.home(), out, err),
              JournalCommand::kUnreadable);
    EXPECT_EQ(room.home.read("TEST/STORIA.RST"), after);
}

TEST(Journal, ARecordAppendedBeforeTheCrashIsNotAppendedAgain) {
    Classroom room;
    QTemporaryDir aside;
    const QString copy = aside.filePath(QStringLiteral("copia.journal"));
    QByteArray journalBytes;
    sitUntilTheFourth(room, [&](TestForm*) {
        journalBytes = readAll(journalFolder(room) + journals(room).value(0));
    });
    // The program stopped right after appending the record from this journal.
    writeAll(copy, journalBytes);
    QString said;
    QTextStream out(&said);
    QTextStream err(&said);
    // The attempt reaches the results database from the journal alone.
    const QString database = ResultsDatabase::localPath(room.home.home());
    // The sitting has already stored the attempt here. With the file gone, the row found below can
    // come from the journal alone.
    ASSERT_TRUE(QFile::remove(database));
    ASSERT_EQ(JournalCommand::record(copy, room.home.home(), out, err), JournalCommand::kOk);
    // There are two records in the file now: the one of the sitting and the one just appended,
    // because this journal had no entry saying that recording had begun.
    const QByteArray once = room.home.read("TEST/STORIA.RST");
    // Opens the database anew on each call and reports a failure unless it holds exactly one
    // attempt, so a duplicate is noticed as well as a missing one.
    auto inDatabase = [&]() -> std::optional<ResultsAttempt> {
        ResultsDatabase db;
        QString why;
        if (!db.openLocal(database, &why) || db.attempts().size() != 1) {
            ADD_FAILURE() << "not one attempt in the database " << why.toStdString();
            return std::nullopt;
        }
        return db.attempt(room.state().Attempt);
    };
    {
        const auto a = inDatabase();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->student, "Rossi Mario");
        EXPECT_EQ(a->host, QSysInfo::machineHostName());
        // The fourth question was not answered but is stored all the same, so there are four and
        // not three.
        EXPECT_EQ(a->answers.size(), 4);
    }
    // The database object was local to the lambda and is closed by now, so the file can be removed
    // for the next step.
    ASSERT_TRUE(QFile::remove(database));
    // ... and before saving the workbook: that is saved now.
    const QString workbook = StudentWorkbook::path(room.home.home(), QStringLiteral("Rossi Mario"));
    // With database and workbook both missing and the record in place, the journal looks like that
    // of a program stopped between the steps of recording.
    ASSERT_TRUE(QFile::remove(workbook));
    writeAll(copy, journalBytes + line("REGISTRAZIONE\t5"));
    EXPECT_EQ(JournalCommand::record(copy, room.home.home(), out, err), JournalCommand::kOk);
    out.flush();
    // The recording entry makes the command look for the record in the file first. It is found
    // there, so nothing is appended and the missing workbook and database are completed.
    EXPECT_EQ(room.home.read("TEST/STORIA.RST"), once);
    EXPECT_TRUE(QFileInfo::exists(workbook));
    EXPECT_TRUE(said.contains(QStringLiteral("già"))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    // ... and before the database: it gets the attempt, once.
    EXPECT_TRUE(inDatabase());

    // "Recording begun" but the record never reached the file: it is appended.
    writeAll(copy, journalBytes + line("REGISTRAZIONE\t5"));
    const QByteArray header = once.left(once.indexOf("Rossi Mario\r\n"));
    // Cuts the file back to what stood before the first record, so the search for an earlier
    // record finds none.
    room.home.write("TEST/STORIA.RST", header);
    EXPECT_EQ(JournalCommand::record(copy, room.home.home(), out, err), JournalCommand::kOk);
    // Exactly one record is expected. The last one of the earlier file is the model, since that
    // was also made from this journal.
    EXPECT_EQ(room.home.read("TEST/STORIA.RST"),
              header + once.mid(once.lastIndexOf("Rossi Mario\r\n")));
}

TEST(Journal, AJournalInUseOrDamagedIsToldAndNotRecordedWrongly) {
    Classroom room;
    QTemporaryDir aside;
    QByteArray journalBytes;
    sitUntilTheFourth(room, [&](TestForm*) {
        const QString path = journalFolder(room) + journals(room).value(0);
        journalBytes = readAll(path);
        // A test still running is never recorded from elsewhere.
        QString said;
        QTextStream out(&said);
        QTextStream err(&said);
        // The writer of this same process still holds the file, and that is enough for the
        // refusal. The file must stay, since the test goes on writing to it.
        EXPECT_EQ(JournalCommand::record(path, room.home.home(), out, err),
                  JournalCommand::kUnreadable);
        err.flush();
        EXPECT_TRUE(said.contains(QStringLiteral("in corso"))) << said.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path));
    });
    const QByteArray results = room.home.read("TEST/STORIA.RST");

    // Damage after the first answer: recorded as it stands there, said so.
    const QString copy = aside.filePath(QStringLiteral("rotto.journal"));
    // The hint is the second entry, right after the first answer, so what follows it in the
    // journal is lost to the record.
    const qsizetype second = journalBytes.indexOf("SUGGERIMENTO");
    QByteArray damaged = journalBytes;
    // Changes the second letter of the entry's name and leaves its checksum alone. Two more
    // entries follow, so this is damage in the middle.
    damaged[second + 1] = 'X';
    writeAll(copy, damaged);
    QString said;
    QTextStream out(&said);
    QTextStream err(&said);
    // The status says damaged although a record is made, so a caller can't read it as "nothing was
    // written".
    EXPECT_EQ(JournalCommand::record(copy, room.home.home(), out, err), JournalCommand::kDamaged);
    err.flush();
    EXPECT_TRUE(said.contains(QStringLiteral("danneggiato"))) << said.toStdString();
    // The original bytes are kept under another name, as the record made from them is not
    // complete.
    EXPECT_EQ(readAll(copy + QStringLiteral(".danneggiato")), damaged);
    const QStringList lines =
        QString::fromUtf8(room.home.read("TEST/STORIA.RST").mid(results.size()))
            .split(QStringLiteral("\r\n"));
    // A record has six lines of its own and five for each question, so four questions give 26.
    ASSERT_GE(lines.size(), 6 + 4 * 5);
    EXPECT_EQ(lines.at(0), "Rossi Mario");
    EXPECT_EQ(lines.at(2), " 1 "); // only the first answer counts
    // Six lines, then five for question 1, then the fourth line of question 2: index 14. The wrong
    // answer given there came after the damage, so the line holds 0.
    EXPECT_EQ(lines.at(6 + 5 + 3), " 0 ");

    // A journal of a newer program: nothing recorded.
    writeAll(copy, line("VERIFEX-GIORNALE\t9"));
    // Read again because the damaged journal has added a record since results was taken.
    const QByteArray before = room.home.read("TEST/STORIA.RST");
    EXPECT_EQ(JournalCommand::record(copy, room.home.home(), out, err),
              JournalCommand::kUnreadable);
    err.flush();
    EXPECT_TRUE(said.contains(QStringLiteral("versione più recente"))) << said.toStdString();
    EXPECT_EQ(room.home.read("TEST/STORIA.RST"), before);
}

// A whole test through the windows: every answer is in the journal before
// the next question shows, and the ended test leaves no journal.
TEST(Journal, EveryAnswerIsOnDiskBeforeTheNextQuestionShows) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice, kLast, kChoice});
    room.student(QStringLiteral("Bianchi"));
    std::vector<int> seen;
    // Reads the journal from disk through a path of its own, not from the writer. An unreadable
    // journal gives -1, which can't be mistaken for a count.
    auto answersOnDisk = [&](TestForm*) {
        const TestJournal::ReadResult r =
            TestJournal::read(journalFolder(room) + journals(room).value(0));
        seen.push_back(r.ok() ? r.journal->answered() : -1);
    };
    Student student(room);
    // The check runs before the action of the same step, so it sees what was on disk when that
    // window came up.
    student.then(act::check(answersOnDisk, act::choose(2)))
        .then(act::check(answersOnDisk, act::number(QStringLiteral("9"))))
        .then(act::check(answersOnDisk, act::choose(1)))
        .then(act::check(answersOnDisk, act::ok()));
    student.sit();
    // Nothing at the first window and 1 at the second. The 9 typed there adds no answer, so it is
    // still 1 at the third, and 2 at the last.
    EXPECT_EQ(seen, std::vector<int>({0, 1, 1, 2}));
    EXPECT_TRUE(journals(room).isEmpty());
    EXPECT_TRUE(room.ui().messages().isEmpty()) << room.ui().messages().join(u'|').toStdString();
    // The record as the driver leaves it in the state (the name goes with
    // the student).
    const QStringList record = QString::fromUtf8(room.home.read("TEST/STORIA.RST"))
                                   .split(QStringLiteral("\r\n"))
                                   .mid(4, 6 + 3 * 5);
    EXPECT_EQ(record.value(0), "Bianchi");
    // The first line, the student's name, is left out of the comparison and checked by itself
    // above.
    EXPECT_EQ(ResultsFile::recordLines(room.state()).mid(1), record.mid(1));
    // fromString gives a null identifier for text that isn't a UUID, so this also checks the form
    // of the attempt.
    EXPECT_FALSE(QUuid::fromString(room.state().Attempt).isNull());
}

// A journal that cannot be written is told to the teacher once, after the
// test, and the test goes on to its record.
TEST(Journal, AJournalThatCannotBeWrittenIsToldOnceAndTheTestGoesOn) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice, kChoice, kChoice});
    room.student(QStringLiteral("Neri"));
    // A pointer, so that the failure can begin in one step and end in another.
    std::unique_ptr<FailingSync> failing;
    int messagesDuringTheTest = 0;
    Student student(room);
    student
        .then([&](QWidget* w) {
            // Set before the first answer is given, so that the entry for it is the one that can't
            // be synced.
            failing = std::make_unique<FailingSync>();
            act::choose(2)(w);
        })
        .then([&](QWidget* w) {
            // Taken at the second question, when the first failure has already happened.
            messagesDuringTheTest = int(room.ui().messages().size());
            act::choose(1)(w);
        })
        .then([&](QWidget* w) {
            // Syncs work again before the last answer, so the record can be filed normally. The
            // journal has already stopped and is still reported.
            failing.reset();
            act::choose(2)(w);
        });
    student.sit();
    EXPECT_EQ(messagesDuringTheTest, 0);
    const QStringList said = room.ui().messages();
    // One message is expected although several answers went unwritten.
    ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("giornale"))) << said.first().toStdString();
    EXPECT_TRUE(said.first().contains(journalFolder(room))) << said.first().toStdString();
    EXPECT_TRUE(journals(room).isEmpty());
    const QStringList record =
        QString::fromUtf8(room.home.read("TEST/STORIA.RST")).split(QStringLiteral("\r\n")).mid(4);
    ASSERT_GE(record.size(), 3);
    EXPECT_EQ(record.at(0), "Neri");
    // Answers 2, 1 and 2 against the key "2" give two right ones: the record doesn't depend on the
    // broken journal.
    EXPECT_EQ(record.at(2), " 2 ");
}

// A record that cannot be written leaves the answers in the journal, to be
// recorded once the file can be written.
TEST(Journal, ARecordThatCannotBeWrittenKeepsTheJournal) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice, kChoice});
    QDir().mkpath(room.home.path("TEST/STORIA.RST")); // a folder in its place
    room.student(QStringLiteral("Verdi"));
    Student student(room);
    student.then(act::choose(2)).then(act::choose(1));
    student.sit();
    const QStringList left = journals(room);
    // The journal survives the end of the test here because its content has not reached the
    // results file.
    ASSERT_EQ(left.size(), 1);
    const QString path = journalFolder(room) + left.first();
    const QStringList said = room.ui().messages();
    EXPECT_TRUE(said.join(u'|').contains(path)) << said.join(u'|').toStdString();
    // The writer must have let go of the file, or the recording below would refuse it as a test in
    // progress.
    EXPECT_FALSE(JournalWriter::inUse(path));

    // Takes the empty folder away, so that the results file can now be created under its name.
    QDir().rmdir(room.home.path("TEST/STORIA.RST"));
    QString out;
    QTextStream o(&out);
    EXPECT_EQ(JournalCommand::record(path, room.home.home(), o, o), JournalCommand::kOk);
    o.flush();
    EXPECT_TRUE(journals(room).isEmpty());
    const QStringList lines =
        QString::fromUtf8(room.home.read("TEST/STORIA.RST")).split(QStringLiteral("\r\n"));
    // Four lines at the head of the file, six of the record and five for each of the two
    // questions: 20 in all.
    ASSERT_GE(lines.size(), 4 + 6 + 10) << out.toStdString();
    EXPECT_EQ(lines.at(4), "Verdi");
    EXPECT_EQ(lines.at(6), " 1 ");
    // Question 2 begins at index 4 + 6 + 5 = 15, and its fourth line, at 18, holds the answer that
    // was chosen.
    EXPECT_EQ(lines.at(4 + 6 + 5 + 3), " 1 ");
}

TEST(Journal, WithoutResultsToFileNoJournalIsWritten) {
    Classroom room;
    room.options({});
    room.bank({kChoice});
    room.student(QStringLiteral("Rossi"));
    // Starts as true, so the test also fails if the step that looks for the folder is not reached.
    bool folderDuringTheTest = true;
    Student student(room);
    student.then(
        act::check([&](TestForm*) { folderDuringTheTest = QFileInfo::exists(journalFolder(room)); },
                   act::choose(2)));
    student.sit();
    EXPECT_FALSE(folderDuringTheTest);
    // The attempt gets its identifier even when no journal is kept, so it doesn't depend on the
    // journal being created.
    EXPECT_FALSE(room.state().Attempt.isEmpty());
}
