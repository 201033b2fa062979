#include "core/numrules.h"

#include <QDate>
#include <cfloat>
#include <cmath>

namespace numrules {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Blanks that a typed number may carry anywhere: space, tab, line feed.
bool isSkippable(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

} // namespace

double leadingNumber(QStringView text) {
    QByteArray accepted;
    enum class State { Start, Sign, Integer, Fraction, ExpMark, ExpSign, ExpDigits };
    State state = State::Start;
    bool anyDigit = false;
    qsizetype expMarkAt = -1; // where the exponent began, to drop an unfinished one

    for (QChar c : text) {
        if (isSkippable(c))
            continue;
        const char ch = char(c.unicode() < 128 ? c.unicode() : 0);
        bool take = false;
        switch (state) {
        case State::Start:
            if (ch == '+' || ch == '-') {
                state = State::Sign;
                take = true;
                break;
            }
            [[fallthrough]];
        case State::Sign:
        case State::Integer:
            if (isDigit(c)) {
                state = State::Integer;
                anyDigit = true;
                take = true;
            } else if (ch == '.') {
                state = State::Fraction;
                take = true;
            } else if (anyDigit && (ch == 'e' || ch == 'E' || ch == 'd' || ch == 'D')) {
                expMarkAt = accepted.size();
                state = State::ExpMark;
                accepted.append('e');
                continue;
            }
            break;
        case State::Fraction:
            if (isDigit(c)) {
                anyDigit = true;
                take = true;
            } else if (anyDigit && (ch == 'e' || ch == 'E' || ch == 'd' || ch == 'D')) {
                expMarkAt = accepted.size();
                state = State::ExpMark;
                accepted.append('e');
                continue;
            }
            break;
        case State::ExpMark:
            if (ch == '+' || ch == '-') {
                state = State::ExpSign;
                take = true;
            } else if (isDigit(c)) {
                state = State::ExpDigits;
                take = true;
            }
            break;
        case State::ExpSign:
        case State::ExpDigits:
            if (isDigit(c)) {
                state = State::ExpDigits;
                take = true;
            }
            break;
        }
        if (!take)
            break;
        accepted.append(ch);
    }
    if (!anyDigit)
        return 0.0;
    if (state == State::ExpMark || state == State::ExpSign)
        accepted.truncate(expMarkAt);
    if (accepted.endsWith('.'))
        accepted.append('0');
    if (accepted.startsWith('.') || accepted.startsWith("-.") || accepted.startsWith("+."))
        accepted.insert(accepted.indexOf('.'), '0');

    bool ok = false;
    double v = QLocale::c().toDouble(QString::fromLatin1(accepted), &ok);
    if (!ok || std::isinf(v)) {
        // Only an overflowing exponent gets here: saturate instead of failing.
        const bool negative = accepted.startsWith('-');
        const qsizetype e = accepted.indexOf('e');
        const bool tiny = e >= 0 && accepted.mid(e + 1).startsWith('-');
        if (tiny)
            return 0.0;
        return negative ? -DBL_MAX : DBL_MAX;
    }
    return v;
}

double roundHalfEven(double v) {
    const double floor = std::floor(v);
    const double diff = v - floor;
    if (diff < 0.5)
        return floor;
    if (diff > 0.5)
        return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<qint16> toInt16(double v) {
    if (std::isnan(v))
        return std::nullopt;
    const double r = roundHalfEven(v);
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return qint16(r);
}

QString shortNumber(double v) {
    if (v == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0)
        s[e] = u'E';
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

QString blankSigned(double v) {
    const QString s = shortNumber(v);
    return s.startsWith(u'-') ? s : u' ' + s;
}

QString plainNumber(double v, const QLocale& locale) {
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (v == 0.0)
        return l.toString(0);
    QString s = l.toString(v, 'g', 15);
    return s.remove(u' ');
}

QString dateText(const QDate& date) { return date.toString(QStringLiteral("ddMMyy")); }

} // namespace numrules
