#pragma once

#include <QByteArray>
#include <QString>

// An exclusive lock on a file that several programs write: the PCs of a
// classroom often share one folder. A record lock on the open file
// (fcntl, which network file systems pass on to the server); where the file
// system refuses record locks, a lock file beside it ("NAME.lock"), created
// only when absent. The lock is waited for a short while, never for ever.
class FileLock {
public:
    enum class Method {
        Auto,     // a record lock, else the lock file
        LockFile, // the lock file only
    };

    // How long a lock held by another program is waited for.
    static constexpr int kWaitMs = 8000;
    // A lock file this old was left by a program that stopped while holding
    // it: a holder keeps it for the few milliseconds of one write.
    static constexpr int kStaleLockFileSeconds = 120;

    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { release(); }

    // Locks the file open as fd, named path. Not held when another program
    // kept it locked for waitMs, or the lock cannot be taken: *why then says
    // so in Italian, naming the file.
    static FileLock acquire(int fd, const QString& path, QString* why, int waitMs = kWaitMs,
                            Method method = Method::Auto);

    bool held() const { return m_fd >= 0 || !m_lockFile.isEmpty(); }
    void release();

private:
    int m_fd = -1;         // record lock on this descriptor
    QByteArray m_lockFile; // or this lock file, removed on release
};
