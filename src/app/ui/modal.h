#pragma once

class QWidget;

// Shows w application-modal and runs a local event loop until it is hidden or
// destroyed. Timers keep firing meanwhile.
void showModal(QWidget* w);

// Runs a local event loop until the shown window w has been painted, or for
// at most maxMs milliseconds when the window system does not show it (a
// window started as an icon). Keys and clicks wait in the queue meanwhile.
void waitUntilPainted(QWidget* w, int maxMs);
