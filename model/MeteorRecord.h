// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "base/Calendar.h"

namespace trailvane {

// One observed meteor; the field order is also the order of the values in a data file.
struct MeteorRecord {
    std::int32_t StartX = 0;
    std::int32_t StartY = 0;
    std::int32_t EndX = 0;
    std::int32_t EndY = 0;
    std::int32_t Day = 0;
    std::int32_t Month = 0;
    std::int32_t Year = 0;

    friend bool operator==(const MeteorRecord&, const MeteorRecord&) = default;
};

// A record with its slot in the file, counted from 1.
struct NumberedRecord {
    std::int32_t Slot = 0;
    MeteorRecord Record;
};

// A pixel of a chart, from its top-left corner.
struct TrailPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TrailPoint&, const TrailPoint&) = default;
};

// How many meteors a list, and a loaded file, holds at most.
inline constexpr int MeteorCapacity = 1024;

// Slot i (counted from 1) lives at index i - 1.
using MeteorTable = std::array<MeteorRecord, MeteorCapacity>;

}  // namespace trailvane
