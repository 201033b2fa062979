#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Workbook;

// Writes a workbook as a binary .xls file (BIFF8 records in a compound
// file), the format every spreadsheet program opens. Equal fonts and cell
// formats are shared, texts go into the shared string table, print area and
// print titles become the built-in names.
class XlsWriter {
public:
    explicit XlsWriter(const Workbook& book) : m_book(book) {}

    // The bytes of the file.
    QByteArray toBytes();

    // Writes the file next to path and renames it over path, so a failed
    // write leaves an earlier file whole. On failure, error holds the reason.
    bool write(const QString& path, QString* error = nullptr);

    // Formulas that could not be stored as formulas (an unknown function):
    // their last value was written instead. Filled by toBytes.
    const QStringList& warnings() const { return m_warnings; }

private:
    const Workbook& m_book;
    QStringList m_warnings;
};
