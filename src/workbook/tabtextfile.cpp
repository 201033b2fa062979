/*
 * Converts between a sheet and tab-separated lines. Reading stores each non-empty field as a
 * number or a text; writing walks the filled cells in key order and makes up the empty rows and
 * fields between them. Numbers use the C locale both ways, so the files do not depend on the
 * desktop's settings. Of a formula only the value is written.
 */
#include "workbook/tabtextfile.h"

#include "core/safewrite.h"
#include "core/textfile.h"
#include "workbook/cellrange.h"
#include "workbook/worksheet.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace tabtextfile {

namespace {

QString cellText(const SheetCell& c) {
    const CellValue& v = c.value;
    switch (v.type) {
    case CellValue::Type::Empty:
        return QString();
    case CellValue::Type::Number:
        // The shortest digits that read back as the same double, so saving loses no precision.
        return QLocale::c().toString(v.number, 'g', QLocale::FloatingPointShortest);
    case CellValue::Type::Text:
        return v.text;
    case CellValue::Type::Boolean:
        return v.boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellValue::Type::Error:
        return CellValue::errorText(v.error);
    }
    return QString();
}

} // namespace

std::optional<Worksheet> read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QStringList lines = textfile::splitLines(textfile::decode(file.readAll()));
    static const QRegularExpression number(
        QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
    Worksheet sheet;
    for (int r = 0; r < lines.size(); ++r) {
        if (r >= Worksheet::kMaxRows) {
            if (error)
                *error = QStringLiteral("%1: più di %2 righe").arg(path).arg(Worksheet::kMaxRows);
            return std::nullopt;
        }
        const QStringList fields = lines.at(r).split(u'\t');
        // Fields past the last column are dropped, while too many rows refuse the whole file.
        for (int c = 0; c < fields.size() && c < Worksheet::kMaxColumns; ++c) {
            const QString& f = fields.at(c);
            if (f.isEmpty())
                continue;
            bool ok = false;
            // When the pattern does not match, or the number is too large for a double, ok stays
            // or becomes false and the field is kept as text.
            const double v = number.match(f).hasMatch() ? QLocale::c().toDouble(f, &ok) : 0;
            sheet.setValue(r, c, ok ? CellValue::ofNumber(v) : CellValue::ofText(f));
        }
    }
    return sheet;
}

bool write(const Worksheet& sheet, const QString& path, QString* error) {
    QStringList lines;
    int row = 0;
    QStringList fields;
    auto endRow = [&] {
        lines << fields.join(u'\t');
        fields.clear();
    };
    // Relies on the keys running row by row and, within a row, column by column: a finished row is
    // never reopened.
    for (const auto& [key, cell] : sheet.cells()) {
        const QString text = cellText(cell);
        if (text.isEmpty())
            continue;
        const int r = Worksheet::rowOf(key);
        // Closes the current row and adds an empty line for each row skipped.
        while (row < r) {
            endRow();
            ++row;
        }
        while (fields.size() < Worksheet::columnOf(key))
            fields << QString();
        QString clean = text;
        clean.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]")), QStringLiteral(" "));
        fields << clean;
    }
    // The last row is still open after the loop. A sheet with nothing to write gives no lines at
    // all.
    if (!fields.isEmpty() || !lines.isEmpty())
        endRow();
    return safewrite::write(path, textfile::joinLines(lines), error);
}

} // namespace tabtextfile
