/*
 * Turns cell blocks into "A1:F12" text and back. Both directions shift between the 0-based indexes
 * of the struct and the 1-based rows and letters of the text, and parsing rejects corners that
 * Worksheet::validCell refuses.
 */
#include "workbook/cellrange.h"

#include "workbook/worksheet.h"

#include <QRegularExpression>
#include <utility>

QString CellRange::columnName(int column) {
    QString name;
    // Letters have no zero digit, hence the c - 1 at each step: column 27 starts as 28, gives B,
    // then 1 gives A, so "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString CellRange::cellName(int row, int column) {
    return columnName(column) + QString::number(row + 1);
}

QString CellRange::toText() const {
    const QString first = cellName(firstRow, firstColumn);
    if (firstRow == lastRow && firstColumn == lastColumn)
        return first;
    return first + u':' + cellName(lastRow, lastColumn);
}

namespace {

// One "$B$3" corner as (row, column).
std::optional<std::pair<int, int>> corner(const QString& text) {
    // Seven digits at most keep toInt from overflowing.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int column = 0;
    for (QChar ch : m.captured(1))
        column = column * 26 + (ch.toUpper().unicode() - u'A' + 1);
    const int row = m.captured(2).toInt();
    if (row < 1 || !Worksheet::validCell(row - 1, column - 1))
        return std::nullopt;
    return std::pair{row - 1, column - 1};
}

} // namespace

std::optional<CellRange> CellRange::parse(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() > 2)
        return std::nullopt;
    const auto a = corner(parts.first());
    const auto b = parts.size() == 2 ? corner(parts.last()) : a;
    if (!a || !b)
        return std::nullopt;
    // Sorting rows and columns separately lets "F1:A12" become A1:F12.
    return CellRange{std::min(a->first, b->first), std::min(a->second, b->second),
                     std::max(a->first, b->first), std::max(a->second, b->second)};
}
