#include "core/filelock.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Adds one to the number in path, rounds times, each time read, then
// written back under the lock: without mutual exclusion two programs doing
// this lose counts.
bool countUp(const QByteArray& path, int rounds, FileLock::Method method) {
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    for (int i = 0; i < rounds && ok; ++i) {
        QString why;
        FileLock lock = FileLock::acquire(fd, QFile::decodeName(path), &why, 20000, method);
        if (!lock.held()) {
            ok = false;
            break;
        }
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        const long value = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
        ::usleep(200); // the window another writer would fall into
        const QByteArray next = QByteArray::number(qlonglong(value + 1)).leftJustified(20, ' ');
        ok = ::pwrite(fd, next.constData(), size_t(next.size()), 0) == next.size();
    }
    ::close(fd);
    return ok;
}

} // namespace

// Two programs (the PCs of a classroom on one shared folder) take turns.
TEST(FileLock, TwoProgramsNeverWriteAtOnce) {
    for (FileLock::Method method : {FileLock::Method::Auto, FileLock::Method::LockFile}) {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("CONTO.RST"));
        {
            QFile f(QString::fromUtf8(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        constexpr int kRounds = 200;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(countUp(path, kRounds, method) ? 0 : 1);
        const bool mine = countUp(path, kRounds, method);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(mine);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QFile f(QString::fromUtf8(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().trimmed().toInt(), 2 * kRounds) << int(method);
        // The lock file goes with the lock.
        EXPECT_FALSE(QFile::exists(QString::fromUtf8(path) + ".lock"));
    }
}

// Held by another program past the wait: a message naming the file, not a hang.
TEST(FileLock, AHolderThatDoesNotLetGoIsNamed) {
    for (FileLock::Method method : {FileLock::Method::Auto, FileLock::Method::LockFile}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("STORIA.RST");
        QFile a(path);
        QFile b(path);
        ASSERT_TRUE(a.open(QIODevice::ReadWrite));
        ASSERT_TRUE(b.open(QIODevice::ReadWrite));
        QString why;
        FileLock first = FileLock::acquire(a.handle(), path, &why, 100, method);
        ASSERT_TRUE(first.held()) << why.toStdString();
        FileLock second = FileLock::acquire(b.handle(), path, &why, 100, method);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(why.contains(path) && why.contains("in uso")) << why.toStdString();
        first.release();
        second = FileLock::acquire(b.handle(), path, &why, 100, method);
        EXPECT_TRUE(second.held());
    }
}

// A lock file left by a program that stopped while holding it is not waited on for ever.
TEST(FileLock, AStaleLockFileIsTakenOver) {
    QTemporaryDir dir;
    const QString path = dir.filePath("STORIA.RST");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    {
        QFile stale(path + ".lock");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    QString why;
    EXPECT_FALSE(FileLock::acquire(f.handle(), path, &why, 50, FileLock::Method::LockFile).held());
    QFile stale(path + ".lock");
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    const QDateTime old =
        QDateTime::currentDateTime().addSecs(-2 * FileLock::kStaleLockFileSeconds);
    ASSERT_TRUE(stale.setFileTime(old, QFileDevice::FileModificationTime));
    stale.close();
    EXPECT_TRUE(FileLock::acquire(f.handle(), path, &why, 500, FileLock::Method::LockFile).held());
}
