#pragma once

#include <array>
#include <cstdint>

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

inline constexpr int MeteorCapacity = 1024;

// Slot i (counted from 1) lives at index i - 1.
using MeteorTable = std::array<MeteorRecord, MeteorCapacity>;

}  // namespace trailvane
