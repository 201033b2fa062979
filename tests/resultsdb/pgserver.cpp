#include "pgserver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>
#include <pwd.h>
#include <unistd.h>

namespace {

// The newest server installed.
QString serverBin() {
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(v) + QStringLiteral("/bin/");
        const QVersionNumber version = QVersionNumber::fromString(v);
        if (QFileInfo(bin + QStringLiteral("initdb")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("pg_ctl")).isExecutable() &&
            (best.isEmpty() || version > bestVersion)) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

} // namespace

PgServer::PgServer() {
    m_bin = serverBin();
    if (m_bin.isEmpty()) {
        m_missing = true;
        m_problem = QStringLiteral("PostgreSQL is not installed (no initdb and pg_ctl under "
                                   "/usr/lib/postgresql/*/bin; scripts/setup installs them)");
        return;
    }
    // A short folder: a socket's path has room for about a hundred bytes.
    QByteArray templ = QByteArrayLiteral("/tmp/verifex-pg-XXXXXX");
    if (!::mkdtemp(templ.data())) {
        m_problem = QStringLiteral("cannot make a temporary folder");
        return;
    }
    m_dir = QString::fromLocal8Bit(templ);
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(templ.constData(), nobody->pw_uid, nobody->pw_gid) != 0 ||
            QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()) {
            m_problem = QStringLiteral("running as root, and the folder cannot be given to "
                                       "the user nobody to run PostgreSQL as");
            return;
        }
        m_asNobody = true;
    }
    if (!run(m_bin + QStringLiteral("initdb"),
             {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("verifex"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
              QStringLiteral("--no-sync")}))
        return;
    if (!start())
        return;
    // The test's own database.
    if (!run(m_bin + QStringLiteral("createdb"),
             {QStringLiteral("-h"), m_dir, QStringLiteral("-U"), QStringLiteral("verifex"),
              QStringLiteral("verifex")}))
        return;
}

PgServer::~PgServer() {
    if (m_running)
        stop();
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

bool PgServer::run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (m_asNobody)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                            program} +
                    args);
    else
        p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(120000) ||
        p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_problem = QStringLiteral("%1 %2 failed: %3")
                        .arg(program, args.join(u' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool PgServer::start() {
    // Only the socket in the test's folder; no TCP port, nothing shared.
    m_running = run(m_bin + QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-l"),
                     m_dir + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-o"),
                     QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' "
                                    "-c fsync=off")
                         .arg(m_dir),
                     QStringLiteral("start")});
    return m_running;
}

bool PgServer::stop() {
    const bool stopped =
        run(m_bin + QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-w"),
             QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
    if (stopped)
        m_running = false;
    return stopped;
}

ServerAddress PgServer::address() const {
    ServerAddress a;
    a.user = QStringLiteral("verifex");
    a.host = m_dir;
    a.port = 5432;
    a.database = QStringLiteral("verifex");
    return a;
}
