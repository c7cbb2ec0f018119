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

// Fills the day-of-year numbers of the earliest and latest dates and the range's two ends, in
// that order; the start side uses its own leap-year choice, the end side its own.
void ComputeRange(SharedState& state, const RangeControls& controls);

bool AfterStart(const MeteorRecord& record, const FractionalDate& rangeStart);
bool BeforeEnd(const MeteorRecord& record, const FractionalDate& rangeEnd);

// Folds one record's date into the earliest and latest dates, compared by month, then day.
void UpdateDates(const MeteorRecord& record, CalendarDate& earliest, CalendarDate& latest);

// "05.08": day and month as two-digit texts.
std::string TwoDigitDateText(const CalendarDate& date);

// "4.8": the day rounded halves to even, unpadded.
std::string RangeDateText(const FractionalDate& date);

// "5.8.2003", unpadded.
std::string HoverDateText(const MeteorRecord& record);

}  // namespace trailvane
