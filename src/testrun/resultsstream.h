#pragma once

#include "testrun/resultsplaces.h"

#include <QFile>
#include <QString>
#include <QStringList>

// The results file of the current bank, held open for appending between the
// set-up and the end of the tests. Every write reaches the disk at once, so a
// crash or the end of the program never loses a finished test.
class ResultsStream {
public:
    ResultsStream() = default;
    ResultsStream(const ResultsStream&) = delete;
    ResultsStream& operator=(const ResultsStream&) = delete;
    ~ResultsStream() { close(); }

    // Opens path for appending, creating it when missing.
    bool open(const QString& path);
    // Opens path for writing, replacing an earlier file of that name.
    bool create(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    // The file last opened, also after it was closed.
    QString path() const { return m_path; }

    // Each line ended by CR LF, then flushed and synced to disk. On failure
    // the file is cut back to where it was, so no half-written lines stay.
    bool append(const QStringList& lines);
    void close();

    // Where the records of the file read last start, for the next read.
    ResultsPlaces& places() { return m_places; }

private:
    QFile m_file;
    ResultsPlaces m_places;
    QString m_path;
};
