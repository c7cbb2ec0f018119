// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Conversions.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "base/Errors.h"
#include "base/NumberParser.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    std::string_view digits = text;
    while (!digits.empty() && IsSpace(digits.front())) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && IsSpace(digits.back())) {
        digits.remove_suffix(1);
    }
    NumberParser number;
    for (const char c : digits) {
        number.Add(c);
    }
    switch (number.Outcome()) {
        case NumberParser::Result::Number:
            return number.Value();
        case NumberParser::Result::OutOfRange:
            throw ConvertError(texts::NumberOutOfRange(text));
        case NumberParser::Result::NotANumber:
            break;
    }
    throw ConvertError(texts::NotAWholeNumber(text));
}

std::string IntToStr(std::int64_t value) {
    return std::to_string(value);
}

std::int64_t Round(double value) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double Limit = 9223372036854775808.0;
    if (!std::isfinite(value) || value >= Limit || value < -Limit) {
        throw ConvertError(texts::NotRoundable(FloatToStr(value)));
    }
    // The default rounding mode of the process is to nearest, halves to even.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::string FloatToStr(double value) {
    char text[64];
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.15g", value);
    }
    return text;
}

bool HasFileEnding(std::u16string_view name, std::u16string_view ending) {
    const std::u16string_view last = name.size() > 4 ? name.substr(name.size() - 4) : name;
    return last == ending;
}

}  // namespace trailvane
