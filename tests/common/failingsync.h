#pragma once

#include <atomic>

// While alive, every fsync and fdatasync of this process fails with ENOSPC,
// as on a disk that takes the bytes into its cache and finds no room for
// them when they must reach it (network and copy-on-write file systems,
// delayed allocation). The calls of the toolkit are caught as well: the
// test program itself defines the two functions (failingsync.cpp).
namespace failingsync {
extern std::atomic<int> failing;
}

class FailingSync {
public:
    FailingSync() { ++failingsync::failing; }
    ~FailingSync() { --failingsync::failing; }
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;
};
