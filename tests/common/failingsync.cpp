#include "failingsync.h"

#include <QByteArray>
#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace failingsync {
std::atomic<int> failing{0};
std::atomic<int> logging{0};
QStringList& synced() {
    static QStringList paths;
    return paths;
}

namespace {
void log(int fd) {
    if (logging <= 0)
        return;
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0)
        synced() << QString::fromLocal8Bit(target, n);
}
} // namespace
} // namespace failingsync

// These take the place of the C library's for the whole test program (the
// toolkit's calls included); outside a FailingSync they do what it does.
extern "C" int fsync(int fd) {
    failingsync::log(fd);
    if (failingsync::failing > 0) {
        errno = ENOSPC;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    failingsync::log(fd);
    if (failingsync::failing > 0) {
        errno = ENOSPC;
        return -1;
    }
    return int(::syscall(SYS_fdatasync, fd));
}
