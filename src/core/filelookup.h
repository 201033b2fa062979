#pragma once

#include <QString>
#include <QStringList>

// File look-ups that ignore case: banks, pictures and sounds come from
// machines where STORIA.XLS and storia.xls are the same file.
namespace filelookup {

// Full path of the entry relPath (which may hold "/"-separated folders) under
// dir, each part matched ignoring case, an exact match preferred. Empty when
// nothing matches.
QString findNoCase(const QString& dir, const QString& relPath);

// Names of the files in dir matching the wildcard pattern ("*.XLS"), ignoring
// case, sorted ignoring case.
QStringList listNoCase(const QString& dir, const QString& pattern);

// True when dir holds at least one file matching the pattern.
bool anyNoCase(const QString& dir, const QString& pattern);

} // namespace filelookup
