// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace trailvane {

// A day and month, whatever the year.
struct CalendarDate {
    std::int32_t Day = 0;
    std::int32_t Month = 0;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// A day of the month that may carry a fraction, and a whole month 1..12.
struct FractionalDate {
    double Day = 0.0;
    double Month = 0.0;
};

// Days of the year before the first day of each month; row 0 a common year, row 1 a leap year.
inline constexpr std::array<std::array<std::int32_t, 12>, 2> DaysBeforeMonth{{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
}};

// The days of a month 1..12 in a common or a leap year; 0 for any other month.
std::int32_t DaysInMonth(std::int32_t month, bool leap);

// Whether the day and month name a day of some year: February the 29th is one.
bool IsDayOfYear(const CalendarDate& date);

// The day after a day of the year by day and month, February the 29th included; the 31st of
// December has none.
std::optional<CalendarDate> NextDay(const CalendarDate& date);

// "D.M" as whole numbers naming a day of some year; with `dayZero` also day 0, the last day of the
// month before, as calendars of radiant positions write it. Empty for anything else.
std::optional<CalendarDate> ParseDayMonth(std::string_view text, bool dayZero = false);

// A month below 1 has no days before it, a month above 12 the whole year.
std::int32_t DayOfYear(std::int32_t day, std::int32_t month, bool leap);

// Month 1..12 and a day of the month that keeps the fraction and may be 0 or negative.
FractionalDate SplitDayOfYear(double value, bool leap);

}  // namespace trailvane
