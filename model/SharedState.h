#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "model/MeteorRecord.h"

namespace trailvane {

struct TrailPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TrailPoint&, const TrailPoint&) = default;
};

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

// Everything the window's handlers share. One block, owned by the main window for the whole run.
struct SharedState {
    // Entry page.
    MeteorTable EntryTable{};
    std::int32_t EntryCount = 0;
    TrailPoint MarkStart;
    TrailPoint MarkEnd;
    bool MarkingEnd = false;

    // Viewer page.
    MeteorTable LoadedTable{};
    std::int32_t LoadedCount = 0;
    std::int32_t FileRecordCount = 0;
    CalendarDate EarliestDate;
    CalendarDate LatestDate;
    std::string ChartPath;  // UTF-8
    std::string DataFilePath;

    // Date range of the latest slider change.
    std::int32_t EarliestDayOfYear = 0;
    std::int32_t LatestDayOfYear = 0;
    double RangeStartDayOfYear = 0.0;
    double RangeEndDayOfYear = 0.0;
    FractionalDate RangeStart;
    FractionalDate RangeEnd;

    // Hover readout.
    std::int32_t HoverMoveCount = 0;
    bool HoverClearArmed = false;
    std::int32_t HoverArmedAt = 0;
};

// Slots 1..FileRecordCount of the loaded table: what the redraw and the hover search go over.
inline std::span<const MeteorRecord> FileRecords(const SharedState& state) {
    const auto count =
        static_cast<std::size_t>(std::clamp(state.FileRecordCount, 0, MeteorCapacity));
    return std::span<const MeteorRecord>(state.LoadedTable).first(count);
}

}  // namespace trailvane
