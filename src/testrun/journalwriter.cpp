/*
 * Keeps an append-only log of events on disk under an exclusive flock. create() or reopen() sets
 * the path, the last sequence number and, through openLocked(), the descriptor; the event methods
 * then fill an Event and hand it to append(), which numbers, writes and syncs it. After a failed
 * write append() refuses further events until finish(), create() or reopen() clears the flag.
 * finish() writes the end line, removes the file and releases the lock, in that order.
 */
#include "testrun/journalwriter.h"

#include "core/programfolder.h"
#include "core/safewrite.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ELOOP comes from O_NOFOLLOW meeting a link and EWOULDBLOCK from a lock held elsewhere; codes not
// listed get the system's own text.
QString reason(int err) {
    switch (err) {
    case ENOSPC:
    case EFBIG:
        return QStringLiteral("disco pieno");
    case EDQUOT:
        return QStringLiteral("spazio a disposizione esaurito (quota del disco)");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case EROFS:
        return QStringLiteral("disco in sola lettura");
    case ELOOP:
        return QStringLiteral("al suo posto c'è un collegamento");
    case EWOULDBLOCK:
        return QStringLiteral("è in uso da un altro programma");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

// Returns false so that callers can set the reason and leave in one statement; why may be null.
bool fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

} // namespace

bool JournalWriter::create(const QString& home, const TestJournal::Header& header, QString* why) {
    close();
    m_failed = false;
    m_sequence = 0;
    m_attempt = header.attempt;
    const QString folder = TestJournal::folder(home);
    m_path = folder + TestJournal::fileName(header.attempt);
    // Asked before makeFolders(), so a path refused here leaves nothing created.
    if (!programfolder::keepsInside(home, m_path, why))
        return false;
    if (!safewrite::makeFolders(folder))
        return fail(why, QStringLiteral("Impossibile creare la cartella %1.").arg(folder));
    QString problem;
    if (!safewrite::write(m_path, TestJournal::headerBytes(header), &problem))
        return fail(why,
                    QStringLiteral("Impossibile scrivere il file %1: %2.").arg(m_path, problem));
    if (openLocked(why))
        return true;
    // A journal nobody writes to would stand for a test interrupted.
    QFile::remove(m_path);
    return false;
}

bool JournalWriter::reopen(const QString& path, const TestJournal::Journal& journal, QString* why) {
    close();
    m_failed = false;
    m_path = path;
    m_attempt = journal.header.attempt;
    // With a last event numbered 7 the next line gets 8; a journal holding just its header goes on
    // from 0.
    m_sequence = journal.events.isEmpty() ? 0 : journal.events.last().sequence;
    if (!openLocked(why))
        return false;
    // Anything after the last whole event (a line cut short, damage) goes:
    // the next line must follow the last one read.
    struct stat st {};
    // The size is checked under the lock, since the journal was read before it was taken. With 900
    // whole bytes in a file of 950 the last 50 are cut; a file now shorter than 900 has changed
    // since it was read and is refused.
    const qint64 keep = journal.wholeBytes;
    if (::fstat(m_fd, &st) != 0 || keep > st.st_size ||
        (keep < st.st_size && ::ftruncate(m_fd, keep) != 0)) {
        const QString text =
            QStringLiteral("Impossibile scrivere il file %1: %2.")
                .arg(m_path,
                     keep > st.st_size ? QStringLiteral("il file è cambiato") : reason(errno));
        close();
        return fail(why, text);
    }
    return true;
}

bool JournalWriter::openLocked(QString* why) {
    // Without O_CREAT the file must already exist. O_APPEND puts writes at the end even after a
    // cut, O_NOFOLLOW refuses a link as the last part of the path, and O_CLOEXEC keeps a program
    // started from here from inheriting the descriptor and the lock with it.
    m_fd =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        return fail(
            why, QStringLiteral("Impossibile aprire il file %1: %2.").arg(m_path, reason(errno)));
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close() may change errno.
        const int err = errno;
        ::close(m_fd);
        m_fd = -1;
        return fail(why, QStringLiteral("Il file %1 %2.").arg(m_path, reason(err)));
    }
    return true;
}

bool JournalWriter::answer(int position, qint16 given, TestJournal::Verdict verdict,
                           const TestJournal::Clock& clock, QString* why) {
    TestJournal::Event e;
    e.kind = TestJournal::Event::Kind::Answer;
    e.position = position;
    e.given = given;
    e.verdict = verdict;
    e.clock = clock;
    return append(e, why);
}

bool JournalWriter::hint(int position, const TestJournal::Clock& clock, QString* why) {
    TestJournal::Event e;
    e.kind = TestJournal::Event::Kind::Hint;
    e.position = position;
    e.clock = clock;
    return append(e, why);
}

bool JournalWriter::pass(int position, const TestJournal::Clock& clock, QString* why) {
    TestJournal::Event e;
    e.kind = TestJournal::Event::Kind::Pass;
    e.position = position;
    e.clock = clock;
    return append(e, why);
}

bool JournalWriter::recordingBegun(QString* why) {
    TestJournal::Event e;
    e.kind = TestJournal::Event::Kind::Recording;
    return append(e, why);
}

bool JournalWriter::finish(QString* why) {
    // With nothing open this still succeeds when no file is left, as after a create() that removed
    // its own.
    if (m_fd < 0)
        return m_path.isEmpty() || !QFileInfo::exists(m_path) ||
               fail(why, QStringLiteral("Il file %1 non si può chiudere.").arg(m_path));
    m_failed = false; // the end line is worth a try however the test went
    TestJournal::Event e;
    e.kind = TestJournal::Event::Kind::End;
    e.attempt = m_attempt;
    QString problem;
    const bool ended = append(e, &problem);
    // Removed while still locked, so a journal that goes is at no moment both free and on disk.
    // Removal alone counts as success, even if the end line failed; if the file stays, its end
    // line keeps it from being recorded again.
    const bool removed = ::unlink(QFile::encodeName(m_path).constData()) == 0;
    const int err = errno;
    close();
    if (removed) {
        safewrite::syncFolder(QFileInfo(m_path).absolutePath());
        return true;
    }
    return fail(why, ended ? QStringLiteral("Il file %1 non si può eliminare (%2); il test è "
                                            "chiuso e non verrà registrato di nuovo.")
                                 .arg(m_path, reason(err))
                           : problem);
}

void JournalWriter::close() {
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
        m_fd = -1;
    }
}

bool JournalWriter::append(TestJournal::Event event, QString* why) {
    if (m_fd < 0 || m_failed)
        return fail(why, QStringLiteral("Il file %1 non è aperto.").arg(m_path));
    // m_sequence moves on only after the sync, so a failed event uses up no number: the end line
    // written later takes it.
    event.sequence = m_sequence + 1;
    const QByteArray bytes = TestJournal::eventLine(event);
    const off_t before = ::lseek(m_fd, 0, SEEK_END);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    int err = 0;
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of no bytes is treated as a full disk, otherwise the loop might never end.
            err = n == 0 ? ENOSPC : errno;
            break;
        }
        p += n;
        left -= n;
    }
    if (err == 0 && ::fsync(m_fd) != 0)
        err = errno;
    if (err != 0) {
        // No half line stays for the next to follow; should the cut fail
        // too, the reader takes the half line for one cut short.
        m_failed = true;
        // If the disk fills after 25 of a line's 40 bytes, a file that had 500 is cut from 525
        // back to 500.
        if (before >= 0 && ::ftruncate(m_fd, before) == 0)
            ::fsync(m_fd);
        return fail(
            why, QStringLiteral("Impossibile scrivere il file %1: %2.").arg(m_path, reason(err)));
    }
    m_sequence = event.sequence;
    return true;
}

// Tries the lock and gives it back on closing. A file that cannot be opened counts as free, so the
// caller has to find that out when reading it. The lock belongs to the opened descriptor, so a
// journal open in this same program also counts as in use.
bool JournalWriter::inUse(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}
