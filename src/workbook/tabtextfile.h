#pragma once

#include <QString>
#include <optional>

class Worksheet;

// A sheet as tab-separated text: one line a row, cells split by tabs, the
// way question banks are kept (text files named ".XLS"). Reading accepts
// UTF-8 or Windows-1252 and any line end; a field that is a number in the
// file's form ("." as decimal point) becomes a number cell. Writing gives
// UTF-8 with CR LF, numbers with ".", and replaces tabs and line breaks
// inside a cell by blanks, so a cell never splits.
namespace tabtextfile {

std::optional<Worksheet> read(const QString& path, QString* error = nullptr);
bool write(const Worksheet& sheet, const QString& path, QString* error = nullptr);

} // namespace tabtextfile
