// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace trailvane {

// Reads a 32-bit whole number one character at a time: an optional "+" or "-" as the first
// character, then decimal digits. Each caller keeps its own rules around it (which blanks end or
// surround a number, how a failure is worded); StrToInt and the data-file reader share this one.
class NumberParser {
public:
    enum class Result {
        Number,      // a sign at most, at least one digit, within -2^31..2^31-1
        NotANumber,  // no digit, or a character that is no digit
        OutOfRange,  // digits beyond the 32-bit range
    };

    // Takes the next character. The first failure met from left to right decides the result:
    // "99999999999x" is out of range, "x99999999999" is not a number.
    void Add(char c);

    Result Outcome() const;
    // The number read; 0 unless Outcome() is Number.
    std::int32_t Value() const;

private:
    std::uint64_t m_magnitude = 0;  // stays at most 2^31 + 1: larger is out of range anyway
    bool m_started = false;
    bool m_negative = false;
    bool m_hasDigits = false;
    bool m_failed = false;
    Result m_failure = Result::Number;
};

}  // namespace trailvane
