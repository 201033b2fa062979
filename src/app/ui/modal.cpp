#include "app/ui/modal.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Runs a local event loop until the watched window gets an event that ends
// it, or is destroyed.
class LocalLoop : public QObject {
public:
    // ends picks the event; queued, the loop ends once that event has been
    // handled and whatever it started is done.
    LocalLoop(bool (*ends)(const QEvent*), bool queued) : m_ends(ends), m_queued(queued) {}

    void run(QWidget* w, QEventLoop::ProcessEventsFlags flags) {
        QPointer<QWidget> guard(w);
        w->installEventFilter(this);
        QObject::connect(w, &QObject::destroyed, &m_loop, &QEventLoop::quit);
        m_loop.exec(flags);
        if (guard)
            guard->removeEventFilter(this);
    }

    QEventLoop& loop() { return m_loop; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_ends(event)) {
            if (m_queued)
                QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
            else
                m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop m_loop;
    bool (*m_ends)(const QEvent*);
    bool m_queued;
};

} // namespace

void showModal(QWidget* w) {
    if (!w)
        return;
    QPointer<QWidget> guard(w);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    w->activateWindow();
    if (guard && guard->isVisible()) {
        // A window made into an icon gets a hide from the window system, but
        // it is still open: only a hide of the program's own ends the display.
        LocalLoop local(
            [](const QEvent* e) { return e->type() == QEvent::Hide && !e->spontaneous(); }, false);
        local.run(w, QEventLoop::DialogExec);
    }
    if (guard)
        guard->setWindowModality(Qt::NonModal);
}

void waitUntilPainted(QWidget* w, int maxMs) {
    if (!w || !w->isVisible())
        return;
    LocalLoop local([](const QEvent* e) { return e->type() == QEvent::Paint; }, true);
    QTimer::singleShot(maxMs, &local.loop(), &QEventLoop::quit);
    local.run(w, QEventLoop::ExcludeUserInputEvents);
}
