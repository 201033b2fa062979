/*
 * Appends lines to a results file through an unbuffered descriptor, under a file lock, and reports
 * success only after fsync(). open() and create() differ only in truncation and share openWith(),
 * which first closes the former file. append() takes the lock itself unless the caller already
 * holds it through lock(), so checks such as stillNamed() and size() can share one lock with the
 * write that follows.
 */
#include "testrun/resultsstream.h"

#include "core/programfolder.h"
#include "core/safewrite.h"
#include "core/textfile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ResultsStream::openWith(const QString& path, int flags, QString* why) {
    close();
    m_path = path;
    m_sizeAfterWrite = -1;
    if (!programfolder::keepsInside(m_home, path, why))
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    // Looked up before the open, since O_CREAT does not tell whether the file was already there.
    const bool existed = ::lstat(name.constData(), &before) == 0;
    // A link in the file's place would send the records to whatever it
    // points at.
    const int fd =
        ::open(name.constData(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (why)
            *why = errno == ELOOP ? QStringLiteral("al posto del file %1 c'è un collegamento "
                                                   "simbolico: non viene seguito.")
                                        .arg(path)
                                  : QStringLiteral("impossibile aprire il file %1 (%2).")
                                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // QFile owns the descriptor only once this succeeds; until then it must be closed by hand.
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // A new file's name reaches the disk too: its records are synced as
    // written, and must not be left nameless by a power cut.
    if (!existed)
        safewrite::syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool ResultsStream::open(const QString& path, QString* why) {
    return openWith(path, O_APPEND, why);
}

bool ResultsStream::create(const QString& path, QString* why) {
    // Appending too: another program may be appending to the same file.
    return openWith(path, O_TRUNC | O_APPEND, why);
}

bool ResultsStream::lock(QString* why) {
    if (!m_file.isOpen())
        return false;
    // Locks do not nest: however often lock() was called, one unlock() frees the file.
    if (m_lock.held())
        return true;
    m_lock = FileLock::acquire(m_file.handle(), m_path, why, m_lockWaitMs);
    return m_lock.held();
}

bool ResultsStream::stillNamed() const {
    if (!m_file.isOpen())
        return false;
    struct stat open {};
    struct stat named {};
    // After a rename the descriptor still leads to the old file while the name may lead to a new
    // one, so device and inode are compared.
    return ::fstat(m_file.handle(), &open) == 0 &&
           ::lstat(QFile::encodeName(m_path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

qint64 ResultsStream::size() const {
    struct stat st {};
    if (!m_file.isOpen() || ::fstat(m_file.handle(), &st) != 0)
        return -1;
    return qint64(st.st_size);
}

bool ResultsStream::append(const QStringList& lines, QString* why) {
    if (!m_file.isOpen())
        return false;
    // A lock the caller took stays held after the append, whether it succeeds or fails.
    const bool ownLock = !m_lock.held();
    if (ownLock && !lock(why))
        return false;
    const QByteArray bytes = textfile::joinLines(lines);
    // Measured under the lock, as the length to return to: if 300 of 500 bytes reach a file of
    // 1000, it is cut back to 1000. A size of -1 stops the write and the cut.
    const qint64 before = size();
    bool ok = before >= 0 && m_file.write(bytes) == bytes.size() && m_file.flush() &&
              ::fsync(m_file.handle()) == 0;
    if (ok) {
        m_sizeAfterWrite = size();
    } else {
        // A disk that filled up half-way must not leave a record that shifts
        // every later one.
        if (before >= 0)
            m_file.resize(before);
        if (why && why->isEmpty())
            *why = m_file.errorString();
    }
    if (ownLock)
        unlock();
    return ok;
}

bool ResultsStream::resize(qint64 size) { return m_file.isOpen() && m_file.resize(size); }

void ResultsStream::close() {
    // Released first, while the handle it was taken on is still open.
    m_lock.release();
    if (m_file.isOpen())
        m_file.close();
}
