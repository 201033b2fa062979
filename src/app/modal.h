#pragma once

class QWidget;

// Shows w application-modal and runs a local event loop until it is hidden or
// destroyed. Timers keep firing meanwhile.
void showModal(QWidget* w);
