#pragma once

class QTranslator;

// The application as every start of the program sets it up, once the
// QApplication exists: its name, icon and desktop entry, the toolkit's own
// dialogs and buttons in Italian (when their translation is installed;
// italian holds it and must live as long as the application), and the
// 8.25-point sans the windows were drawn for as every control's font
// unless the window gives another.
void setUpApplication(QTranslator& italian);
