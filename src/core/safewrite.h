#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Files a teacher relies on (printouts, workbooks) are replaced whole or not
// at all: the new contents go to a temporary file in the same folder, every
// write and the close are checked, and only then is it renamed over the old
// file and the folder synced. A full disk or a failed write leaves the
// earlier file as it was.
namespace safewrite {

// True when a and b name one file: the same file after links (also hard
// links), or the same name ignoring case in the same folder, since the
// program looks its files up ignoring case.
bool sameFile(const QString& a, const QString& b);

// Replaces path with bytes. A symbolic link at path is replaced by the file,
// never written through; anything there that is not a plain file (a folder, a
// device) is refused. An earlier file keeps its permissions. False with the
// reason, in Italian, in *why.
bool write(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// Syncs the folder, so that a file just created, renamed or removed in it
// stays so after a power cut. False when the folder cannot be synced (some
// file systems cannot); the change itself is made all the same.
bool syncFolder(const QString& folder);

// Makes folder and any missing folder above it, each one's new entry synced
// to disk in its parent. False when one cannot be made.
bool makeFolders(const QString& folder);

// Renames from to to (both in one folder) and syncs the folder.
bool rename(const QString& from, const QString& to);

// Renames the file at path, in its folder, to its name followed by the time
// it was last written, its suffix kept ("STORIA.RST" becomes
// "STORIA_2026-12-15_10-40-12.RST", then "..._2.RST" and on when taken), so
// a new file of the same name never replaces it. The new path; nothing when
// it cannot be renamed.
std::optional<QString> keepAside(const QString& path);

} // namespace safewrite
