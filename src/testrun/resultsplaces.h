#pragma once

#include "testrun/resultsreader.h"

#include <QString>
#include <deque>
#include <map>
#include <optional>

// Where records of a results file start, remembered from one read of the
// file to the next, so that showing the next record (or the one before, or
// printing them all in turn) reads on from there instead of stepping over
// every record from the first. Places are kept for every 256th record and
// for the few records read last, so memory stays small however long the
// file. They hold only while the file is the one they were taken from: the
// same path, the same file there, the same size, time of change and last
// bytes (a file written again within the clock's tick keeps its time).
class ResultsPlaces {
public:
    // What tells one state of a file from another.
    struct Identity {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        size_t tail = 0; // hash of the last 4 KiB
        bool operator==(const Identity&) const = default;
        // Nothing when the file cannot be looked at.
        static std::optional<Identity> of(const QString& path);
    };

    static constexpr int kEvery = 256;
    static constexpr size_t kRecent = 8;

    // The known place nearest before record `record` (from 1) of the file:
    // the start of that record or of one before it. Nothing when none is
    // known for this file as it is.
    std::optional<ResultsReader::Place> nearest(const Identity& file, int record) const;
    // The start of a record (place.records whole records before it) of the
    // file as it was when it was read; what was known of another file or
    // of an earlier state of it is forgotten first.
    void remember(const Identity& file, const ResultsReader::Place& place);
    void forget();

private:
    std::optional<Identity> m_file;
    std::map<int, ResultsReader::Place> m_places; // by the records before each
    std::deque<int> m_recent;                     // places not on the 256-record grid, oldest first
};
