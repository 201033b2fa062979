#pragma once

#include <QStringList>

class QWidget;

// The controls of window, shown or not, whose text would not show whole: a
// label, button, check box, group title, line edit, combo box entry, list or
// table cell or header narrower (or lower) than its text. Each is described
// as "name: text (needs N, has M)", so a failure says what to widen.
QStringList cutTexts(QWidget* window);
