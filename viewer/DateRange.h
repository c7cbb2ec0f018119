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
