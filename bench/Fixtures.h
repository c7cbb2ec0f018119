// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/MeteorRecord.h"
#include "sky/Calibration.h"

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

// A night of real meteors with a radiant: its trails and the chart they were plotted on, with the
// chart's calibration file beside it.
struct RealNight {
    std::vector<MeteorRecord> Records;
    ChartCalibration Calibration;
    ChartSize Size;
    QString Chart;  // the chart's BMP, its .cal beside it
    QString Data;   // the trails as a data file
};

// The Global Meteor Network's Perseid night of 2021 from the tests' real nights: 182 trails.
const RealNight& PerseidNight();

// A season of TrailCount trails made of copies of the Perseid night, each copy's ends moved by up
// to 2 px (seeded), dated 1-24 August 2021 in turn; its data file and a copy of the chart and its
// calibration lie in the benchmarks' temporary folder.
const RealNight& PerseidSeason();

// The days from `first` to `last` of August of the season, numbered as the window hands them on.
std::vector<NumberedRecord> SeasonDays(int first, int last);

}  // namespace trailvane::bench
