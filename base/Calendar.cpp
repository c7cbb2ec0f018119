// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Calendar.h"

#include <charconv>

#include "base/Int32.h"

namespace trailvane {

namespace {

// Decimal digits only: a day or a month has no sign, fraction or exponent.
std::optional<std::int32_t> SmallNumber(std::string_view text) {
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::int32_t DaysInMonth(std::int32_t month, bool leap) {
    if (month < 1 || month > 12) {
        return 0;
    }
    const auto& row = DaysBeforeMonth[leap ? 1 : 0];
    const auto index = static_cast<std::size_t>(month - 1);
    return (month == 12 ? (leap ? 366 : 365) : row[index + 1]) - row[index];
}

bool IsDayOfYear(const CalendarDate& date) {
    return date.Day >= 1 && date.Day <= DaysInMonth(date.Month, true);
}

std::optional<CalendarDate> NextDay(const CalendarDate& date) {
    if (!IsDayOfYear(date) || (date.Month == 12 && date.Day == 31)) {
        return std::nullopt;
    }
    if (date.Day < DaysInMonth(date.Month, true)) {
        return CalendarDate{date.Day + 1, date.Month};
    }
    return CalendarDate{1, date.Month + 1};
}

std::optional<CalendarDate> ParseDayMonth(std::string_view text, bool dayZero) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto day = SmallNumber(text.substr(0, dot));
    const auto month = SmallNumber(text.substr(dot + 1));
    if (!day || !month) {
        return std::nullopt;
    }
    const CalendarDate date{*day, *month};
    if (IsDayOfYear(date) || (dayZero && date.Day == 0 && date.Month >= 1 && date.Month <= 12)) {
        return date;
    }
    return std::nullopt;
}

std::int32_t DayOfYear(std::int32_t day, std::int32_t month, bool leap) {
    const auto& row = DaysBeforeMonth[leap ? 1 : 0];
    std::int32_t before = 0;
    if (month > 12) {
        before = leap ? 366 : 365;
    } else if (month >= 1) {
        before = row[static_cast<std::size_t>(month - 1)];
    }
    return WrapAdd(before, day);
}

FractionalDate SplitDayOfYear(double value, bool leap) {
    const auto& row = DaysBeforeMonth[leap ? 1 : 0];
    if (value <= 31.0) {
        return {value, 1.0};
    }
    int month = 12;
    while (row[static_cast<std::size_t>(month - 1)] >= value) {
        --month;
    }
    return {value - row[static_cast<std::size_t>(month - 1)], static_cast<double>(month)};
}

}  // namespace trailvane
