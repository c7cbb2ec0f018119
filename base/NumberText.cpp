// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace trailvane {

std::string FormatNumber(double value, int digits) {
    // Large enough for any double in fixed notation with the digits asked for.
    std::array<char, 400> buffer{};
    const auto result = digits < 0
                            ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value)
                            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, digits);
    std::string text(buffer.data(), result.ptr);
    // "-0.00" reads as a sign error to a person.
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string DecimalText(double value, int digits) {
    std::string text = FormatNumber(value, digits);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string SignedText(double value, int digits) {
    const std::string text = DecimalText(value, digits);
    return text.starts_with('-') ? text : "+" + text;
}

std::optional<double> ParseNumber(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace trailvane
