#include "base/Conversions.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "base/Errors.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

[[noreturn]] void ThrowNotANumber(std::string_view text) {
    throw ConvertError(texts::NotAWholeNumber(text));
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
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        ThrowNotANumber(text);
    }
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            ThrowNotANumber(text);
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > (std::int64_t{1} << 31)) {
            throw ConvertError(texts::NumberOutOfRange(text));
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) {
        throw ConvertError(texts::NumberOutOfRange(text));
    }
    return static_cast<std::int32_t>(value);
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
