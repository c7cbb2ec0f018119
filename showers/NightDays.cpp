// SPDX-License-Identifier: GPL-3.0-or-later
#include "showers/NightDays.h"

#include <array>
#include <cstddef>

namespace trailvane {

namespace {

// Days of a leap year, the one that holds every day and month.
constexpr std::size_t YearDays = 366;
constexpr std::size_t LeapDay = 59;  // 29 February, counted from 0

}  // namespace

std::optional<RecordDays> DaysOfRecords(std::span<const MeteorRecord> records) {
    std::array<const MeteorRecord*, YearDays> firstOn{};
    for (const MeteorRecord& record : records) {
        if (!IsDayOfYear({record.Day, record.Month})) {
            continue;
        }
        const auto at = static_cast<std::size_t>(DayOfYear(record.Day, record.Month, true) - 1);
        if (firstOn[at] == nullptr) {
            firstOn[at] = &record;
        }
    }
    // The days of the circle the run may pass through, in calendar order.
    std::vector<std::size_t> circle;
    for (std::size_t at = 0; at < YearDays; ++at) {
        if (at != LeapDay || firstOn[at] != nullptr) {
            circle.push_back(at);
        }
    }
    std::vector<std::size_t> seen;  // places in `circle` of the days with a record
    for (std::size_t k = 0; k < circle.size(); ++k) {
        if (firstOn[circle[k]] != nullptr) {
            seen.push_back(k);
        }
    }
    if (seen.empty()) {
        return std::nullopt;
    }
    // The run is the circle less its widest gap between days seen; the gap across the new year is
    // looked at first, so that of equal gaps the run that stays within one year wins.
    std::size_t start = seen.front();
    std::size_t widest = seen.front() + circle.size() - seen.back() - 1;
    for (std::size_t k = 1; k < seen.size(); ++k) {
        if (const std::size_t gap = seen[k] - seen[k - 1] - 1; gap > widest) {
            widest = gap;
            start = seen[k];
        }
    }
    const MeteorRecord& first = *firstOn[circle[start]];
    const bool leapDay = firstOn[LeapDay] != nullptr;
    RecordDays days;
    CalendarDate day{first.Day, first.Month};
    bool crossed = false;
    for (std::size_t step = 0; step < circle.size() - widest; ++step) {
        if (step > 0) {
            const std::optional<CalendarDate> next = NextDay(day);
            crossed = crossed || !next;
            day = next.value_or(CalendarDate{1, 1});
            if (day == CalendarDate{29, 2} && !leapDay) {
                day = {1, 3};
            }
        }
        days.Days.push_back(day);
        if (step == (circle.size() - widest) / 2) {
            days.Middle = day;
            days.MiddleYear = first.Year + (crossed ? 1 : 0);
        }
    }
    return days;
}

}  // namespace trailvane
