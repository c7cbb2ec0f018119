// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>

#include "model/MeteorRecord.h"
#include "viewer/DateRange.h"
#include "viewer/Hover.h"

namespace trailvane {

// The entry page's list and the trail being marked.
struct EntryState {
    MeteorTable EntryTable{};
    std::int32_t EntryCount = 0;
    TrailPoint MarkStart;
    TrailPoint MarkEnd;
    bool MarkingEnd = false;
};

// What the viewer page has opened: the chart's path and the records of the latest data file. The
// one owner of the open chart's path; the analysis page is handed a copy with the chart.
struct LoadedFile {
    MeteorTable LoadedTable{};
    std::int32_t LoadedCount = 0;
    std::int32_t FileRecordCount = 0;
    CalendarDate EarliestDate;
    CalendarDate LatestDate;
    std::filesystem::path ChartPath;
    std::filesystem::path DataFilePath;

    // Slots 1..FileRecordCount of the table: what the redraw and the hover search go over.
    std::span<const MeteorRecord> Records() const {
        const auto count = static_cast<std::size_t>(std::clamp(FileRecordCount, 0, MeteorCapacity));
        return std::span<const MeteorRecord>(LoadedTable).first(count);
    }
};

// Everything the window's handlers share, grouped by concern; owned by the window for the run.
// The range and the hover countdown are the viewer's, declared beside their logic in viewer/.
struct SharedState {
    EntryState Entry;
    LoadedFile Loaded;
    RangeState Range;
    HoverState Hover;
};

}  // namespace trailvane
