#pragma once

#include <QString>
#include <optional>

class App;
class QCommandLineParser;

// The command-line options of the spreadsheet editor: --excel-button sets
// whether the results window offers "&EXCEL"; --sheet opens the editor on
// its own.
namespace sheetcommandline {

void addOptions(QCommandLineParser& parser);

// --excel-button on|off: stores the setting of the program folder and gives
// the exit status. Nothing when the option was not given.
std::optional<int> runSetting(const QCommandLineParser& parser, const QString& home);

// --sheet [FILE]: opens the editor on its own, on the workbook or bank FILE
// when one is given, and runs until it is closed. Nothing when the option was
// not given.
std::optional<int> runEditor(const QCommandLineParser& parser, App& app);

} // namespace sheetcommandline
