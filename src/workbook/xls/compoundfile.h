#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The compound file that wraps the binary workbook: a small file system of
// 512-byte sectors chained through an allocation table, with a directory of
// named streams. The writer makes a file of one stream; the reader finds a
// stream by name in any file of version 3 or 4 and checks every sector
// number, size and chain before it follows it.
namespace compoundfile {

// True when the bytes begin with the compound file signature.
bool hasSignature(const QByteArray& file);

// A compound file holding one stream with this name and content.
QByteArray build(const QString& streamName, const QByteArray& stream);

// The content of the stream named (ignoring case), or nothing with an
// Italian sentence in error saying what is wrong with the file.
std::optional<QByteArray> readStream(const QByteArray& file, const QString& streamName,
                                     QString* error);

} // namespace compoundfile
