// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "model/MeteorRecord.h"

namespace trailvane {

// The entry page's list and the trail being marked.
struct EntryState {
    MeteorTable EntryTable{};
    std::int32_t EntryCount = 0;
    TrailPoint MarkStart;
    TrailPoint MarkEnd;
    bool MarkingEnd = false;
};

// What the viewer page has opened: the chart's name and the records of the latest data file.
struct LoadedFile {
    MeteorTable LoadedTable{};
    std::int32_t LoadedCount = 0;
    std::int32_t FileRecordCount = 0;
    CalendarDate EarliestDate;
    CalendarDate LatestDate;
    std::string ChartPath;  // UTF-8
    std::string DataFilePath;

    // Slots 1..FileRecordCount of the table: what the redraw and the hover search go over.
    std::span<const MeteorRecord> Records() const {
        const auto count = static_cast<std::size_t>(std::clamp(FileRecordCount, 0, MeteorCapacity));
        return std::span<const MeteorRecord>(LoadedTable).first(count);
    }
};

// The date range of the latest slider change, as day-of-year numbers and as dates.
struct RangeState {
    std::int32_t EarliestDayOfYear = 0;
    std::int32_t LatestDayOfYear = 0;
    double RangeStartDayOfYear = 0.0;
    double RangeEndDayOfYear = 0.0;
    FractionalDate RangeStart;
    FractionalDate RangeEnd;
};

// The hover readout's countdown: pointer movements handled, and when the clearing was armed.
struct HoverState {
    std::int32_t HoverMoveCount = 0;
    bool HoverClearArmed = false;
    std::int32_t HoverArmedAt = 0;
};

// Everything the window's handlers share, grouped by concern; owned by the window for the run.
struct SharedState {
    EntryState Entry;
    LoadedFile Loaded;
    RangeState Range;
    HoverState Hover;
};

}  // namespace trailvane
