// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/NumberParser.h"

namespace trailvane {

namespace {

constexpr std::uint64_t TwoToThe31 = std::uint64_t{1} << 31;

}  // namespace

void NumberParser::Add(char c) {
    const bool first = !m_started;
    m_started = true;
    if (first && (c == '-' || c == '+')) {
        m_negative = c == '-';
        return;
    }
    if (m_failed) {
        return;
    }
    if (c < '0' || c > '9') {
        m_failed = true;
        m_failure = Result::NotANumber;
        return;
    }
    m_hasDigits = true;
    m_magnitude = m_magnitude * 10 + static_cast<unsigned>(c - '0');
    if (m_magnitude > TwoToThe31) {
        m_failed = true;
        m_failure = Result::OutOfRange;
    }
}

NumberParser::Result NumberParser::Outcome() const {
    if (m_failed) {
        return m_failure;
    }
    if (!m_hasDigits) {
        return Result::NotANumber;
    }
    const std::uint64_t limit = m_negative ? TwoToThe31 : TwoToThe31 - 1;
    return m_magnitude <= limit ? Result::Number : Result::OutOfRange;
}

std::int32_t NumberParser::Value() const {
    if (Outcome() != Result::Number) {
        return 0;
    }
    const auto magnitude = static_cast<std::int64_t>(m_magnitude);
    return static_cast<std::int32_t>(m_negative ? -magnitude : magnitude);
}

}  // namespace trailvane
