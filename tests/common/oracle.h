#pragma once

#include <QString>
#include <QStringList>

// The two readers of .xls files that no one here wrote: python3-xlrd and
// Perl's Spreadsheet::ParseExcel, each run on a file through a small script
// of the data folder that lists what it reads, one fact a line, fields
// separated by tabs. A reader that fails gives its complaint as the only
// line, starting with "FAILED".
namespace oracle {

QStringList xlrd(const QString& path);
QStringList parseExcel(const QString& path);

// The lines of a list that start with the prefix (e.g. "cell\t4\t").
QStringList linesStarting(const QStringList& lines, const QString& prefix);

} // namespace oracle
