// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/DateRange.h"

#include "base/Calendar.h"
#include "base/Conversions.h"
#include "base/Int32.h"

namespace trailvane {

namespace {

std::string TwoDigitText(std::int32_t n) {
    std::string text = IntToStr(n);
    // Inserted rather than concatenated: GCC 12 at -O3 warns falsely on "0" + text (bug 105329).
    if (n < 10) {
        text.insert(text.begin(), '0');
    }
    return text;
}

}  // namespace

double RangeDayOfYear(int position, int maximum, std::int32_t earliestDayOfYear,
                      std::int32_t latestDayOfYear) {
    const std::int32_t span = WrapSub(latestDayOfYear, earliestDayOfYear);
    return static_cast<double>(position) / static_cast<double>(maximum) * span + earliestDayOfYear;
}

RangeState ComputeRange(const CalendarDate& earliest, const CalendarDate& latest,
                        const RangeControls& c) {
    RangeState r;
    r.EarliestDayOfYear = DayOfYear(earliest.Day, earliest.Month, c.StartLeap);
    r.LatestDayOfYear = DayOfYear(latest.Day, latest.Month, c.EndLeap);
    r.RangeStartDayOfYear =
        RangeDayOfYear(c.StartPosition, c.StartMaximum, r.EarliestDayOfYear, r.LatestDayOfYear);
    r.RangeStart = SplitDayOfYear(r.RangeStartDayOfYear, c.StartLeap);
    r.RangeEndDayOfYear =
        RangeDayOfYear(c.EndPosition, c.EndMaximum, r.EarliestDayOfYear, r.LatestDayOfYear);
    r.RangeEnd = SplitDayOfYear(r.RangeEndDayOfYear, c.EndLeap);
    return r;
}

bool AfterStart(const MeteorRecord& record, const FractionalDate& rangeStart) {
    return record.Month > rangeStart.Month ||
           (record.Month == rangeStart.Month && record.Day >= rangeStart.Day);
}

bool BeforeEnd(const MeteorRecord& record, const FractionalDate& rangeEnd) {
    return record.Month < rangeEnd.Month ||
           (record.Month == rangeEnd.Month && record.Day <= rangeEnd.Day);
}

bool InRange(const MeteorRecord& record, const RangeState& range) {
    return AfterStart(record, range.RangeStart) && BeforeEnd(record, range.RangeEnd);
}

std::vector<NumberedRecord> RecordsInRange(std::span<const MeteorRecord> records,
                                           const RangeState& range) {
    std::vector<NumberedRecord> inRange;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (InRange(records[i], range)) {
            inRange.push_back({static_cast<std::int32_t>(i) + 1, records[i]});
        }
    }
    return inRange;
}

void UpdateDates(const MeteorRecord& record, CalendarDate& earliest, CalendarDate& latest) {
    if (record.Month < earliest.Month) {
        earliest = {record.Day, record.Month};
    }
    if (record.Month == earliest.Month && record.Day < earliest.Day) {
        earliest = {record.Day, record.Month};
    }
    if (record.Month > latest.Month) {
        latest = {record.Day, record.Month};
    }
    if (record.Month == latest.Month && record.Day > latest.Day) {
        latest = {record.Day, record.Month};
    }
}

std::string TwoDigitDateText(const CalendarDate& date) {
    return TwoDigitText(date.Day) + "." + TwoDigitText(date.Month);
}

std::string RangeDateText(const FractionalDate& date) {
    return IntToStr(Round(date.Day)) + "." + FloatToStr(date.Month);
}

std::string HoverDateText(const MeteorRecord& record) {
    return IntToStr(record.Day) + "." + IntToStr(record.Month) + "." + IntToStr(record.Year);
}

}  // namespace trailvane
