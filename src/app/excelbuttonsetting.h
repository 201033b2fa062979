#pragma once

#include <QString>
#include <optional>

// Whether the results window offers "&EXCEL", the way into the spreadsheet
// editor. A setting of the program folder, kept in its Verifex.cfg beside the
// secrets; off unless set.
namespace excelbuttonsetting {

bool read(const QString& cfgPath);
// False, with a message in *error, when the file cannot be written.
bool write(const QString& cfgPath, bool on, QString* error);
// "on" or "off" (any case); nothing for any other text.
std::optional<bool> parse(const QString& text);

} // namespace excelbuttonsetting
