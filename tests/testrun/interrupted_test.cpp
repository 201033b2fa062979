/*
 * Builds a temporary program folder with one question bank and journals of stopped tests, then
 * checks what InterruptedTests makes of them. A header is made first and takes the hash of the
 * bank as it stands; the journal file is written from it, and a test may then change the bank
 * before find() scans the folder. Each entry that comes back carries an action and a reason, which
 * are compared with the expected ones and, in some tests, with the text of the listing command.
 * The later tests rename journals with setAside() and look at the bytes left on disk. State passes
 * between these calls through the files, so the order of writing, changing and scanning decides
 * the result.
 */
#include "testrun/interruptedtests.h"
#include "testrun/journalcommand.h"
#include "testrun/journalwriter.h"
#include "testrun/testjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened gives the same empty array as an empty file, so a comparison with
// known bytes also fails when the file is missing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as failure. The QFile is closed when the function returns, so the bytes are
// there for the next reader.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A program folder with a bank in TEST/ and journals written as a test on
// it would leave them.
struct Folder {
    // The order of these three members matters: home is built from dir, and bank from home. The
    // directory is deleted with the object, so a Folder must outlive the use of its paths.
    QTemporaryDir dir;
    QString home = dir.path() + u'/';
    QString bank = home + QStringLiteral("TEST/STORIA.TXT");

    Folder() {
        // Opening a file for writing doesn't create missing folders, so both must exist before a
        // bank or a journal is written.
        QDir().mkpath(home + QStringLiteral("TEST"));
        QDir().mkpath(TestJournal::folder(home));
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a constructor. The
        // text ends with the answer letter and a line feed, which the changed-bank case relies on.
        EXPECT_TRUE(writeAll(bank, "Capitale d'Italia?\nA. Roma\nB. Milano\nANSWER: A\n"));
    }

    // A new attempt identifier is drawn on each call, so two headers of the same student still
    // belong to different attempts and get different default file names.
    TestJournal::Header header(const QString& student) const {
        TestJournal::Header h;
        h.attempt = QUuid::createUuid().toString(QUuid::WithoutBraces);
        h.host = QStringLiteral("aula-3");
        h.student = student;
        h.className = QStringLiteral("3B");
        h.testName = QStringLiteral("STORIA");
        h.testDir = home + QStringLiteral("TEST/");
        h.bankFile = bank;
        // The hash is that of the bank at this moment. A test that wants a mismatch must alter the
        // bank after calling header().
        h.bankHash = TestJournal::hashOf(bank);
        for (int i = 0; i < TestJournal::kFlags; ++i)
            h.flags[i] = NumText::int16(0);
        h.flags[0] = NumText::int16(1);
        // The time cases are measured against this limit of 15 minutes: 14 used leaves one, while
        // 15 and 40 leave none.
        h.maxTestMinutes = NumText::number(15);
        h.maxQuestionSeconds = NumText::number(60);
        h.maxScore = NumText::number(10);
        h.started = QDateTime(QDate(2026, 12, 16), QTime(9, 30));
        TestJournal::Question q;
        q.number = NumText::number(1);
        q.answerCount = NumText::int16(2);
        q.correct = NumText::text(QStringLiteral("1"));
        q.text = QStringLiteral("Capitale d'Italia?");
        q.answers = {QStringLiteral("Roma"), QStringLiteral("Milano"), {}, {}, {}};
        // The same question goes in twice, so a journal with one answer is half done and the
        // listing reads "1 su 2".
        h.questions << q << q;
        return h;
    }

    // The journal of a test stopped after its first answer, the test-time
    // bar at minutesUsed.
    QString journal(const TestJournal::Header& h, int minutesUsed,
                    const QString& name = QString()) const {
        // The event must agree with the header or the reader would take it for damage: the first
        // sequence number, the first question, and answer 1 judged right against the key "1".
        TestJournal::Event e;
        e.kind = TestJournal::Event::Kind::Answer;
        e.sequence = 1;
        e.position = 1;
        e.given = 1;
        e.verdict = TestJournal::Verdict::Right;
        // The first value is the used time at 60000 to the minute, so 15 minutes give 900000. The
        // LL suffix does the product in 64 bits.
        e.clock = {minutesUsed * 60000LL, minutesUsed, 5};
        // Without a name the file is called after the attempt, which is random. Tests that look up
        // a file name or depend on the order of entries pass a fixed one.
        const QString path =
            TestJournal::folder(home) + (name.isEmpty() ? TestJournal::fileName(h.attempt) : name);
        EXPECT_TRUE(writeAll(path, TestJournal::headerBytes(h) + TestJournal::eventLine(e)));
        return path;
    }
};

// Complaints go to a string of their own that is dropped, so the returned text holds just what the
// command wrote to its output stream. The status is optional.
QString listing(const QString& home, int* status = nullptr) {
    QString listed;
    QString complaints;
    QTextStream out(&listed);
    QTextStream err(&complaints);
    const int s = JournalCommand::list(home, out, err);
    if (status)
        *status = s;
    out.flush();
    return listed;
}

} // namespace

TEST(InterruptedTests, ResumedOnlyOnTheSameBankAndWithTimeLeft) {
    // What happens to the bank between the writing of the journal and the scan.
    enum class Bank { Same, Changed, Gone, SameBytesRewritten };
    struct Case {
        const char* name;
        Bank bank;
        bool timeControl;
        int minutesUsed;
        bool resumable;
        // A fragment of the expected message, empty for a resumable journal. Every string contains
        // the empty one, so the same check on the listed row works for both outcomes.
        const char* reason;
    };
    // The last two rows mark the border: 14 of 15 minutes can still be resumed with time control
    // on, and 15 of 15 can be resumed when time control is off.
    const Case cases[] = {
        {"bank unchanged", Bank::Same, false, 3, true, ""},
        {"bank rewritten with the same bytes", Bank::SameBytesRewritten, false, 3, true, ""},
        {"bank bytes changed", Bank::Changed, false, 3, false, "è cambiato"},
        {"bank gone", Bank::Gone, false, 3, false, "non c'è più"},
        {"test time used up", Bank::Same, true, 15, false, "tempo del test era già finito"},
        {"test time past its limit", Bank::Same, true, 40, false, "tempo del test"},
        {"a minute of test time left", Bank::Same, true, 14, true, ""},
        {"limit reached but time not controlled", Bank::Same, false, 15, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the scan finds exactly one journal and a changed bank
        // doesn't reach the next case.
        Folder f;
        TestJournal::Header h = f.header(QStringLiteral("Rossi Mario"));
        // Must be set before journal() is called, since the header is turned into bytes there.
        h.flags[9] = NumText::int16(c.timeControl ? 1 : 0);
        const QString path = f.journal(h, c.minutesUsed);
        switch (c.bank) {
        case Bank::Same:
            break;
        case Bank::SameBytesRewritten: {
            const QByteArray bytes = readAll(f.bank);
            // Removing the file first makes a new one with the old content, so a check by file
            // identity or time would wrongly see a change, while the hash stays equal.
            ASSERT_TRUE(QFile::remove(f.bank));
            ASSERT_TRUE(writeAll(f.bank, bytes));
            break;
        }
        case Bank::Changed: {
            // Same size, one byte different: only the hash tells.
            QByteArray bytes = readAll(f.bank);
            // The bank ends in "ANSWER: A" and a line feed, so size - 2 is the position of the
            // answer letter: the key goes from A to B and the length stays the same.
            bytes[bytes.size() - 2] = 'B';
            ASSERT_TRUE(writeAll(f.bank, bytes));
            break;
        }
        case Bank::Gone:
            ASSERT_TRUE(QFile::remove(f.bank));
            break;
        }
        const InterruptedTests::Scan scan = InterruptedTests::find(f.home);
        ASSERT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
        ASSERT_EQ(scan.entries.size(), 1);
        const InterruptedTests::Entry& e = scan.entries.first();
        EXPECT_EQ(e.path, path);
        EXPECT_EQ(e.journal.header.attempt, h.attempt);
        // The flag, the action and the reason have to agree: resumable goes with Resume and no
        // reason, otherwise RecordOnly and a reason to show.
        EXPECT_EQ(e.resumable(), c.resumable) << e.reason.toStdString();
        EXPECT_EQ(e.action, c.resumable ? InterruptedTests::Action::Resume
                                        : InterruptedTests::Action::RecordOnly);
        if (c.resumable)
            EXPECT_TRUE(e.reason.isEmpty()) << e.reason.toStdString();
        else
            EXPECT_TRUE(e.reason.contains(QString::fromUtf8(c.reason))) << e.reason.toStdString();
        EXPECT_TRUE(e.sameStudent.isEmpty());

        // The listing keeps its columns and tells the same.
        int status = -1;
        const QString listed = listing(f.home, &status);
        // A journal that can't be resumed is still a good journal, so the status is kOk in both
        // outcomes.
        EXPECT_EQ(status, JournalCommand::kOk);
        EXPECT_TRUE(listed.contains(QStringLiteral("Rossi Mario"))) << listed.toStdString();
        EXPECT_TRUE(listed.contains(QStringLiteral("1 su 2"))) << listed.toStdString();
        EXPECT_TRUE(listed.contains(QStringLiteral("Ripresa"))) << listed.toStdString();
        // Section 1 is the second line of the listing, the row of the single journal. Looking at
        // the row alone keeps words elsewhere in the listing from satisfying the checks.
        const QString shown = listed.section(u'\n', 1, 1);
        EXPECT_EQ(shown.contains(QStringLiteral("riprendibile")), c.resumable)
            << shown.toStdString();
        EXPECT_EQ(shown.contains(QStringLiteral("solo registrazione: ")), !c.resumable)
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.reason))) << shown.toStdString();
    }
}

TEST(InterruptedTests, JournalsThatCannotBeResumedForWhatTheyHold) {
    Folder f;
    // Damaged in the middle: what follows the damage may be lost.
    const TestJournal::Header damaged = f.header(QStringLiteral("Bianchi"));
    // This event is reused for two journals, so the fields that differ are set again before each
    // line is made.
    TestJournal::Event e;
    e.kind = TestJournal::Event::Kind::Pass;
    QByteArray bytes = TestJournal::headerBytes(damaged);
    for (int seq = 1; seq <= 3; ++seq) {
        e.sequence = seq;
        // Entries 1 and 2 stay on the first question and entry 3 moves on to the second.
        e.position = seq == 3 ? 2 : 1;
        QByteArray l = TestJournal::eventLine(e);
        // Overwriting the first byte after the line was made leaves a checksum that no longer
        // fits. A good third line follows, so this can't pass for a last line cut short.
        if (seq == 2)
            l[0] = '9';
        bytes += l;
    }
    ASSERT_TRUE(writeAll(TestJournal::folder(f.home) + QStringLiteral("a.journal"), bytes));
    // Its record may be in the results file already.
    const TestJournal::Header begun = f.header(QStringLiteral("Verdi"));
    e.kind = TestJournal::Event::Kind::Recording;
    // Numbering starts again at 1 because this is the first entry of another journal. Position 0
    // says that the entry belongs to no question.
    e.sequence = 1;
    e.position = 0;
    ASSERT_TRUE(writeAll(TestJournal::folder(f.home) + QStringLiteral("b.journal"),
                         TestJournal::headerBytes(begun) + TestJournal::eventLine(e)));
    // Still running here.
    JournalWriter running;
    // The writer stays open across the scan; that is what makes this journal count as in use.
    ASSERT_TRUE(running.create(f.home, f.header(QStringLiteral("Neri"))));
    // No header at all: told apart, never a crash.
    ASSERT_TRUE(writeAll(TestJournal::folder(f.home) + QStringLiteral("c.journal"), "rotto"));

    const InterruptedTests::Scan scan = InterruptedTests::find(f.home);
    ASSERT_EQ(scan.entries.size(), 3);
    ASSERT_EQ(scan.unreadable.size(), 1);
    EXPECT_TRUE(scan.unreadable.first().path.endsWith(QStringLiteral("c.journal")));
    for (const InterruptedTests::Entry& x : scan.entries) {
        // Entries are told apart by student and not by index, because the running journal is named
        // after its random attempt and may sort anywhere.
        const QString who = x.journal.header.student;
        SCOPED_TRACE(who.toStdString());
        EXPECT_FALSE(x.resumable());
        if (who == QStringLiteral("Bianchi")) {
            EXPECT_EQ(x.action, InterruptedTests::Action::RecordOnly);
            EXPECT_TRUE(x.reason.contains(QStringLiteral("danneggiato")));
        } else if (who == QStringLiteral("Verdi")) {
            EXPECT_EQ(x.action, InterruptedTests::Action::RecordOnly);
            EXPECT_TRUE(x.reason.contains(QStringLiteral("registrazione")));
        } else {
            EXPECT_EQ(who, QStringLiteral("Neri"));
            EXPECT_TRUE(x.inUse);
            // Not even recording is offered here, unlike for the other two: the running test is
            // still adding to the journal.
            EXPECT_EQ(x.action, InterruptedTests::Action::None);
        }
    }
    running.close();
}

// The fixed names a to d give the entries a known order, so index 0 is a.journal and index 3 is
// d.journal.
TEST(InterruptedTests, TwoJournalsOfOneStudentOnOneBankAreFlagged) {
    Folder f;
    f.journal(f.header(QStringLiteral("Rossi Mario")), 1, QStringLiteral("a.journal"));
    f.journal(f.header(QStringLiteral("Rossi Mario")), 2, QStringLiteral("b.journal"));
    // Same name on another bank, another name on the same bank: not the same test.
    TestJournal::Header other = f.header(QStringLiteral("Rossi Mario"));
    // The named bank doesn't exist and the header keeps the hash of STORIA.TXT. The entry must
    // stay unpaired all the same, so an equal hash is not enough to make a pair.
    other.bankFile = f.home + QStringLiteral("TEST/GEO.TXT");
    f.journal(other, 1, QStringLiteral("c.journal"));
    f.journal(f.header(QStringLiteral("Rossi Maria")), 1, QStringLiteral("d.journal"));

    const InterruptedTests::Scan scan = InterruptedTests::find(f.home);
    ASSERT_EQ(scan.entries.size(), 4);
    // The list holds the file name of the other journal, without its folder and without the
    // entry's own name.
    EXPECT_EQ(scan.entries.at(0).sameStudent, QStringList{QStringLiteral("b.journal")});
    EXPECT_EQ(scan.entries.at(1).sameStudent, QStringList{QStringLiteral("a.journal")});
    EXPECT_TRUE(scan.entries.at(2).sameStudent.isEmpty());
    EXPECT_TRUE(scan.entries.at(3).sameStudent.isEmpty());
    const QString listed = listing(f.home);
    EXPECT_TRUE(listed.contains(QStringLiteral("stesso allievo: b.journal")))
        << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("stesso allievo: a.journal")))
        << listed.toStdString();
}

TEST(InterruptedTests, SettingAsideRenamesAndKeepsEveryByte) {
    Folder f;
    const TestJournal::Header h = f.header(QStringLiteral("Rossi Mario"));
    const QString path = f.journal(h, 1);
    const QByteArray bytes = readAll(path);

    QString aside;
    QString why;
    ASSERT_TRUE(InterruptedTests::setAside(f.home, path, &aside, &why)) << why.toStdString();
    // The suffix comes after ".journal", so the name no longer ends as a journal's does and the
    // next scan passes it over.
    EXPECT_EQ(aside, path + QStringLiteral(".scartato"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(readAll(aside), bytes);
    EXPECT_TRUE(InterruptedTests::find(f.home).entries.isEmpty());
    EXPECT_EQ(listing(f.home).trimmed(), QStringLiteral("Nessun test interrotto."));

    // The same name again (a copy put back, set aside twice): the first kept.
    ASSERT_TRUE(writeAll(path, "altro"));
    QString second;
    // The content is now "altro", which is no journal at all: setting aside doesn't depend on the
    // file being readable as one.
    ASSERT_TRUE(InterruptedTests::setAside(f.home, path, &second, &why)) << why.toStdString();
    // The plain name is taken by the first file, so a 2 goes in before the suffix. Both files keep
    // their own bytes, as the next two checks show.
    EXPECT_EQ(second, path + QStringLiteral(".2.scartato"));
    EXPECT_EQ(readAll(aside), bytes);
    EXPECT_EQ(readAll(second), "altro");

    // A journal still written by a running test stays where it is.
    JournalWriter running;
    ASSERT_TRUE(running.create(f.home, f.header(QStringLiteral("Neri"))));
    // The caller may pass null when it doesn't want the new name. The refusal comes from the open
    // writer, so the file must still be there afterwards.
    EXPECT_FALSE(InterruptedTests::setAside(f.home, running.path(), nullptr, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("in corso"))) << why.toStdString();
    EXPECT_TRUE(QFileInfo::exists(running.path()));
    running.close();

    // Nothing there: told, nothing made.
    EXPECT_FALSE(InterruptedTests::setAside(f.home, path, nullptr, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("non esiste"))) << why.toStdString();
}

TEST(InterruptedTests, SettingAsideNeverGoesThroughALinkOutOfTheProgramFolder) {
    Folder f;
    QTemporaryDir outside;
    const QString folder = TestJournal::folder(f.home);
    // The constructor made a real folder here, and a link can't be created under a name that is
    // taken.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The folder path ends in a slash, which cleanPath takes off so that it can serve as the name
    // of the link.
    ASSERT_TRUE(QFile::link(outside.path(), QDir::cleanPath(folder)));
    // Writing through the link puts the file in the outside folder, which the check on the real
    // path confirms before the refusal is tested.
    const QString path =
        f.journal(f.header(QStringLiteral("Rossi Mario")), 1, QStringLiteral("x.journal"));
    const QString real = outside.path() + QStringLiteral("/x.journal");
    ASSERT_TRUE(QFileInfo::exists(real));
    const QByteArray bytes = readAll(real);

    QString why;
    EXPECT_FALSE(InterruptedTests::setAside(f.home, path, nullptr, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("collegamento"))) << why.toStdString();
    EXPECT_EQ(readAll(real), bytes);
    // The outside folder must hold the same single file: neither a renamed journal nor a second
    // one beside it.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("x.journal")});

    // A journal that is itself a link is no journal to rename.
    ASSERT_TRUE(QFile::remove(QDir::cleanPath(folder)));
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(real, folder + QStringLiteral("y.journal")));
    EXPECT_FALSE(
        InterruptedTests::setAside(f.home, folder + QStringLiteral("y.journal"), nullptr, &why));
    // The link must still stand under its old name, so it was neither renamed nor replaced.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("y.journal")).isSymLink());
}
