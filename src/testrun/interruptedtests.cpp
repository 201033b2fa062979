/*
 * Looks through the journal folder for tests that never came to their end and settles what can
 * still be done with each. find() reads each journal, skips the ended ones and passes the rest to
 * judge(), which allows resuming only if every check passes and otherwise falls back to recording
 * alone, or to nothing while the test is running. The time functions work from the journal's
 * header and events alone. setAside() stands apart from the scan and makes its own checks before
 * it renames a journal.
 */
#include "testrun/interruptedtests.h"

#include "core/programfolder.h"
#include "core/safewrite.h"
#include "testrun/journalwriter.h"
#include "testrun/timelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

bool fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

// Renames from to to only when to is free: a journal set aside earlier is
// never overwritten, even by another PC doing the same at the same moment.
bool renameIfFree(const QString& from, const QString& to, int* err) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    // The kernel checks and renames in one step here, so no other process can take the name in
    // between.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    *err = errno;
    // Only these two say that the flag or the call itself is not supported; other errors, EEXIST
    // among them, are final answers.
    if (*err != EINVAL && *err != ENOSYS)
        return false;
    // A file system that cannot refuse by itself (some network shares):
    // look first.
    struct stat st {};
    // lstat() does not follow links, so a dangling link also counts as a taken name.
    if (::lstat(t.constData(), &st) == 0) {
        *err = EEXIST;
        return false;
    }
    if (::rename(f.constData(), t.constData()) == 0)
        return true;
    *err = errno;
    return false;
}

} // namespace

// The time-test bar as the journal last saw it.
int InterruptedTests::minutesUsed(const TestJournal::Journal& j) {
    // The highest count of all events, not the last one: counts of 3, 12 and 0 give 12, and a
    // journal without events gives 0.
    int used = 0;
    for (const TestJournal::Event& e : j.events)
        used = std::max(used, e.clock.testMinutes);
    return used;
}

qint64 InterruptedTests::msUsed(const TestJournal::Journal& j) {
    qint64 used = 0;
    for (const TestJournal::Event& e : j.events)
        used = std::max(used, e.clock.testMs);
    return used;
}

// No value means no time control, 0 that the time is up. A limit of 30 with 12 minutes used leaves
// 18; with 31 used the difference of -1 is raised to 0.
std::optional<int> InterruptedTests::minutesLeft(const TestJournal::Journal& j) {
    const TestJournal::Header& h = j.header;
    if (h.flags[9].toDouble() != 1)
        return std::nullopt;
    return std::max(0, TimeLimit::fromValue(h.maxTestMinutes).value_or(1) - minutesUsed(j));
}

bool InterruptedTests::timeOver(const TestJournal::Journal& j) {
    const TestJournal::Header& h = j.header;
    if (h.flags[9].toDouble() != 1)
        return false; // no time control: no limit to run out
    // As the test window's bar counts: to 1 at least.
    return minutesUsed(j) >= TimeLimit::fromValue(h.maxTestMinutes).value_or(1);
}

// read.journal has to hold a value; find() passes only results that are ok(). The first check that
// fails gives the reason shown, so the order matters: a test in progress comes before everything
// else, and the bank file is hashed only once it is known to exist and to have a hash to compare
// with.
InterruptedTests::Entry InterruptedTests::judge(const QString& path,
                                                const TestJournal::ReadResult& read) {
    Entry e;
    e.path = path;
    e.journal = *read.journal;
    e.damage = read.damage;
    e.inUse = JournalWriter::inUse(path);
    const TestJournal::Header& h = e.journal.header;
    auto recordOnly = [&](const QString& why) {
        e.action = Action::RecordOnly;
        e.reason = why;
        return e;
    };
    if (e.inUse) {
        e.action = Action::None;
        e.reason = QStringLiteral("il test è ancora in corso");
        return e;
    }
    if (e.journal.recordingBegun())
        return recordOnly(QStringLiteral("la registrazione era già iniziata"));
    if (!e.damage.isEmpty())
        return recordOnly(QStringLiteral("il giornale è danneggiato (%1)").arg(e.damage));
    if (h.bankFile.isEmpty() || !QFileInfo(h.bankFile).isFile())
        return recordOnly(QStringLiteral("il file delle domande %1 non c'è più").arg(h.bankFile));
    if (h.bankHash.isEmpty())
        return recordOnly(
            QStringLiteral("non si può verificare che il file delle domande %1 sia lo stesso")
                .arg(h.bankFile));
    const QString now = TestJournal::hashOf(h.bankFile);
    if (now.isEmpty())
        return recordOnly(
            QStringLiteral("il file delle domande %1 non si può leggere").arg(h.bankFile));
    if (now.compare(h.bankHash, Qt::CaseInsensitive) != 0)
        return recordOnly(QStringLiteral("il file delle domande %1 è cambiato dall'inizio del test")
                              .arg(h.bankFile));
    if (timeOver(e.journal))
        return recordOnly(QStringLiteral("il tempo del test era già finito"));
    e.action = Action::Resume;
    return e;
}

InterruptedTests::Scan InterruptedTests::find(const QString& home) {
    Scan scan;
    const QString folder = TestJournal::folder(home);
    const QFileInfo info(folder);
    // A missing folder means no journals, not an error; one that exists but cannot be read is
    // reported.
    if (!info.exists())
        return scan;
    if (!info.isDir() || !info.isReadable()) {
        scan.error = QStringLiteral("impossibile leggere la cartella %1").arg(folder);
        return scan;
    }
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*") + QLatin1String(TestJournal::kSuffix)},
                                   QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        const TestJournal::ReadResult r = TestJournal::read(path);
        if (!r.ok()) {
            scan.unreadable << Unreadable{path, r.error};
            continue;
        }
        if (r.journal->ended())
            continue; // recorded already; only its removal failed
        scan.entries << judge(path, r);
    }
    // One student, one bank, two tests interrupted: which counts is the
    // teacher's call, so both are pointed out.
    QHash<QString, QList<qsizetype>> byStudent;
    for (qsizetype i = 0; i < scan.entries.size(); ++i) {
        const TestJournal::Header& h = scan.entries.at(i).journal.header;
        // The null character keeps the two parts apart: without it, "ab" with "c" and "a" with
        // "bc" would share a key.
        byStudent[h.student + QChar(0) + h.bankFile] << i;
    }
    for (const QList<qsizetype>& group : std::as_const(byStudent)) {
        if (group.size() < 2)
            continue;
        // Each entry of a group gets the names of the others: of three, the first gets the second
        // and third.
        for (qsizetype i : group)
            for (qsizetype k : group)
                if (k != i)
                    scan.entries[i].sameStudent << QFileInfo(scan.entries.at(k).path).fileName();
    }
    return scan;
}

bool InterruptedTests::setAside(const QString& home, const QString& path, QString* aside,
                                QString* why) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    if (!programfolder::keepsInside(home, info.absoluteFilePath(), why))
        return false;
    struct stat st {};
    // A link is looked at itself, not its target, so the check below turns it away even when it
    // points to a journal.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return fail(why, QStringLiteral("Il giornale %1 non esiste.").arg(path));
    if (!S_ISREG(st.st_mode))
        return fail(why,
                    QStringLiteral("%1 non è un giornale: non viene messo da parte.").arg(path));
    if (JournalWriter::inUse(path))
        return fail(why, QStringLiteral("Il test del giornale %1 è ancora in corso: non viene "
                                        "messo da parte.")
                             .arg(path));
    // The first try is name.scartato, then name.2.scartato up to name.999.scartato. Only a taken
    // name leads to the next try; another error ends the loop at once.
    for (int n = 1; n < 1000; ++n) {
        const QString target = folder + u'/' + name +
                               (n == 1 ? QString() : QStringLiteral(".%1").arg(n)) +
                               QStringLiteral(".scartato");
        int err = 0;
        if (renameIfFree(path, target, &err)) {
            safewrite::syncFolder(folder);
            if (aside)
                *aside = target;
            return true;
        }
        if (err != EEXIST && err != ENOTEMPTY)
            return fail(why, QStringLiteral("Impossibile rinominare il giornale %1: %2.")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(err))));
    }
    return fail(why, QStringLiteral("Impossibile rinominare il giornale %1: troppi giornali "
                                    "scartati con lo stesso nome.")
                         .arg(path));
}

QString InterruptedTests::describe(const Entry& e) {
    switch (e.action) {
    case Action::Resume:
        return QStringLiteral("riprendibile");
    case Action::RecordOnly:
        return QStringLiteral("solo registrazione: ") + e.reason;
    case Action::None:
        return e.reason;
    }
    // Reached only by a value without a case above.
    return QString();
}
