/*
 * Fingerprints a results file and keeps, for one fingerprint at a time, a sorted map of record
 * starts. A caller gets the fingerprint from Identity::of(), asks nearest() where to begin and
 * hands new starts to remember(). A different fingerprint gets no answer from nearest(), and
 * empties the map in remember().
 */
#include "testrun/resultsplaces.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<ResultsPlaces::Identity> ResultsPlaces::Identity::of(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<Identity> id;
    if (::fstat(fd, &st) == 0) {
        constexpr qint64 kTail = 4096;
        char tail[kTail];
        const qint64 size = qint64(st.st_size);
        const qint64 from = std::max<qint64>(0, size - kTail);
        // A file that shrank since fstat() gives fewer bytes than asked and so no identity; an
        // empty file reads 0 of 0 and gets one.
        const ssize_t got = ::pread(fd, tail, size_t(size - from), off_t(from));
        if (got == ssize_t(size - from)) {
            Identity found;
            found.path = path;
            found.device = quint64(st.st_dev);
            found.inode = quint64(st.st_ino);
            found.size = size;
            found.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
            found.tail = qHashBits(tail, size_t(got));
            id = found;
        }
    }
    ::close(fd);
    return id;
}

std::optional<ResultsReader::Place> ResultsPlaces::nearest(const Identity& file, int record) const {
    if (!m_file || *m_file != file || record < 1)
        return std::nullopt;
    // With keys 0, 256 and 290 known, record 300 looks past key 299 and steps back to 290.
    auto it = m_places.upper_bound(record - 1);
    if (it == m_places.begin())
        return std::nullopt;
    return std::prev(it)->second;
}

void ResultsPlaces::remember(const Identity& file, const ResultsReader::Place& place) {
    if (!m_file || *m_file != file) {
        forget();
        m_file = file;
    }
    const bool known = m_places.count(place.records) > 0;
    m_places[place.records] = place;
    // A known place must not be queued twice, or its older entry would evict it early.
    if (known || place.records % kEvery == 0)
        return;
    m_recent.push_back(place.records);
    if (m_recent.size() > kRecent) {
        m_places.erase(m_recent.front());
        m_recent.pop_front();
    }
}

void ResultsPlaces::forget() {
    m_file.reset();
    m_places.clear();
    m_recent.clear();
}
