// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trailvane {

// A number with a point for the decimal separator whatever the process locale, as files and
// machine output need; digits after the point, or the shortest exact form when digits is negative.
std::string FormatNumber(double value, int digits = -1);

// A number as Russian writes it: FormatNumber with a decimal comma, never "-0,0".
std::string DecimalText(double value, int digits);

// The same with its sign always written, as a declination is.
std::string SignedText(double value, int digits);

// The whole text as a finite number with a point for the decimal separator; empty otherwise.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace trailvane
