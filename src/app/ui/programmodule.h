#pragma once

class QLibrary;
class QString;

// The program's own modules: libraries of windows and services it loads
// the first time they are wanted, so that starting the program does not load
// the libraries behind them. A module lies beside the program in the build
// and under the library folder once installed.
namespace programmodule {

// Loads the module called name (without its suffix) into library; false
// when it is nowhere to be found or does not load.
bool load(QLibrary& library, const QString& name);

// A folder looked in after the program's own places, for a program that
// runs from elsewhere in the build (the tests). The program itself never
// looks outside its own places.
void addSearchFolder(const QString& folder);

} // namespace programmodule
