// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "model/MeteorRecord.h"
#include "model/SharedState.h"

namespace trailvane {

// A slider position mapped linearly between the earliest and the latest day of the year.
// The difference wraps in 32 bits; the rest is done in floating point.
double RangeDayOfYear(int position, int maximum, std::int32_t earliestDayOfYear,
                      std::int32_t latestDayOfYear);

// The slider positions and leap-year choices a range is computed from.
struct RangeControls {
    int StartPosition = 0;
    int StartMaximum = 0;
    bool StartLeap = false;
    int EndPosition = 0;
    int EndMaximum = 0;
    bool EndLeap = false;
};

// The range the sliders select between a file's earliest and latest dates: the day-of-year numbers
// of those dates and of the range's two ends. The start side uses its own leap-year choice, the
// end side its own.
RangeState ComputeRange(const CalendarDate& earliest, const CalendarDate& latest,
                        const RangeControls& controls);

// Whether a record's day and month, whatever its year, fall on or after the range's start.
bool AfterStart(const MeteorRecord& record, const FractionalDate& rangeStart);
// Whether a record's day and month, whatever its year, fall on or before the range's end.
bool BeforeEnd(const MeteorRecord& record, const FractionalDate& rangeEnd);
// Whether a record lies in the range: the one test of the trails drawn.
bool InRange(const MeteorRecord& record, const RangeState& range);

// Folds one record's date into the earliest and latest dates, compared by month, then day.
void UpdateDates(const MeteorRecord& record, CalendarDate& earliest, CalendarDate& latest);

// "05.08": day and month as two-digit texts.
std::string TwoDigitDateText(const CalendarDate& date);

// "4.8": the day rounded halves to even, unpadded.
std::string RangeDateText(const FractionalDate& date);

// "5.8.2003", unpadded.
std::string HoverDateText(const MeteorRecord& record);

}  // namespace trailvane
