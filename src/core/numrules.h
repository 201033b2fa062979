#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

class QDate;

// The number rules used wherever typed text or file fields become numbers and
// numbers become text.
namespace numrules {

// The longest leading part of the text that reads as a number: blanks skipped
// (also between digits), optional sign, digits with "." as decimal point and an
// optional exponent. A text with no such part reads as 0.
double leadingNumber(QStringView text);
// The same rule over the bytes of a line of an 8-bit or UTF-8 text: every
// byte above 127 is a character that is no part of a number.
double leadingNumberOfBytes(QByteArrayView bytes);

// Whether the whole text is a number as NumText reads one: blanks (space,
// tab, line ends) around, sign, digits with "." as decimal point, optional
// exponent (e, E, d or D). Nothing when the text holds a character this
// quick look leaves to the full pattern (anything beyond ASCII, vertical tab,
// form feed). Bytes: a line of an 8-bit or UTF-8 text.
std::optional<bool> isPlainNumber(QStringView text);
std::optional<bool> isPlainNumber(QByteArrayView bytes);
// Where the number written in the text from `from` on ends (sign, digits
// with at most one point, an exponent after e, E, d or D only when digits
// follow it), or -1 when none starts there: the number of isPlainNumber
// without the blanks around it.
qsizetype writtenNumberEnd(QStringView text, qsizetype from);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double v);

// A 16-bit whole number from v by roundHalfEven; nothing outside the range.
std::optional<qint16> toInt16(double v);

// Shortest decimal form, "." as point, no zero before the point between -1
// and 1, exponent as E+XX: 12 -> "12", 0.5 -> ".5", -0.5 -> "-.5".
QString shortNumber(double v);

// shortNumber preceded by one blank when not negative: " 12", " .5", "-1".
QString blankSigned(double v);

// The number in the given (by default the system) locale, without blanks or
// group separators: 7.5 -> "7,5" under Italian settings.
QString plainNumber(double v, const QLocale& locale = QLocale::system());

// Six digits ddmmyy of the date, whatever the regional settings.
QString dateText(const QDate& date);

} // namespace numrules
