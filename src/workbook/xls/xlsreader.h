#pragma once

#include "workbook/workbook.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Reads a binary .xls workbook (BIFF8 records in a compound file): what our
// writer writes and the common records of files saved by other spreadsheet
// programs (shared strings, labels, numbers, RK and MULRK, formulas with
// their last values, shared and array formulas, booleans and errors, column and row sizes,
// headings, page set-up, names). Every length and offset is checked before use: a damaged or
// hostile file gives an error, never a crash or a hang.
class XlsReader {
public:
    // The workbook in the bytes, or nothing with an Italian sentence in error.
    // notes lists, one Italian line each, what was read only in part: an
    // array formula becomes the formula of each of its cells.
    static std::optional<Workbook> fromBytes(const QByteArray& bytes, QString* error = nullptr,
                                             QStringList* notes = nullptr);
    // The same for a file; the error then names the file.
    static std::optional<Workbook> read(const QString& path, QString* error = nullptr,
                                        QStringList* notes = nullptr);

    // The longest file read: a workbook of a classroom is far smaller.
    static constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;
};
