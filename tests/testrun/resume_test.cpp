#include "classroom.h"

#include "app/ui/mainform.h"
#include "testrun/journalwriter.h"
#include "testrun/testjournal.h"
#include "testrun/ui/resumeoffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

namespace {

QString journalFolder(Classroom& room) { return TestJournal::folder(room.home.home()); }

QStringList journalFiles(Classroom& room, const QString& pattern = QStringLiteral("*.journal")) {
    return QDir(journalFolder(room)).entryList({pattern}, QDir::Files);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A class on a five-question bank file, time limits on; the test of "Verdi
// Anna" is run whole once with a hint taken on the third question, and the
// journal as a power cut would have left it on the third question screen
// (its hint taken) is kept.
struct Crash {
    Classroom room;
    QByteArray before;   // the results file before the test
    QByteArray recorded; // ... and after the test ran whole
    QString journalName;
    QByteArray journal;

    Crash() {
        room.options({kWriteResults, kSelfLearning, kTimeControl});
        room.state().MaxQuestionSeconds = NumText::number(600);
        room.state().MaxTestMinutes = NumText::number(10);
        room.home.write("TEST/STORIA.XLS", bankFile(5));
        setUp(room, QStringLiteral("STORIA"), QString());
        room.student(QStringLiteral("Verdi Anna"));
        before = room.home.read("TEST/STORIA.RST");
        room.ui().answers.push_back(true); // the hint
        Student student(room);
        student
            .then([](QWidget* w) {
                TestForm* f = asForm(w);
                f->timer2()->stop();
                f->timer2Timer(); // two minutes go by on the first question
                f->timer2Timer();
                f->timer2()->stop();
                act::choose(2)(w);
            })
            .then(act::choose(1))
            .then(act::hint())
            .then([this](QWidget* w) {
                // The hint window is up: the hint is on disk.
                journalName = journalFiles(room).value(0);
                journal = readAll(journalFolder(room) + journalName);
                act::closeWindow()(w);
            })
            .then(act::choose(2))
            .then(act::choose(3))
            .then(act::choose(2));
        student.sit();
        recorded = room.home.read("TEST/STORIA.RST");
        EXPECT_FALSE(journalName.isEmpty());
        EXPECT_TRUE(journalFiles(room).isEmpty());
        // The power cut: the record never made, the journal left.
        room.home.write("TEST/STORIA.RST", before);
        writeAll(journalFolder(room) + journalName, journal);
        room.ui().calls.clear();
    }
};

} // namespace

// Resumed after the unlock word: the same questions from the third on, the
// hint taken before the crash counted, the test clock going on from the two
// minutes used; the record is the one the whole test made, once.
TEST(ResumeOffer, AResumedTestRecordsWhatTheWholeTestWould) {
    Crash crash;
    Classroom& room = crash.room;
    const QString word = QString::fromLatin1(Classroom::kUnlockWord);
    room.ui().inputs = {QStringLiteral("xx"), word, word}; // the last at the end of the test
    room.ui().answers = {true};                            // "Riprenderlo?"
    int shownAt = 0;
    int minutesShown = -1;
    Student student(room);
    student
        .then(act::check(
            [&](TestForm* f) {
                shownAt = room.state().CurrentQuestion;
                minutesShown = f->progressBar2()->value();
            },
            act::choose(2)))
        .then(act::choose(3))
        .then(act::choose(2));
    student.arm();
    room.allievo()->text2()->setText(QStringLiteral("Altro allievo"));
    EXPECT_TRUE(ResumeOffer::offer(room.app()));
    EXPECT_EQ(shownAt, 3);
    EXPECT_EQ(minutesShown, 2);
    EXPECT_EQ(room.home.read("TEST/STORIA.RST"), crash.recorded);
    EXPECT_TRUE(journalFiles(room).isEmpty());

    const QList<FakeUi::Call>& calls = room.ui().calls;
    ASSERT_GE(calls.size(), 4);
    // The unlock word before anything else, hidden; a wrong one said so.
    EXPECT_EQ(calls.at(0).kind, "input");
    EXPECT_TRUE(calls.at(0).hidden);
    EXPECT_EQ(calls.at(1).text, "Parola di sblocco errata");
    EXPECT_EQ(calls.at(2).kind, "input");
    EXPECT_EQ(calls.at(3).kind, "yesno");
    EXPECT_TRUE(calls.at(3).text.startsWith(
        QStringLiteral("Il test di Verdi Anna (STORIA.XLS, 2 risposte su 5, 8 minuti rimasti) si "
                       "è interrotto. Riprenderlo?")))
        << calls.at(3).text.toStdString();

    // Nothing is left to offer.
    room.ui().calls.clear();
    EXPECT_FALSE(ResumeOffer::offer(room.app()));
    EXPECT_TRUE(room.ui().calls.isEmpty());
}

// Without the unlock word nothing is touched; declined, the test is recorded
// as it stands or its journal set aside, never deleted.
TEST(ResumeOffer, DeclinedTheTestIsRecordedAsItStandsOrSetAside) {
    {
        Crash crash;
        Classroom& room = crash.room;
        room.ui().inputs = {std::nullopt};
        EXPECT_FALSE(ResumeOffer::offer(room.app()));
        EXPECT_EQ(journalFiles(room), QStringList{crash.journalName});
        EXPECT_EQ(room.home.read("TEST/STORIA.RST"), crash.before);

        room.ui().inputs = {QString::fromLatin1(Classroom::kUnlockWord)};
        room.ui().answers = {false, true}; // not resumed; recorded as it stands
        EXPECT_FALSE(ResumeOffer::offer(room.app()));
        EXPECT_TRUE(journalFiles(room).isEmpty());
        const QByteArray after = room.home.read("TEST/STORIA.RST");
        ASSERT_TRUE(after.startsWith(crash.before));
        // Two answers given, the rest recorded as not answered.
        const QStringList record =
            QString::fromUtf8(after.mid(crash.before.size())).split(QStringLiteral("\r\n"));
        EXPECT_EQ(record.value(0), "Verdi Anna");
        EXPECT_EQ(record.value(1), " 5 ");
        EXPECT_EQ(record.value(6 + 3), " 2 ");     // the first question's answer
        EXPECT_EQ(record.value(6 + 5 + 3), " 1 "); // the second's
        EXPECT_EQ(record.value(6 + 10 + 3), " 0 ");
        EXPECT_TRUE(room.ui().messages().last().startsWith(QStringLiteral("Registrato il test")))
            << room.ui().messages().join(u'|').toStdString();
    }
    {
        Crash crash;
        Classroom& room = crash.room;
        room.ui().inputs = {QString::fromLatin1(Classroom::kUnlockWord)};
        room.ui().answers = {false, false}; // not resumed, not recorded: set aside
        EXPECT_FALSE(ResumeOffer::offer(room.app()));
        EXPECT_TRUE(journalFiles(room).isEmpty());
        EXPECT_EQ(journalFiles(room, QStringLiteral("*.scartato")),
                  QStringList{crash.journalName + QStringLiteral(".scartato")});
        EXPECT_EQ(readAll(journalFolder(room) + crash.journalName + QStringLiteral(".scartato")),
                  crash.journal);
        EXPECT_EQ(room.home.read("TEST/STORIA.RST"), crash.before);
    }
}

// A bank changed since the test began is never resumed on other questions:
// only recording from the journal alone is offered. And "&Test" deals with
// an interrupted test before it starts a new one.
TEST(ResumeOffer, AChangedBankOffersOnlyTheRecordBeforeTheNextTest) {
    Crash crash;
    Classroom& room = crash.room;
    room.home.write("TEST/STORIA.XLS", bankFile(6));
    const QString word = QString::fromLatin1(Classroom::kUnlockWord);
    room.ui().inputs = {word, word}; // the last at the end of the new test
    room.ui().answers = {true};      // recorded as it stands
    MainForm* main = room.app().forms().mainForm();
    room.student(QStringLiteral("Neri"));
    // The new test starts after the record is made: it is ended at once.
    room.ui().answers.push_back(true); // "Confermi uscita dal test?"
    Student student(room);
    student.then([](QWidget* w) { asForm(w)->fine()->click(); });
    student.arm();
    main->testButton()->click();
    const QList<FakeUi::Call>& calls = room.ui().calls;
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.at(1).kind, "yesno");
    EXPECT_TRUE(calls.at(1).text.contains(
        QStringLiteral(
            "Non si può riprendere: il file delle domande %1 è cambiato dall'inizio del test.")
            .arg(room.home.path("TEST/STORIA.XLS"))))
        << calls.at(1).text.toStdString();
    const QString results = QString::fromUtf8(room.home.read("TEST/STORIA.RST"));
    EXPECT_EQ(results.count(QStringLiteral("\r\nVerdi Anna\r\n")), 1);
    EXPECT_EQ(results.count(QStringLiteral("\r\nNeri\r\n")), 1);
    EXPECT_TRUE(journalFiles(room).isEmpty());
}

// A test stopped after its last answer, before its record, ends at once in
// front of the teacher who has just typed the word: no second prompt, no
// question shown, recorded once.
TEST(ResumeOffer, ATestStoppedAfterItsLastAnswerIsRecordedAtOnce) {
    Crash crash;
    Classroom& room = crash.room;
    // The answers the whole test gave to the last three questions.
    QByteArray journal = crash.journal;
    const std::vector<std::pair<qint16, TestJournal::Verdict>> last = {
        {2, TestJournal::Verdict::Right},
        {3, TestJournal::Verdict::Wrong},
        {2, TestJournal::Verdict::Right}};
    for (int i = 0; i < int(last.size()); ++i) {
        TestJournal::Event e;
        e.kind = TestJournal::Event::Kind::Answer;
        e.sequence = 4 + i;
        e.position = 3 + i;
        e.given = last[i].first;
        e.verdict = last[i].second;
        e.clock.testMinutes = 2;
        e.clock.testMs = 130000 + i;
        journal += TestJournal::eventLine(e);
    }
    writeAll(journalFolder(room) + crash.journalName, journal);
    room.ui().inputs = {QString::fromLatin1(Classroom::kUnlockWord)};
    room.ui().answers = {true};
    Student student(room); // no question: only the student window at the end
    student.arm();
    EXPECT_TRUE(ResumeOffer::offer(room.app()));
    EXPECT_EQ(room.home.read("TEST/STORIA.RST"), crash.recorded);
    EXPECT_TRUE(journalFiles(room).isEmpty());
    int prompts = 0;
    for (const FakeUi::Call& c : room.ui().calls)
        prompts += c.kind == "input";
    EXPECT_EQ(prompts, 1);
}
