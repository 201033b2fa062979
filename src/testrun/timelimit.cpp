/*
 * Typed limits must be bare digits, then pass the stored values' check.
 */
#include "testrun/timelimit.h"

#include <cmath>

std::optional<int> TimeLimit::fromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Refuses signs, points and exponents, even "1e3".
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return fromValue(NumText::text(t));
}

std::optional<int> TimeLimit::fromValue(const NumText& value) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    // 2.5, 0 and 32768 fail, so the cast is exact.
    if (!ok || value.isEmpty() || v != std::floor(v) || v < 1 || v > kMax)
        return std::nullopt;
    return int(v);
}
