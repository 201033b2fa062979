#pragma once

#include "resultsdb/serveraddress.h"

#include <QString>

// A throw-away PostgreSQL server for one test: a cluster made by initdb in
// a temporary folder, listening only on a Unix socket in that folder,
// stopped and removed with the object. PostgreSQL refuses to run as root:
// then the cluster belongs to "nobody" and its programs run as that user.
class PgServer {
public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Empty when the server runs; else why not (binaries missing: see missing()).
    QString problem() const { return m_problem; }
    // The server's programs are not installed.
    bool missing() const { return m_missing; }

    bool start();
    bool stop();

    // Trusted local user "verifex", database "verifex".
    ServerAddress address() const;
    // The same address, as the teacher types it.
    QString addressText() const { return address().text(); }

private:
    bool run(const QString& program, const QStringList& args);

    QString m_bin;
    QString m_dir;
    QString m_problem;
    bool m_missing = false;
    bool m_asNobody = false;
    bool m_running = false;
};
