// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "model/MeteorRecord.h"

namespace trailvane::bench {

inline constexpr std::int32_t TrailCount = MeteorCapacity;

// Trails spread over a chart of the given size, each with extent along both axes, dated between
// mid-July and late August 2025. The same seed gives the same table.
MeteorTable MakeTrails(int chartWidth, int chartHeight, std::uint32_t seed);

// Files shared by the benchmarks, made once per run in a temporary folder removed at exit.
struct BenchFiles {
    QString Folder;
    QString SmallChart;  // the designed 641 x 481 star chart
    QString SmallData;   // 1024 trails on it
    QString LargeChart;  // a generated 4000 x 3000, 24-bit chart
    QString LargeData;   // 1024 trails on it
};

// Throws std::runtime_error when a file cannot be made.
const BenchFiles& Files();

}  // namespace trailvane::bench
