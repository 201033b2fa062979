/*
 * Takes and drops an exclusive lock on a shared file, by a record lock on its descriptor or by a
 * lock file beside it. acquire repeats one of two attempts, lockRecord or createLockFile, which
 * answer with the same Try values, until one succeeds, one fails for good or the wait runs out.
 * The FileLock returned remembers in m_fd or m_lockFile which way was used, and release undoes
 * that one.
 */
#include "core/filelock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kPollMs = 15;

// Busy is worth another attempt, Unsupported sends acquire from the record lock to the lock file,
// and Failed ends the wait at once.
enum class Try { Locked, Busy, Unsupported, Failed };

// An open-file-description lock where the system has it: unlike a plain
// process lock it is not dropped when this program opens and closes the
// same file elsewhere (as a reader of the file does), and two descriptors
// of one program exclude each other as two programs do.
Try lockRecord(int fd, bool lock) {
    // Zeroed because an open-file-description lock demands an l_pid of 0.
    struct flock fl {};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    // From 0 with length 0 the lock covers the whole file, however far it grows.
    fl.l_len = 0;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return Try::Locked;
    // EINVAL here means that the running kernel does not know the command, and the plain process
    // lock below is tried instead.
    if (errno != EINVAL)
        return errno == EAGAIN || errno == EACCES                          ? Try::Busy
               : errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS ? Try::Unsupported
                                                                           : Try::Failed;
#endif
    if (::fcntl(fd, F_SETLK, &fl) == 0)
        return Try::Locked;
    if (errno == EAGAIN || errno == EACCES)
        return Try::Busy;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)
        return Try::Unsupported;
    return Try::Failed;
}

Try createLockFile(const QByteArray& name) {
    // O_EXCL makes the creation itself the lock: of several programs trying at once, one creates
    // the file and the others get EEXIST.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        // The lock is the existence of the file, not its contents, so a failed write of the
        // process number changes nothing.
        const ssize_t ignored = ::write(fd, pid.constData(), size_t(pid.size()));
        (void)ignored;
        ::close(fd);
        return Try::Locked;
    }
    if (errno != EEXIST)
        return Try::Failed;
    // Left by a program that stopped while holding it.
    struct stat st {};
    // Removing an old file does not take the lock: the answer is still Busy, and the next round
    // has to win the creation like everybody else.
    if (::lstat(name.constData(), &st) == 0 &&
        QDateTime::currentSecsSinceEpoch() - qint64(st.st_mtime) > FileLock::kStaleLockFileSeconds)
        ::unlink(name.constData());
    return Try::Busy;
}

} // namespace

// The source is emptied, so its destructor releases nothing.
FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_lockFile(std::exchange(other.m_lockFile, {})) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is given up first; overwriting the members would leave it taken.
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_lockFile = std::exchange(other.m_lockFile, {});
    }
    return *this;
}

// The descriptor stays the caller's: it is not closed here, and must stay open while the lock is
// held, because release unlocks through it.
FileLock FileLock::acquire(int fd, const QString& path, QString* why, int waitMs, Method method) {
    FileLock lock;
    const QByteArray lockFile = QFile::encodeName(path) + ".lock";
    bool useFile = method == Method::LockFile;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const Try t = useFile ? createLockFile(lockFile) : lockRecord(fd, true);
        if (t == Try::Locked) {
            if (useFile)
                lock.m_lockFile = lockFile;
            else
                lock.m_fd = fd;
            return lock;
        }
        // The switch holds for the rest of the call and is tried at once, without a pause.
        if (t == Try::Unsupported && !useFile) {
            useFile = true;
            continue;
        }
        // errno is still that of the failed attempt; a call put in between could change the reason
        // shown.
        if (t == Try::Failed) {
            if (why)
                *why = QStringLiteral("Impossibile riservare il file %1 per scriverci (%2).")
                           .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return lock;
        }
        // Tested after an attempt, so even a waitMs of 0 tries once. The message rounds up to
        // whole seconds: 1500 ms reads as 2.
        if (waited.elapsed() >= waitMs) {
            if (why)
                *why = QStringLiteral("Il file %1 è in uso da un altro programma (forse Verifex "
                                      "su un altro computer) e non si è liberato in %2 secondi.\n"
                                      "Riprovare fra poco.")
                           .arg(path)
                           .arg((waitMs + 999) / 1000);
            return lock;
        }
        QThread::msleep(kPollMs);
    }
}

// Each member is emptied as it is used, so a second call, or the destructor after it, does
// nothing.
void FileLock::release() {
    if (m_fd >= 0)
        lockRecord(std::exchange(m_fd, -1), false);
    if (!m_lockFile.isEmpty())
        ::unlink(std::exchange(m_lockFile, {}).constData());
}
