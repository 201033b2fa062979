#pragma once

#include "core/filelock.h"
#include "testrun/resultsplaces.h"

#include <QFile>
#include <QString>
#include <QStringList>

// The results file of the current bank, held open for appending between the
// set-up and the end of the tests. Every write reaches the disk at once, so a
// crash or the end of the program never loses a finished test.
//
// Several programs may append to one file (PCs sharing a folder): every
// write is made under an exclusive lock of the file, and a caller that must
// look at the file before writing (its header, its last record) holds the
// lock across both with lock().
class ResultsStream {
public:
    ResultsStream() = default;
    ResultsStream(const ResultsStream&) = delete;
    ResultsStream& operator=(const ResultsStream&) = delete;
    ~ResultsStream() { close(); }

    // The program folder: a file inside it is never reached through a
    // folder that links out of it (programfolder::keepsInside).
    void setHome(const QString& home) { m_home = home; }

    // Opens path for appending, creating it when missing. A symbolic link
    // at path is not followed (*why says so).
    bool open(const QString& path, QString* why = nullptr);
    // Opens path for writing, replacing an earlier file of that name.
    bool create(const QString& path, QString* why = nullptr);
    bool isOpen() const { return m_file.isOpen(); }
    // The file last opened, also after it was closed.
    QString path() const { return m_path; }

    // Locks the open file until unlock() (or close()); false, with the
    // reason in *why, when another program held it too long.
    bool lock(QString* why = nullptr);
    void unlock() { m_lock.release(); }
    // How long lock() waits for another program (FileLock::kWaitMs unless set).
    void setLockWait(int ms) { m_lockWaitMs = ms; }
    // The open file is still the one named path(): not removed, and not
    // renamed away by another program starting the file afresh.
    bool stillNamed() const;
    // Bytes in the file now.
    qint64 size() const;
    // The size the file had right after this stream last wrote to it; -1
    // before any write. Equal to size() while nobody else wrote since.
    qint64 sizeAfterLastWrite() const { return m_sizeAfterWrite; }

    // Each line ended by CR LF, then flushed and synced to disk, under the
    // lock. On failure the file is cut back to where it was, so no
    // half-written lines stay.
    bool append(const QStringList& lines, QString* why = nullptr);
    // Cuts or empties the file (under the lock).
    bool resize(qint64 size);
    void close();

    // Where the records of the file read last start, for the next read.
    ResultsPlaces& places() { return m_places; }

private:
    bool openWith(const QString& path, int flags, QString* why);

    QFile m_file;
    FileLock m_lock;
    ResultsPlaces m_places;
    QString m_path;
    QString m_home;
    qint64 m_sizeAfterWrite = -1;
    int m_lockWaitMs = FileLock::kWaitMs;
};
