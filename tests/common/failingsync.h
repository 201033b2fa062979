#pragma once

#include <QStringList>
#include <atomic>

// While alive, every fsync and fdatasync of this process fails with ENOSPC,
// as on a disk that takes the bytes into its cache and finds no room for
// them when they must reach it (network and copy-on-write file systems,
// delayed allocation). The calls of the toolkit are caught as well: the
// test program itself defines the two functions (failingsync.cpp).
namespace failingsync {
extern std::atomic<int> failing;
extern std::atomic<int> logging;
// What was synced while a SyncLog lived: the path of each file or folder.
QStringList& synced();
} // namespace failingsync

class FailingSync {
public:
    FailingSync() { ++failingsync::failing; }
    ~FailingSync() { --failingsync::failing; }
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;
};

// While alive, the paths of the files and folders synced are kept in
// failingsync::synced(), emptied first.
class SyncLog {
public:
    SyncLog() {
        failingsync::synced().clear();
        ++failingsync::logging;
    }
    ~SyncLog() { --failingsync::logging; }
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;
    const QStringList& paths() const { return failingsync::synced(); }
};
