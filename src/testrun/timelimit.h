#pragma once

#include "core/numtext.h"

#include <QString>
#include <optional>

// The two time limits of a test (minutes of the test, seconds of a question)
// count whole steps on a bar, so only whole numbers from 1 up are usable.
class TimeLimit {
public:
    static constexpr int kMax = 32767;

    // A limit typed in the parameters window: the whole text, blanks around
    // allowed, a whole number from 1 to kMax.
    static std::optional<int> fromText(const QString& text);
    // A limit the shared state holds, when a bar can count to it.
    static std::optional<int> fromValue(const NumText& value);
};
