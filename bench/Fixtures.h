// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "model/MeteorRecord.h"

namespace trailvane::bench {

inline constexpr std::int32_t TrailCount = MeteorCapacity;

// Trails spread over a chart of the given size, each with extent along both axes, dated between
// mid-July and late August 2025. The same seed gives the same table.
MeteorTable MakeTrails(int chartWidth, int chartHeight, std::uint32_t seed);

// The chart sizes measured: the designed chart, a large scanned one and the largest in the table.
enum class BenchChart { Designed, Large, Largest };
inline constexpr std::array<BenchChart, 3> BenchCharts{BenchChart::Designed, BenchChart::Large,
                                                       BenchChart::Largest};

// "641x481" and so on, for benchmark names.
std::string SizeName(BenchChart size);

// A chart and 1024 trails on it.
struct ChartFiles {
    QString Chart;
    QString Data;
    int Width = 0;
    int Height = 0;
};

// Files shared by the benchmarks, made once per run in a temporary folder removed at exit: the
// designed 641 x 481 star chart, generated 24-bit charts of 4000 x 3000 and 6400 x 5000, and 1024
// trails on each.
struct BenchFiles {
    QString Folder;
    std::array<ChartFiles, 3> Charts;
    const ChartFiles& Of(BenchChart size) const { return Charts[static_cast<std::size_t>(size)]; }
};

// Throws std::runtime_error when a file cannot be made.
const BenchFiles& Files();

}  // namespace trailvane::bench
