/*
 * Reads numbers from characters or bytes and writes numbers as text. leadingNumberOf takes as much
 * of a number as it can and gives its value, while writtenNumberEndOf finds where a number ends
 * and isPlainNumberOf uses it to judge a whole text. These are templates, so the thin public
 * functions at the end apply one rule to both kinds of input. No state is kept between calls.
 */
#include "core/numrules.h"

#include <QDate>
#include <QVarLengthArray>
#include <cfloat>
#include <cmath>
#include <type_traits>

namespace numrules {

namespace {

// The characters of a text as the number rule sees them: ASCII as it is,
// anything else as a character that is no part of a number.
inline char asciiOf(QChar c) { return char(c.unicode() < 128 ? c.unicode() : 0); }
// A plain char may be signed; without the cast a byte above 127 would be negative and pass as
// ASCII.
inline char asciiOf(char c) { return static_cast<unsigned char>(c) < 128 ? c : 0; }

inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool isSkippableChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// 1e22 is the last power of ten a double holds exactly, which is why the quick path stops at 22
// fraction digits; that limit also keeps the index inside the table.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The general conversion, for what the quick one below does not cover.
double convertAccepted(QByteArray accepted) {
    bool ok = false;
    // The C locale reads "." as the decimal point whatever the system settings are.
    double v = QLocale::c().toDouble(QString::fromLatin1(accepted), &ok);
    if (!ok || std::isinf(v)) {
        // Only an overflowing exponent gets here: saturate instead of failing.
        const bool negative = accepted.startsWith('-');
        const qsizetype e = accepted.indexOf('e');
        // The sign of the exponent tells too small from too large: 1e-999 becomes 0 and -1e999
        // becomes -DBL_MAX. Looking for a small e is enough, since the scan writes each exponent
        // mark that way.
        const bool tiny = e >= 0 && accepted.mid(e + 1).startsWith('-');
        if (tiny)
            return 0.0;
        return negative ? -DBL_MAX : DBL_MAX;
    }
    return v;
}

// The number rule over characters or bytes. Most fields are a few digits
// with perhaps a decimal part: they are worked out here exactly (at most 15
// significant digits over an exact power of ten rounds once, as the general
// conversion does); anything else takes the general conversion.
template <typename Char> double leadingNumberOf(const Char* p, const Char* end) {
    // The state decides which characters may come next, and the first one that does not fit ends
    // the number. "1 234,5" reads as 1234: the blank is skipped and the comma stops the scan.
    enum class State { Start, Sign, Integer, Fraction, ExpMark, ExpSign, ExpDigits };
    State state = State::Start;
    bool anyDigit = false;
    bool negative = false;
    bool exponent = false;
    // Holds the digits without their point. It stops growing after 18 of them, before 64 bits
    // could overflow, while the count goes on; beyond 15 the quick path does not use it.
    quint64 mantissa = 0;
    int significant = 0; // digits after leading zeros
    int fractionDigits = 0;
    // The characters taken, without blanks, as the general conversion will need them.
    QVarLengthArray<char, 64> accepted;
    qsizetype expMarkAt = -1; // where the exponent began, to drop an unfinished one

    for (; p != end; ++p) {
        const char ch = asciiOf(*p);
        if (isSkippableChar(ch))
            continue;
        bool take = false;
        switch (state) {
        case State::Start:
            if (ch == '+' || ch == '-') {
                state = State::Sign;
                negative = ch == '-';
                take = true;
                break;
            }
            // Without a sign the character is judged as if one had been read. A second sign is not
            // accepted there, so "+-5" reads as 0.
            [[fallthrough]];
        case State::Sign:
        case State::Integer:
            if (isDigitChar(ch)) {
                state = State::Integer;
                anyDigit = true;
                take = true;
                // Leading zeros are taken but not counted: 007 has one significant digit.
                if (significant || ch != '0') {
                    ++significant;
                    if (significant <= 18)
                        mantissa = mantissa * 10 + quint64(ch - '0');
                }
            } else if (ch == '.') {
                state = State::Fraction;
                take = true;
            } else if (anyDigit && (ch == 'e' || ch == 'E' || ch == 'd' || ch == 'D')) {
                // The position is kept in case no digits follow. The mark is stored as e here,
                // since the conversion does not read d, and the continue skips the append below
                // that would store it again.
                expMarkAt = accepted.size();
                state = State::ExpMark;
                accepted.append('e');
                continue;
            }
            break;
        case State::Fraction:
            if (isDigitChar(ch)) {
                anyDigit = true;
                take = true;
                // Zeros right after the point count here though they are not significant: 0.05 has
                // mantissa 5 and two fraction digits, which makes 5 / 100.
                ++fractionDigits;
                if (significant || ch != '0') {
                    ++significant;
                    if (significant <= 18)
                        mantissa = mantissa * 10 + quint64(ch - '0');
                }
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
            } else if (isDigitChar(ch)) {
                state = State::ExpDigits;
                exponent = true;
                take = true;
            }
            break;
        case State::ExpSign:
        case State::ExpDigits:
            if (isDigitChar(ch)) {
                state = State::ExpDigits;
                exponent = true;
                take = true;
            }
            break;
        }
        if (!take)
            break;
        accepted.append(ch);
    }
    // An empty text, a lone sign or a lone point ends here.
    if (!anyDigit)
        return 0.0;
    // 1.25 is 125 / 100. exponent turns true only with a digit after the mark, so "12.50e+" also
    // comes this way, as 1250 / 100.
    if (!exponent && significant <= 15 && fractionDigits <= 22) {
        const double v = double(mantissa) / kExactPowers[fractionDigits];
        return negative ? -v : v;
    }

    QByteArray text(accepted.constData(), accepted.size());
    // Cuts an exponent mark left without digits, with its sign if it had one.
    if (state == State::ExpMark || state == State::ExpSign)
        text.truncate(expMarkAt);
    // The conversion is given digits on both sides of the point: "5." becomes "5.0" below, and
    // "-.5" becomes "-0.5", the zero going in after the sign.
    if (text.endsWith('.'))
        text.append('0');
    if (text.startsWith('.') || text.startsWith("-.") || text.startsWith("+."))
        text.insert(text.indexOf('.'), '0');
    return convertAccepted(text);
}

// Past the number written from p on (sign, digits with at most one point,
// an exponent only when digits follow it); nullptr when none starts at p.
template <typename Char> const Char* writtenNumberEndOf(const Char* p, const Char* const end) {
    // Blanks are not skipped here, unlike in leadingNumberOf: in "1 2" the number ends after the
    // 1.
    auto digit = [](Char c) { return c >= '0' && c <= '9'; };
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    for (; p != end && digit(*p); ++p)
        ++digits;
    if (p != end && *p == '.') {
        // Only one point is passed: in "1.2.3" the number ends before the second.
        for (++p; p != end && digit(*p); ++p)
            ++digits;
    }
    if (digits == 0)
        return nullptr;
    if (p != end && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
        // A separate pointer looks ahead, and p moves only once a digit is found: in "12em" the
        // number still ends after 12.
        const Char* e = p + 1;
        if (e != end && (*e == '+' || *e == '-'))
            ++e;
        if (e != end && digit(*e)) {
            while (e != end && digit(*e))
                ++e;
            p = e;
        }
    }
    return p;
}

template <typename Char> std::optional<bool> isPlainNumberOf(const Char* p, const Char* const end) {
    // The whole text is scanned before judging, so one such character anywhere leaves the answer
    // open instead of false. The unsigned type keeps bytes above 127 from looking negative.
    for (const Char* q = p; q != end; ++q) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(*q);
        if (c >= 128 || c == 0x0B || c == 0x0C)
            return std::nullopt;
    }
    auto blank = [](Char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (p != end && blank(*p))
        ++p;
    // An empty or blank text has no digits and is therefore not a number.
    p = writtenNumberEndOf(p, end);
    if (!p)
        return false;
    while (p != end && blank(*p))
        ++p;
    return p == end;
}

} // namespace

std::optional<bool> isPlainNumber(QStringView text) {
    return isPlainNumberOf(text.utf16(), text.utf16() + text.size());
}

std::optional<bool> isPlainNumber(QByteArrayView bytes) {
    return isPlainNumberOf(bytes.data(), bytes.data() + bytes.size());
}

// from must lie between 0 and the text's size, as it is not checked. The result counts from the
// start of the text, not from there: "a=1.5;" from 2 gives 5.
qsizetype writtenNumberEnd(QStringView text, qsizetype from) {
    const char16_t* begin = text.utf16();
    const char16_t* end = writtenNumberEndOf(begin + from, begin + text.size());
    return end ? end - begin : -1;
}

double leadingNumber(QStringView text) {
    return leadingNumberOf(text.data(), text.data() + text.size());
}

double leadingNumberOfBytes(QByteArrayView bytes) {
    return leadingNumberOf(bytes.data(), bytes.data() + bytes.size());
}

double roundHalfEven(double v) {
    // floor goes down for negative numbers too, so diff lies from 0 up to 1: for -2.5 it is 0.5
    // above -3, which is odd, and the result is -2.
    const double floor = std::floor(v);
    const double diff = v - floor;
    if (diff < 0.5)
        return floor;
    if (diff > 0.5)
        return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<qint16> toInt16(double v) {
    // A NaN would pass both range comparisons below and reach the cast.
    if (std::isnan(v))
        return std::nullopt;
    const double r = roundHalfEven(v);
    // The range is tested after rounding: 32767.4 fits as 32767, 32767.5 rounds to 32768 and is
    // refused, and -32768.5 rounds to -32768 and fits.
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return qint16(r);
}

QString shortNumber(double v) {
    // Also keeps a negative zero from showing its sign.
    if (v == 0.0)
        return QStringLiteral("0");
    // Fifteen digits hide the binary remainder: 0.1 + 0.2 gives .3. From 1e15 up the exponent form
    // is used, "1E+15".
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
    // Without this 1234.5 could come out as 1.234,5 under Italian settings.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (v == 0.0)
        return l.toString(0);
    QString s = l.toString(v, 'g', 15);
    return s.remove(u' ');
}

// The year keeps its last two digits, and an invalid date gives an empty text.
QString dateText(const QDate& date) { return date.toString(QStringLiteral("ddMMyy")); }

} // namespace numrules
