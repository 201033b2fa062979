#pragma once

#include <QLocale>
#include <QString>

// A number shown in a cell's number format, as spreadsheet programs show
// it: sections for positive, negative and zero values; texts in quotes and
// after "\"; currency tags ([$€-410]); digits with "0", "#", "?", groups
// (",") and decimals ("."), "%" and exponents (0.00E+00); and dates and
// times (d, m, y, h, s, AM/PM) counted from the workbook's first day.
// Separators, month and day names follow the given locale, as everything
// shown does. Colours and conditions in brackets are left out.
namespace numberformat {

// True when the format shows a date or a time.
bool isDateTime(const QString& format);

QString format(double value, const QString& format, const QLocale& locale, bool date1904 = false);

} // namespace numberformat
