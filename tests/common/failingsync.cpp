#include "failingsync.h"

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace failingsync {
std::atomic<int> failing{0};
}

// These take the place of the C library's for the whole test program (the
// toolkit's calls included); outside a FailingSync they do what it does.
extern "C" int fsync(int fd) {
    if (failingsync::failing > 0) {
        errno = ENOSPC;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    if (failingsync::failing > 0) {
        errno = ENOSPC;
        return -1;
    }
    return int(::syscall(SYS_fdatasync, fd));
}
