#pragma once

#include <QEvent>
#include <QObject>
#include <cstdlib>

// Ends the process once a watched window has been painted (the paint event
// handled), without tearing anything down: the end of a start-up probe.
class PaintedExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            QMetaObject::invokeMethod(
                this, [] { std::_Exit(0); }, Qt::QueuedConnection);
        return false;
    }
};
