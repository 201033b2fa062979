#pragma once

#include <QString>
#include <QStringList>

class Workbook;

// Workbook files by type code: 11 is the binary .xls workbook; the tabbed
// text type reads and writes the question banks, tab-separated text files
// that carry the same .XLS name.
namespace workbookfile {

constexpr int kExcel = 11;
constexpr int kTabbedText = 3;

// The types a save dialog offers, in the order of typeAt.
QStringList saveFilters();
int typeAt(int filterIndex);
int filterIndexOf(int type);

// Reads the file into book, which is touched only when the read succeeds;
// the type found goes to *type. A binary workbook is known by its content,
// anything else is read as tabbed text. notes receives what was read only in
// part (see XlsReader).
bool read(const QString& path, Workbook* book, int* type, QString* error,
          QStringList* notes = nullptr);
bool write(const Workbook& book, const QString& path, int type, QString* error);

// The active sheet as tab-separated lines, and back.
QStringList toTabbedText(const Workbook& book);
void fromTabbedText(const QStringList& lines, Workbook* book);

} // namespace workbookfile
