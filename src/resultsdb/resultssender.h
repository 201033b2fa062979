#pragma once

#include <QString>
#include <memory>

class QThread;

// Sends a program folder's unsent attempts to the school's server in a
// thread of its own, so that a slow or absent server never holds up the
// program: at start and after each recorded test. Nothing is said when the
// server is away; the attempts wait for the next send or `verifex --sync`.
// The object waits for a send under way when it goes.
class ResultsSender {
public:
    ResultsSender();
    ~ResultsSender();
    ResultsSender(const ResultsSender&) = delete;
    ResultsSender& operator=(const ResultsSender&) = delete;

    // Starts a send when the folder's Verifex.cfg names a server. False
    // when none is named, or a send is still under way (what it did not
    // take goes with the next one).
    bool start(const QString& home);
    // Waits for the send under way, if any.
    void wait();

private:
    std::unique_ptr<QThread> m_thread;
};
