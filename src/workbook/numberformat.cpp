/*
 * Turns a number into the text its format asks for. format() cuts the format into sections at its
 * semicolons, picks one by the sign of the value, and has pieces() cut that section into literals
 * and codes. The pieces then go to dateTime() or to number(), which walk them and build the text.
 * The same characters mean different things in date mode, so isDateTime() has to be asked before
 * the section is cut for showing. Nothing is kept between calls.
 */
#include "workbook/numberformat.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <cmath>
#include <vector>

namespace numberformat {

namespace {

// One piece of a format section.
struct Piece {
    // A Digits piece holds a run of pattern characters such as "#,##0.00", or a lone "%" that
    // number() counts apart from the pattern.
    enum Kind { Literal, Code, AmPm, Digits };
    Kind kind = Literal;
    // Besides the date and time letters there is a code made of "f", which pieces() creates for
    // parts of a second: "ss.00" gives "ss" and "ff".
    QString text;         // the literal, or the code's letters (lower case)
    bool elapsed = false; // [h]: hours counted past a day
};

// The sections of a format, split at ";" outside quotes and brackets.
QStringList sections(const QString& f) {
    // Quotes, brackets and backslashes stay in the sections, because pieces() has to read them
    // again.
    QStringList out;
    QString cur;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']' && bracket > 0)
            --bracket;
        else if (!quoted && bracket == 0 && c == u'\\' && i + 1 < f.size()) {
            // The backslash is copied together with the character it protects, so an escaped
            // semicolon does not split: "a\;b;c" gives "a\;b" and "c".
            cur += c;
            cur += f.at(++i);
            continue;
        } else if (!quoted && bracket == 0 && c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last section is added even when it is empty, so the list has at least one entry and
    // format() can take the first without a check.
    out << cur;
    return out;
}

bool isCodeLetter(QChar c) {
    const QChar l = c.toLower();
    return l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's';
}

// The pieces of one section. Letters of dates and times become codes only
// in date mode; otherwise "0#?.,E+-%" are digits and the rest literals.
std::vector<Piece> pieces(const QString& s, bool dateMode) {
    std::vector<Piece> out;
    // Looks back past literals and AM/PM to the nearest code, so that in "ss.00" the seconds are
    // found behind the point.
    auto lastCodeIsSeconds = [&] {
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            if (it->kind == Piece::Code)
                return it->text.startsWith(u's');
        return false;
    };
    // Neighbouring literals are joined into one piece. The test for parts of a second relies on
    // this when it looks for a "." at the end of the last piece.
    auto literal = [&](const QString& t) {
        if (!out.empty() && out.back().kind == Piece::Literal)
            out.back().text += t;
        else
            out.push_back({Piece::Literal, t});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"') {
            // A quote that is never closed runs to the end of the section. The index is left on
            // the closing quote, and the loop steps past it.
            const qsizetype end = s.indexOf(u'"', i + 1);
            literal(s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1));
            i = end < 0 ? s.size() : end;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(s.mid(++i, 1));
        } else if (c == u'_' && i + 1 < s.size()) {
            literal(QStringLiteral(" ")); // the width of the next character
            ++i;
        } else if (c == u'*' && i + 1 < s.size()) {
            ++i; // a fill: left out
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i);
            const QString inside = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            i = end < 0 ? s.size() : end;
            if (inside.startsWith(u'$')) {
                // Keeps what stands between "$" and the first "-": "[$€-410]" gives "€".
                literal(inside.mid(1).section(u'-', 0, 0));
            } else if (dateMode && !inside.isEmpty() && isCodeLetter(inside.at(0)) &&
                       inside.count(inside.at(0)) == inside.size()) {
                // Reached only when one code letter fills the brackets, as in "[h]" or "[mm]". One
                // letter is kept, as elapsed values are not padded to the length of the code.
                out.push_back({Piece::Code, inside.toLower().left(1), true});
            }
            // colours and conditions: left out
        } else if (dateMode && (s.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0 ||
                                s.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0)) {
            // AM/PM has to be taken as a whole, or its "M" would be read as a month.
            const bool full = s.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0;
            out.push_back({Piece::AmPm, full ? QStringLiteral("AM/PM") : QStringLiteral("A/P")});
            // The loop adds one more step, so 4 of the 5 characters, or 2 of the 3, are skipped
            // here.
            i += full ? 4 : 2;
        } else if (dateMode && isCodeLetter(c)) {
            qsizetype j = i;
            while (j < s.size() && s.at(j).toLower() == c.toLower())
                ++j;
            out.push_back({Piece::Code, s.mid(i, j - i).toLower()});
            i = j - 1;
        } else if (dateMode && c == u'0' && lastCodeIsSeconds() &&
                   out.back().kind == Piece::Literal && out.back().text.endsWith(u'.')) {
            // Parts of a second after the seconds.
            qsizetype j = i;
            while (j < s.size() && s.at(j) == u'0')
                ++j;
            // The point leaves the literal because dateTime() writes the locale's own decimal
            // point before the parts of a second.
            out.back().text.chop(1);
            out.push_back({Piece::Code, QString(j - i, u'f')});
            i = j - 1;
        } else if (!dateMode && (QStringLiteral("0#?.,%").contains(c) ||
                                 ((c == u'E' || c == u'e') && i + 1 < s.size() &&
                                  (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')))) {
            // A per-cent sign makes two pieces: a literal that keeps its place in the text, and a
            // Digits piece that makes number() multiply by 100.
            if (c == u'%') { // shown where it stands, and counted
                literal(QStringLiteral("%"));
                out.push_back({Piece::Digits, QStringLiteral("%")});
                continue;
            }
            QString t(c);
            // The sign is taken along with the "E", so number() can count on the exponent's digits
            // starting two characters after it.
            if (c == u'E' || c == u'e')
                t = QStringLiteral("E") + s.at(++i);
            if (!out.empty() && out.back().kind == Piece::Digits && out.back().text != u"%")
                out.back().text += t;
            else
                out.push_back({Piece::Digits, t});
        } else {
            literal(QString(c));
        }
    }
    return out;
}

// The whole part of the value is the day, the rest the time of day. The value is first rounded to
// the smallest unit shown and then split with integers, so a carry runs through seconds, minutes,
// hours and days alike.
QString dateTime(double value, const std::vector<Piece>& ps, const QLocale& locale, bool date1904) {
    if (value < 0 || value > 2958465.99999) // before the first day, past 9999
        return QStringLiteral("#####");
    bool ampm = false;
    // The longest run of "f" sets the precision for all pieces; shorter runs are cut from it.
    int fractionDigits = 0;
    for (const Piece& p : ps) {
        ampm = ampm || p.kind == Piece::AmPm;
        if (p.kind == Piece::Code && p.text.startsWith(u'f'))
            fractionDigits = std::max(fractionDigits, int(p.text.size()));
    }
    const double unit = std::pow(10.0, fractionDigits);
    // Rounding once, before the split, keeps "60" out of the seconds: 0.999999 is 86399.9136
    // seconds, becomes 86400, and shows as 00:00:00 of the next day.
    const double ticks = std::round(value * 86400.0 * unit); // seconds * unit
    const qint64 all = qint64(ticks);
    const qint64 perDay = qint64(86400 * unit);
    qint64 days = all / perDay;
    const qint64 inDay = all % perDay;
    const qint64 secondsInDay = qint64(double(inDay) / unit);
    // What is left below one second, in units: with two digits, 1.25 seconds are 125 ticks, which
    // give second 1 and fraction 25.
    const int fraction = int(inDay - qint64(double(secondsInDay) * unit));
    const int hour = int(secondsInDay / 3600), minute = int(secondsInDay / 60 % 60),
              second = int(secondsInDay % 60);

    // The 1900 calendar counts a 29 February 1900 that never was (day 60).
    int y = 1900, m = 1, d = 0, weekday = 6;
    // Day 0 of the 1900 calendar keeps the values set above, a "0 January 1900" that QDate cannot
    // hold. In the 1904 calendar day 0 is a real date, 1 January 1904.
    if (date1904) {
        const QDate date = QDate(1904, 1, 1).addDays(days);
        y = date.year(), m = date.month(), d = date.day(), weekday = date.dayOfWeek();
    } else if (days == 60) {
        y = 1900, m = 2, d = 29, weekday = 3;
    } else if (days > 0) {
        // From day 61 the base is one day earlier, to make up for the extra day: 59 counted from
        // 31 December is 28 February, 61 counted from 30 December is 1 March.
        const QDate date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
        y = date.year(), m = date.month(), d = date.day(), weekday = date.dayOfWeek();
    }

    // "m" after an hour or before seconds is minutes.
    std::vector<bool> minutes(ps.size(), false);
    for (std::size_t i = 0; i < ps.size(); ++i) {
        // Three or more "m" ask for a month name, so they are never minutes.
        if (ps[i].kind != Piece::Code || !ps[i].text.startsWith(u'm') || ps[i].text.size() > 2)
            continue;
        // The nearest code before decides first, with literals skipped. In "dd/mm hh:mm" the first
        // "mm" follows a day and comes before an hour, so it is the month; the second follows the
        // hour.
        for (std::size_t j = i; j-- > 0;)
            if (ps[j].kind == Piece::Code) {
                minutes[i] = ps[j].text.startsWith(u'h');
                break;
            }
        // Looked at only when the code before was no hour: in "mm:ss" the seconds that follow make
        // it minutes.
        for (std::size_t j = i + 1; !minutes[i] && j < ps.size(); ++j)
            if (ps[j].kind == Piece::Code) {
                minutes[i] = ps[j].text.startsWith(u's');
                break;
            }
    }

    // Pads with zeros but never cuts, so 36 elapsed hours stay "36" at width 1.
    auto two = [](qint64 v, qsizetype width) {
        return QString::number(v).rightJustified(width, u'0');
    };
    QString out;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const Piece& p = ps[i];
        if (p.kind == Piece::Literal) {
            out += p.text;
            continue;
        }
        if (p.kind == Piece::AmPm) {
            const bool pm = hour >= 12;
            out += p.text == u"AM/PM" ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                                      : (pm ? QStringLiteral("P") : QStringLiteral("A"));
            continue;
        }
        if (p.kind != Piece::Code)
            continue;
        const QChar kind = p.text.at(0);
        const qsizetype n = p.text.size();
        if (kind == u'y') {
            out += n <= 2 ? two(y % 100, 2) : QString::number(y);
        } else if (kind == u'm' && (minutes[i] || p.elapsed)) {
            // Elapsed minutes include the whole days: 1.5 days give 2160.
            out += p.elapsed ? QString::number(days * 1440 + hour * 60 + minute)
                             : two(minute, std::min<qsizetype>(n, 2));
        } else if (kind == u'm') {
            // Five letters give the first letter of the month's name, four or more than five the
            // full name.
            out += n <= 2   ? two(m, n)
                   : n == 3 ? locale.monthName(m, QLocale::ShortFormat)
                   : n == 5 ? locale.monthName(m, QLocale::LongFormat).left(1)
                            : locale.monthName(m, QLocale::LongFormat);
        } else if (kind == u'd') {
            out += n <= 2   ? two(d, n)
                   : n == 3 ? locale.dayName(weekday, QLocale::ShortFormat)
                            : locale.dayName(weekday, QLocale::LongFormat);
        } else if (kind == u'h') {
            // On the 12-hour clock both 0 and 12 show as 12, and 13 as 1. Elapsed hours ignore
            // AM/PM: 1.5 days give 36.
            const qint64 h = p.elapsed ? days * 24 + hour
                             : ampm    ? (hour % 12 == 0 ? 12 : hour % 12)
                                       : hour;
            out += two(h, std::min<qsizetype>(n, 2));
        } else if (kind == u's') {
            out += p.elapsed ? QString::number(days * 86400 + secondsInDay)
                             : two(second, std::min<qsizetype>(n, 2));
        } else if (kind == u'f') {
            // The fraction is padded to full precision before it is cut, or its leading zeros
            // would be lost: 5 hundredths are "05", of which a single "f" shows "0".
            out += locale.decimalPoint() + two(fraction, fractionDigits).left(n);
        }
    }
    return out;
}

// Works on the absolute value throughout and leaves the minus sign to format(). The value is
// scaled and rounded to the most decimals the pattern allows, then zeros are trimmed or added to
// suit the pattern.
QString number(double value, const std::vector<Piece>& ps, const QLocale& locale) {
    // The digits pattern: every digits piece but the per-cent signs.
    QString pattern;
    int percents = 0;
    for (const Piece& p : ps) {
        if (p.kind != Piece::Digits)
            continue;
        if (p.text == u"%")
            ++percents;
        else
            pattern += p.text;
    }
    // Each per-cent sign counts, so 0.125 with "0.0%" becomes 12.5 here.
    double v = value * std::pow(100.0, percents);
    // The exponent is split off first, so its zeros do not count as decimals of the mantissa.
    const qsizetype e = pattern.indexOf(u'E');
    const QString mantissa = e < 0 ? pattern : pattern.left(e);
    const QString exponent = e < 0 ? QString() : pattern.mid(e + 2);
    const qsizetype point = mantissa.indexOf(u'.');
    QString whole = point < 0 ? mantissa : mantissa.left(point);
    const QString decimals = point < 0 ? QString() : mantissa.mid(point + 1);
    // Commas after the last digit of the whole part divide by a thousand.
    while (whole.endsWith(u',')) {
        whole.chop(1);
        v /= 1000;
    }
    // Commas still left stand between digits and ask for groups: "#,##0," first turns 1234567 into
    // 1234.567 and then groups the result.
    const bool groups = whole.contains(u',');
    const int minWhole = int(whole.count(u'0'));
    // The most decimals set the rounding, the fewest say where trimming stops. "?" counts only
    // towards the most, so its zeros are trimmed like those of "#".
    const int maxDecimals = int(decimals.count(u'0') + decimals.count(u'#') + decimals.count(u'?'));
    const int minDecimals = int(decimals.count(u'0'));

    QString digits;
    QLocale l = locale;
    l.setNumberOptions(groups ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    if (e >= 0) {
        // Zero is handled apart because it has no logarithm. 12345 gives exponent 4 and mantissa
        // 1.2345, shown by "0.00E+00" as 1.23E+04.
        int exp = v == 0 ? 0 : int(std::floor(std::log10(std::fabs(v))));
        double mant = v == 0 ? 0 : v / std::pow(10.0, exp);
        if (std::round(std::fabs(mant) * std::pow(10.0, maxDecimals)) >=
            10 * std::pow(10.0, maxDecimals)) {
            // A mantissa that would round up to 10 moves to the next exponent: 9.996 with two
            // decimals becomes 1.00 with exponent 1, not 10.00 with exponent 0.
            mant /= 10;
            ++exp;
        }
        digits = l.toString(std::fabs(mant), 'f', maxDecimals);
        // A negative exponent shows its sign in any case, a positive one only when the pattern
        // says "E+".
        const QString sign = exp < 0                         ? QStringLiteral("-")
                             : pattern.mid(e + 1, 1) == u"+" ? QStringLiteral("+")
                                                             : QString();
        digits += QStringLiteral("E") + sign +
                  QString::number(std::abs(exp))
                      .rightJustified(std::max<qsizetype>(exponent.size(), 1), u'0');
    } else {
        digits = l.toString(std::fabs(v), 'f', maxDecimals);
    }
    // Optional decimals ("#") that are zero are left out.
    const QString dp = l.decimalPoint();
    qsizetype at = digits.indexOf(dp);
    if (at >= 0) {
        // Trimming stops at the "E", so zeros of the exponent survive: with "0.0#E+00", 1.50E+10
        // becomes 1.5E+10.
        const qsizetype end = digits.indexOf(u'E') < 0 ? digits.size() : digits.indexOf(u'E');
        qsizetype keep = end;
        while (keep > at + 1 + minDecimals && digits.at(keep - 1) == u'0')
            --keep;
        if (keep == at + 1)
            keep = at; // no decimals left: no point either
        digits = digits.left(keep) + digits.mid(end);
    }
    // The whole part: at least minWhole digits; none when only "#" asks.
    at = digits.indexOf(dp);
    qsizetype wholeEnd = at >= 0 ? at : digits.indexOf(u'E');
    if (wholeEnd < 0)
        wholeEnd = digits.size();
    const QString wholeDigits = digits.left(wholeEnd);
    // With no "0" before the point, "#.##" shows 0.5 as ".5", and "#" shows 0 as nothing.
    // Otherwise missing places are filled: "000" shows 7 as "007".
    if (minWhole == 0 && wholeDigits == u"0")
        digits = digits.mid(wholeEnd);
    else if (wholeDigits.size() < minWhole)
        digits = QString(minWhole - wholeDigits.size(), u'0') + digits;

    // The literals before the digits, the digits, the literals after.
    QString before, after;
    // A "%" piece does not count as digits seen, so a per-cent sign written before the number
    // stays before it.
    bool seen = false;
    for (const Piece& p : ps) {
        if (p.kind == Piece::Digits) {
            seen = seen || p.text != u"%";
            continue;
        }
        (seen ? after : before) += p.text;
    }
    // A section without digit characters shows just its own text, whatever the value.
    if (pattern.isEmpty())
        return before + after;
    return before + digits + after;
}

} // namespace

// A single date or time code in any section is enough. Letters in quotes or after a backslash do
// not count, nor do colours such as "[Red]", as pieces() makes no code of them.
bool isDateTime(const QString& f) {
    for (const QString& s : sections(f))
        for (const Piece& p : pieces(s, true))
            if (p.kind == Piece::Code || p.kind == Piece::AmPm)
                return true;
    return false;
}

// A negative value uses the second section and zero the third; where that section is missing or
// empty, the first serves and a negative number gets its minus sign here.
QString format(double value, const QString& f, const QLocale& locale, bool date1904) {
    const QStringList parts = sections(f);
    QString section = parts.first();
    bool sign = value < 0;
    if (value < 0 && parts.size() >= 2 && !parts.at(1).isEmpty()) {
        section = parts.at(1);
        sign = false; // the section says how a negative number looks
    } else if (value == 0 && parts.size() >= 3 && !parts.at(2).isEmpty()) {
        section = parts.at(2);
    }
    // General shows up to 10 significant digits without groups, so a third reads 0.3333333333.
    if (section.trimmed().compare(u"General", Qt::CaseInsensitive) == 0) {
        QLocale l = locale;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        const QString g = l.toString(std::fabs(value), 'g', 10).replace(u'e', u'E');
        return sign ? u'-' + g : g;
    }
    // Only the chosen section is asked, so a format may show dates in one section and numbers in
    // another.
    const bool date = isDateTime(section);
    if (date)
        return dateTime(value, pieces(section, true), locale, date1904);
    // The minus goes before the literals, and only when a digit other than zero is shown: -0.001
    // with "0.00" reads "0.00", not "-0.00".
    const QString shown = number(value, pieces(section, false), locale);
    return sign && shown.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? u'-' + shown
                                                                               : shown;
}

} // namespace numberformat
