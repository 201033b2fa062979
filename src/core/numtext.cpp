#include "core/numtext.h"

#include "core/numrules.h"

#include <QRegularExpression>

namespace {

// A whole text that reads as a number: blanks around, sign, digits with "."
// as decimal point, optional exponent.
bool parseWholeNumber(const QString& text, double* out) {
    // The quick look settles plain ASCII texts, and the pattern is used only when it gives no
    // answer. The check has to come before the reading: leadingNumber alone would turn "12 abc"
    // into 12.
    std::optional<bool> plain = numrules::isPlainNumber(text);
    if (!plain) {
        static const QRegularExpression number(
            QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?\s*$)"));
        plain = number.match(text).hasMatch();
    }
    if (!*plain)
        return false;
    *out = numrules::leadingNumber(text);
    return true;
}

} // namespace

NumText NumText::boolean(bool b) {
    NumText v;
    v.m_kind = Kind::Bool;
    // True counts as -1, so it equals the number -1 and not 1.
    v.m_number = b ? -1.0 : 0.0;
    return v;
}

NumText NumText::int16(qint16 n) {
    NumText v;
    v.m_kind = Kind::Int16;
    v.m_number = n;
    return v;
}

NumText NumText::int32(qint32 n) {
    NumText v;
    v.m_kind = Kind::Int32;
    v.m_number = n;
    return v;
}

NumText NumText::number(double n) {
    NumText v;
    v.m_kind = Kind::Double;
    v.m_number = n;
    return v;
}

NumText NumText::text(const QString& t) {
    NumText v;
    v.m_kind = Kind::Text;
    v.m_text = t;
    return v;
}

bool NumText::isNumber() const {
    return m_kind == Kind::Bool || m_kind == Kind::Int16 || m_kind == Kind::Int32 ||
           m_kind == Kind::Double;
}

bool NumText::readsAsNumber() const {
    if (isNumber())
        return true;
    double ignored = 0;
    return m_kind == Kind::Text && parseWholeNumber(m_text, &ignored);
}

double NumText::toDouble(bool* ok) const {
    if (ok)
        *ok = true;
    // Every kind but Text answers from m_number and reports success, Empty included.
    if (m_kind != Kind::Text)
        return m_number;
    double v = 0;
    if (parseWholeNumber(m_text, &v))
        return v;
    if (ok)
        *ok = false;
    return 0.0;
}

qint16 NumText::toInt16(bool* ok) const {
    bool numeric = false;
    const double d = toDouble(&numeric);
    // A text that is no number and a number outside 16 bits end alike: 0, with *ok false.
    const auto v = numeric ? numrules::toInt16(d) : std::nullopt;
    if (ok)
        *ok = v.has_value();
    return v.value_or(0);
}

QString NumText::toText() const {
    switch (m_kind) {
    case Kind::Empty:
        return QString();
    case Kind::Bool:
        return m_number != 0.0 ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Text:
        return m_text;
    // The three number kinds share one form, so an Int16 and a Double of the same value give the
    // same text.
    default:
        return numrules::shortNumber(m_number);
    }
}

bool NumText::equals(double v) const {
    bool ok = false;
    const double d = toDouble(&ok);
    return ok && d == v;
}

bool NumText::operator==(const NumText& other) const {
    // Values are compared as numbers only when both sides can give one: the text "1.0" equals the
    // number 1. Otherwise the texts decide, case included, so "abc" against 0 compares "abc" with
    // "0".
    if ((isEmpty() || readsAsNumber()) && (other.isEmpty() || other.readsAsNumber()))
        return toDouble() == other.toDouble();
    return toText() == other.toText();
}
