#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Text files as the program reads and writes them: UTF-8 written, lines
// ended by CR LF; on reading UTF-8 (with or without BOM) or, when the bytes
// are not valid UTF-8, Windows-1252; CR LF, LF or a lone CR end a line.
namespace textfile {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);

// Lines of a text; a last line without its end is kept, an empty text has none.
QStringList splitLines(const QString& text);

// Whole file as text, nothing when it cannot be read.
std::optional<QString> readText(const QString& path);
std::optional<QStringList> readLines(const QString& path);

// The lines as written: UTF-8, each ended by CR LF.
QByteArray joinLines(const QStringList& lines);

// Replaces the file as a whole with the bytes (written aside, then renamed).
bool writeBytes(const QString& path, const QByteArray& bytes);

// writeBytes of joinLines.
bool writeLines(const QString& path, const QStringList& lines);

} // namespace textfile
