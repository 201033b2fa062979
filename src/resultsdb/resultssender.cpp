/*
 * Runs ResultsDatabase::sendUnsent on a worker thread, one at a time for each object: start
 * refuses while a send is running, and otherwise joins the finished thread before replacing it.
 * The destructor joins too.
 */
#include "resultsdb/resultssender.h"

#include "resultsdb/resultsdatabase.h"
#include "resultsdb/serveraddress.h"

#include <QThread>

ResultsSender::ResultsSender() = default;

ResultsSender::~ResultsSender() { wait(); }

bool ResultsSender::start(const QString& home) {
    const std::optional<ServerAddress> address =
        ServerAddress::stored(home + QStringLiteral("Verifex.cfg"));
    if (!address || (m_thread && m_thread->isRunning()))
        return false;
    wait();
    // The thread opens its own connections, as Qt SQL wants.
    m_thread.reset(QThread::create([home, a = *address] { ResultsDatabase::sendUnsent(home, a); }));
    m_thread->start();
    return true;
}

void ResultsSender::wait() {
    if (m_thread)
        m_thread->wait();
}
