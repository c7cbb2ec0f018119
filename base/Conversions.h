// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trailvane {

// An optional sign and decimal digits, blanks around them allowed; throws ConvertError otherwise.
std::int32_t StrToInt(std::string_view text);

std::string IntToStr(std::int64_t value);

// Nearest whole number, halves to the even neighbour. Throws ConvertError outside the 64-bit range.
std::int64_t Round(double value);

// Whole values without decimals; others with as many digits as needed.
std::string FloatToStr(double value);

// Whether the last four characters of a name (the whole name when shorter) equal the ending.
bool HasFileEnding(std::u16string_view name, std::u16string_view ending);

}  // namespace trailvane
