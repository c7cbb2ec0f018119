// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/MeteorRecord.h"

namespace trailvane {

// The date range of the latest slider change, as day-of-year numbers and as dates.
struct RangeState {
    std::int32_t EarliestDayOfYear = 0;
    std::int32_t LatestDayOfYear = 0;
    double RangeStartDayOfYear = 0.0;
    double RangeEndDayOfYear = 0.0;
    FractionalDate RangeStart;
    FractionalDate RangeEnd;
};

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

// The records for which InRange holds, with their slots, in slot order: what a slider step draws
// and hands to the analysis.
std::vector<NumberedRecord> RecordsInRange(std::span<const MeteorRecord> records,
                                           const RangeState& range);

// Folds one record's date into the earliest and latest dates, compared by month, then day.
void UpdateDates(const MeteorRecord& record, CalendarDate& earliest, CalendarDate& latest);

// "05.08": day and month as two-digit texts.
std::string TwoDigitDateText(const CalendarDate& date);

// "4.8": the day rounded halves to even, unpadded.
std::string RangeDateText(const FractionalDate& date);

// "5.8.2003", unpadded.
std::string HoverDateText(const MeteorRecord& record);

}  // namespace trailvane
