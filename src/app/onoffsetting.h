#pragma once

#include <QString>
#include <optional>

// A switch of the program folder kept in its Verifex.cfg (never in
// Verifex.ini, whose layout is fixed) as "on" or "off"; off when missing or
// written otherwise.
namespace onoffsetting {

bool read(const QString& cfgPath, const QString& key);
// False, with a message in *error, when the file cannot be written.
bool write(const QString& cfgPath, const QString& key, bool on, QString* error);
// "on" or "off" (any case); nothing for any other text.
std::optional<bool> parse(const QString& text);

} // namespace onoffsetting
