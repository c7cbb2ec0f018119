// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "model/MeteorRecord.h"

namespace trailvane {

// Days of the year before the first day of each month; row 0 a common year, row 1 a leap year.
inline constexpr std::array<std::array<std::int32_t, 12>, 2> DaysBeforeMonth{{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
}};

// A month below 1 has no days before it, a month above 12 the whole year.
std::int32_t DayOfYear(std::int32_t day, std::int32_t month, bool leap);

// Month 1..12 and a day of the month that keeps the fraction and may be 0 or negative.
FractionalDate SplitDayOfYear(double value, bool leap);

}  // namespace trailvane
