// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/Calendar.h"
#include "model/MeteorRecord.h"

namespace trailvane {

// The days a night's records were seen on, as one run of consecutive days of the year.
struct RecordDays {
    std::vector<CalendarDate> Days;  // first to last, each the day after the one before
    CalendarDate Middle;             // Days[Days.size() / 2]
    int MiddleYear = 0;              // the year of the middle day
};

// The shortest run of consecutive days of the year that holds every record's day and month: a run
// may cross the new year (31.12 is followed by 1.1), so that 28.12-12.1 is the Quadrantids'
// fortnight, not the rest of the year. 29 February belongs to it only when a record is dated so.
// The middle day's year is the first day's (the year of its first record), one more when the run
// crosses the new year before the middle, so that years typed one way or the other give the same
// days. Records whose day and month name no day of any year are passed over; empty without one.
std::optional<RecordDays> DaysOfRecords(std::span<const MeteorRecord> records);

}  // namespace trailvane
